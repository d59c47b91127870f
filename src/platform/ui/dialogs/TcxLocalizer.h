#pragma once

#include <QMap>
#include <QObject>
#include <QStringList>

// The texts the grid views show on their own, by key.
enum class TcxGridText {
    NoDataToDisplay, // an empty view
    FooterCount,     // footer summaries without a format of their own: text before the value
    FooterSum,
    FooterMin,
    FooterMax,
    FooterAverage
};

// Translations of the grid views' own texts, read from a file of sections, one per
// language in the order the file gives them:
//
//   ; comment
//   [Portuguese]
//   NoDataToDisplay=<Nenhum registro para mostrar>
//   FooterCount=Quantidade:
//
// Each line inside a section is KEY=text (the text runs to the end of the line, blanks
// included); blank lines and lines starting with ';' or '#' are skipped; unknown keys are
// kept and ignored. The file is UTF-8. While a localizer is active with a language
// selected, the views show that language's texts; keys it lacks keep the built-in ones.
class TcxLocalizer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(int LanguageIndex READ LanguageIndex)

public:
    explicit TcxLocalizer(QObject* owner = nullptr, const QString& name = {});
    ~TcxLocalizer() override;

    QString FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }
    // Reads the file (read-only). A file that cannot be read or parsed raises Exception
    // naming it and the line at fault; the translations read before stay as they were.
    void LoadFromFile(const QString& fileName);
    void LoadFromFile() { LoadFromFile(fileName_); }

    // Languages in file order.
    QStringList Languages() const { return languages_; }
    // Selects the language at that position counting from 0; the last one when the file has
    // fewer; none when it has none.
    void SelectLanguage(int position);
    int LanguageIndex() const { return language_; }
    QString LanguageName() const;

    bool Active() const { return active_; }
    void SetActive(bool on);

    // The text the views show for a key: the active localizer's, else the built-in one.
    static QString Text(TcxGridText key);
    static QString BuiltInText(TcxGridText key);
    static QString KeyName(TcxGridText key);

private:
    void Changed();

    QString fileName_;
    QStringList languages_;
    QList<QMap<QString, QString>> texts_;
    int language_ = -1;
    bool active_ = false;
};
