/*
 * Checks how TcxLocalizer reads a language file and how its texts reach callers. Each case writes
 * a file, loads it, selects a language by position and activates the localizer, and the result is
 * then read through the static Text, which needs no instance. That makes the active localizer
 * shared state: deactivating or destroying it must bring the built-in texts back.
 */
#include "../../support/QStringPrinter.h"
#include "../../support/TempFolder.h"
#include "../../support/UiTest.h"
#include "platform/base/Exception.h"
#include "platform/ui/dialogs/TcxLocalizer.h"

#include <QFile>

class LocalizerTest : public UiTest {
protected:
    // Every call overwrites the same file, so only the latest content is on disk. The data is
    // flushed when the QFile is destroyed on return.
    QString Write(const QByteArray& content) {
        const QString path = folder_.Path(QStringLiteral("traducaodevexpress.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }
    static QString NoData() { return TcxLocalizer::Text(TcxGridText::NoDataToDisplay); }

    TempFolder folder_;
};

// Position 1 is requested each time: three languages give index 1, a single one gives the last
// index, 0, and a file without sections gives -1 and the built-in text.
TEST_F(LocalizerTest, TakesTheLanguageAtPositionOneOrTheLastOrNone) {
    struct Case {
        QByteArray file;
        int index;
        QString noData;
    };
    const QString builtIn = TcxLocalizer::BuiltInText(TcxGridText::NoDataToDisplay);
    // The rows also mix LF with CRLF line ends and put a UTF-8 byte order mark before the first
    // section, neither of which may end up in a name or text.
    const Case cases[] = {
        {"; three languages\n[English]\nNoDataToDisplay=<No rows>\n\n"
         "[Portuguese]\r\nNoDataToDisplay=<Nenhum registro>\r\nFooterCount=Quantidade: \r\n"
         "[Spanish]\nNoDataToDisplay=<Ningún registro>\n",
         1, QStringLiteral("<Nenhum registro>")},
        {"\xEF\xBB\xBF[Português]\nNoDataToDisplay=<Sem dados>\n", 0,
         QStringLiteral("<Sem dados>")},
        {"; nothing but comments\n", -1, builtIn},
    };
    for (const Case& c : cases) {
        TcxLocalizer localizer(nullptr, QStringLiteral("cxLocalizer"));
        localizer.LoadFromFile(Write(c.file));
        localizer.SelectLanguage(1);
        localizer.SetActive(true);
        EXPECT_EQ(localizer.LanguageIndex(), c.index);
        EXPECT_EQ(NoData(), c.noData);
    }
    EXPECT_EQ(NoData(), builtIn); // no localizer, built-in texts

    TcxLocalizer localizer;
    // Written again because the loop left the file with comments only.
    localizer.LoadFromFile(Write(cases[0].file));
    localizer.SelectLanguage(1);
    localizer.SetActive(true);
    EXPECT_EQ(localizer.LanguageName(), QStringLiteral("Portuguese"));
    // Trailing blanks are part of a text; a key the language lacks keeps the built-in text.
    EXPECT_EQ(TcxLocalizer::Text(TcxGridText::FooterCount), QStringLiteral("Quantidade: "));
    EXPECT_EQ(TcxLocalizer::Text(TcxGridText::FooterSum),
              TcxLocalizer::BuiltInText(TcxGridText::FooterSum));
    localizer.SetActive(false);
    EXPECT_EQ(NoData(), builtIn);
}

TEST_F(LocalizerTest, AFileThatCannotBeReadOrParsedFailsClearly) {
    struct Case {
        QByteArray file; // empty: no file at all
        QString says;
    };
    // The line numbers count from 1 and name the offending line: a key before any section, a line
    // without an equals sign, an unclosed bracket, and a section repeated with different case.
    const Case cases[] = {
        {"", QStringLiteral("Não foi possível ler")},
        {"NoDataToDisplay=<x>\n[English]\n", QStringLiteral("linha 1")},
        {"[English]\nNoDataToDisplay=<x>\njust words\n", QStringLiteral("linha 3")},
        {"[English\n", QStringLiteral("linha 1")},
        {"[English]\n[english]\n", QStringLiteral("linha 2")},
    };
    TcxLocalizer localizer;
    localizer.LoadFromFile(Write("[English]\nNoDataToDisplay=<kept>\n[Portuguese]\n"));
    localizer.SelectLanguage(0);
    localizer.SetActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says.toStdString());
        QString path = folder_.Path(QStringLiteral("missing.ini"));
        if (!c.file.isEmpty()) path = Write(c.file);
        try {
            localizer.LoadFromFile(path);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(c.says)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
        }
        // Write has already replaced the good file on disk, so the kept text can only come from
        // what the localizer holds in memory. A failed load must leave that and the selection
        // untouched.
        EXPECT_EQ(NoData(), QStringLiteral("<kept>")); // what was loaded before stays
    }
}
