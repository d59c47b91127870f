/*
 * Holds a language number per dispatcher and a shared list of live dispatchers in order of
 * creation. Constructors append and destructors remove, so when the first one goes, the next
 * oldest becomes Main.
 */
#include "TLanguageDispatcher.h"

#include <QList>

// Created on first use, so it exists even for a dispatcher built during static initialisation.
static QList<TLanguageDispatcher*>& Dispatchers() {
    static QList<TLanguageDispatcher*> list;
    return list;
}

TLanguageDispatcher::TLanguageDispatcher(QObject* owner, const QString& name)
    : QObject(owner), names_{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                             QStringLiteral("English")} {
    setObjectName(name);
    Dispatchers().append(this);
}

TLanguageDispatcher::~TLanguageDispatcher() {
    Dispatchers().removeOne(this);
}

void TLanguageDispatcher::SetActiveLanguage(int language) {
    if (language < 1 || language > NumOfLanguages()) return;
    active_ = language;
    // Emitted even when the language set is the one already active.
    emit ActiveLanguageChanged(language);
}

TLanguageDispatcher* TLanguageDispatcher::Main() {
    return Dispatchers().isEmpty() ? nullptr : Dispatchers().first();
}

int TLanguageDispatcher::MainLanguage(int without) {
    const TLanguageDispatcher* main = Main();
    return main ? main->ActiveLanguage() : without;
}
