/*
 * Keeps at most one Qt translator installed in the application and replaces it when the interface
 * language changes.
 */
#include "TQtTranslation.h"

#include "platform/base/FormatSettings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

TQtTranslation::TQtTranslation(QObject* owner, const QString& name) : QObject(owner) {
    setObjectName(name);
}

void TQtTranslation::SetLanguage(int language) {
    // language_ is stored before the load is tried, so asking again for a language whose file was
    // not found returns here without a second try.
    if (language == language_) return;
    language_ = language;
    // The translator leaves the application when it is destroyed, also at unload.
    delete translator_;
    translator_ = nullptr;
    if (language != 1 && language != 2) return;
    auto* translator = new QTranslator(this);
    if (!translator->load(FormatSettings::LanguageLocale(language), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    translator_ = translator;
}
