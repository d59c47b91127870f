#include "TQtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

TQtTranslation::TQtTranslation(QObject* owner, const QString& name) : QObject(owner) {
    setObjectName(name);
}

void TQtTranslation::SetLanguage(int language) {
    if (language == language_) return;
    language_ = language;
    // The translator leaves the application when it is destroyed, also at unload.
    delete translator_;
    translator_ = nullptr;
    QLocale locale;
    if (language == 1)
        locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
    else if (language == 2)
        locale = QLocale(QLocale::Spanish, QLocale::Spain);
    else
        return;
    auto* translator = new QTranslator(this);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    translator_ = translator;
}
