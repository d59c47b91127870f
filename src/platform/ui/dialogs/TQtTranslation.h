#pragma once

#include <QObject>

class QTranslator;

// Qt's own texts (print and file dialogs, standard buttons, tool tips of its windows) in
// an interface language, from the system's Qt translation files. English needs none.
class TQtTranslation : public QObject {
    Q_OBJECT
public:
    explicit TQtTranslation(QObject* owner, const QString& name = {});

    // 1 Portuguese, 2 Spanish, 3 English; the translator of the previous language goes.
    // A language whose file the system lacks stays in Qt's English.
    void SetLanguage(int language);
    int Language() const { return language_; }
    // Whether Qt's texts are now translated (a file was found and installed).
    bool Loaded() const { return translator_ != nullptr; }

private:
    QTranslator* translator_ = nullptr;
    int language_ = 0;
};
