#pragma once

#include <QObject>
#include <QStringList>

// Holds the active interface language (1 Portuguese, 2 Spanish, 3 English) that every
// translation component linked to it follows.
class TLanguageDispatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        int ActiveLanguage READ ActiveLanguage WRITE SetActiveLanguage NOTIFY ActiveLanguageChanged)
    Q_PROPERTY(int NumOfLanguages READ NumOfLanguages CONSTANT)
    Q_PROPERTY(QStringList LangNames READ LangNames CONSTANT)

public:
    explicit TLanguageDispatcher(QObject* owner = nullptr, const QString& name = {});
    ~TLanguageDispatcher() override;

    int ActiveLanguage() const { return active_; }
    // A number outside 1..NumOfLanguages changes nothing.
    void SetActiveLanguage(int language);
    int NumOfLanguages() const { return static_cast<int>(names_.size()); }
    QStringList LangNames() const { return names_; }

    // The dispatcher new translation components follow: the oldest one still alive.
    static TLanguageDispatcher* Main();
    // The language of the main dispatcher; `without` when there is none (no module loaded).
    static int MainLanguage(int without = 1);

signals:
    void ActiveLanguageChanged(int language);

private:
    QStringList names_;
    int active_ = 1;
};
