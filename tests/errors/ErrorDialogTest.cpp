/*
 * Checks what the user sees, and can copy, when an error reaches the error dialog. An error thrown
 * inside the toolkit's guard goes through the application's OnException to F_Erro, which asks the
 * server for a friendlier text and keeps the raw one in sMensagemTecnica. The dialog is modal, so
 * Raise comes back only after it has closed. Whatever a test does with the open window must
 * therefore be queued with driver.Expect first, and the assertions after Raise read what those
 * callbacks left behind.
 */
#include "../support/Screenshot.h"
#include "ErrorsFixture.h"
#include "platform/db/TQuery.h"
#include "platform/ui/controls/TMemo.h"
#include "platform/ui/controls/TSpeedButton.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Meant for windows matched under the name F_Erro: the cast gives null for a window of another
// class.
TF_Erro* Dialog(QWidget* window) {
    return qobject_cast<TF_Erro*>(window);
}

// The clipboard belongs to the whole program, so a text copied by one test stays there until the
// next copy.
QString Clipboard() {
    return QGuiApplication::clipboard()->text();
}

} // namespace

class ErrorDialogTest : public ErrorsFixture {};

TEST_P(ErrorDialogTest, ShowsTheServersTextLineByLineAndCopiesItWithTheRawText) {
    // The pattern occurs in the raw text below, which is what lets the server's message be found.
    // The line break in the message has to become two memo lines.
    AddServerMessage(901, QStringLiteral("ORA-20901"),
                     QStringLiteral("A nota já foi escriturada.\nEstorne a nota antes."));
    const QString raw = QStringLiteral("ORA-20901: nota 123 escriturada\nORA-06512: at line 4");
    ModalDriver driver;
    QStringList shown;
    driver.Expect(QStringLiteral("F_Erro"), [&](QWidget* window) {
        shown = Dialog(window)->Memo1->Lines();
        // Read inside the callback, because the size and focus that matter are those of the dialog
        // while it is open.
        EXPECT_EQ(window->size(), QSize(479, 208));
        EXPECT_TRUE(Dialog(window)->Memo1->hasFocus());
        SaveScreenshot(window, QStringLiteral("error_dialog"));
        // Copying leaves the dialog open, so a second action has to close it or Raise would not
        // return.
        ModalDriver::Click(window, QStringLiteral("Copiarinformaestcnicas1"));
        ModalDriver::Press(window, Qt::Key_Return); // "Fechar"
    });
    Raise(raw);
    EXPECT_TRUE(driver.Done());

    EXPECT_EQ(shown, (QStringList{QStringLiteral("A nota já foi escriturada."),
                                  QStringLiteral("Estorne a nota antes.")}));
    // Each memo line ends in CR LF and two more line ends follow, which gives the two blank lines
    // before the second heading. The raw text keeps its own bare line feed between ORA-20901 and
    // ORA-06512 and gets one CR LF at its end.
    EXPECT_EQ(Clipboard(), QStringLiteral("****** Mensagem Exibida ******\r\n"
                                          "A nota já foi escriturada.\r\n"
                                          "Estorne a nota antes.\r\n"
                                          "\r\n"
                                          "\r\n"
                                          "****** Mensagem Técnica ******\r\n") +
                               raw + QStringLiteral("\r\n"));
    // Closing hides the form without destroying it: the same object serves the next error, and its
    // fields can still be read here.
    EXPECT_FALSE(F_Erro->isVisible());
    // The lookup's query went with the lookup.
    EXPECT_TRUE(F_Erro->findChildren<TQuery*>().isEmpty());
}

TEST_P(ErrorDialogTest, CopyingBeforeAnyErrorGivesTheHeadingsAndEmptyTexts) {
    // No driver is needed, as the button is clicked on the form the fixture created, without any
    // error having opened it. With both texts empty only the fixed line ends remain: two after the
    // first heading, one after the second.
    ModalDriver::Click(F_Erro, QStringLiteral("Copiarinformaestcnicas1"));
    EXPECT_EQ(Clipboard(), QStringLiteral("****** Mensagem Exibida ******\r\n"
                                          "\r\n"
                                          "\r\n"
                                          "****** Mensagem Técnica ******\r\n"
                                          "\r\n"));
}

TEST_P(ErrorDialogTest, TheMarkerInOtherLettersTakesTheNormalPath) {
    // The marker that leads to the inconsistency report is CTB_ONLINE in capitals. The same
    // letters in lower case must not match, so the comparison has to stay case-sensitive.
    const QString raw = QStringLiteral("ORA-20001: ctb_online - lançamento bloqueado");
    ModalDriver driver;
    QStringList shown;
    driver.Expect(QStringLiteral("F_Erro"), [&](QWidget* window) {
        shown = Dialog(window)->Memo1->Lines();
        ModalDriver::Click(window, QStringLiteral("SpeedButton1"));
    });
    Raise(raw);
    EXPECT_TRUE(driver.Done());
    // The server knows no such message: its general line and the error's own text.
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.value(1), raw);
    EXPECT_EQ(F_Erro->sMensagemTecnica, raw);
    // No statement naming the storing routine reached the engine, so the other path was not even
    // begun.
    EXPECT_EQ(Calls(QStringLiteral("GRAVA_INCONSISTENCIA")), 0);
}

TEST_P(ErrorDialogTest, AFailingLookupStillShowsTheErrorsOwnText) {
    // The connection is gone: the server cannot say what to show.
    database_->SetHandle(QStringLiteral("SQLITE"), nullptr);
    ModalDriver driver;
    QStringList shown;
    driver.Expect(QStringLiteral("F_Erro"), [&](QWidget* window) {
        shown = Dialog(window)->Memo1->Lines();
        ModalDriver::Press(window, Qt::Key_Escape);
    });
    Raise(QStringLiteral("ORA-03113: fim de comunicação\nno canal"));
    EXPECT_TRUE(driver.Done());
    // One window in all: the failure of the lookup itself must not open a second one.
    EXPECT_EQ(driver.Seen(), QStringList{QStringLiteral("TF_Erro")}); // no default box
    // The line feed splits the text into two memo lines, while sMensagemTecnica below keeps it as
    // one string.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("ORA-03113: fim de comunicação"),
                                  QStringLiteral("no canal")}));
    EXPECT_EQ(F_Erro->sMensagemTecnica, QStringLiteral("ORA-03113: fim de comunicação\nno canal"));
    EXPECT_TRUE(F_Erro->findChildren<TQuery*>().isEmpty());
}

// A connection the server ended is not asked what to show (asking would first try to
// connect again, and a server still down would put its own failure or a wait in place of
// this one): the lost connection's own words are shown.
TEST_P(ErrorDialogTest, ALostConnectionIsNotAskedForTheText) {
    if (!OnServer()) GTEST_SKIP() << "a file of the embedded engine is never lost";
    // The pattern also occurs in "A conexão com o servidor foi perdida". If the lookup did run,
    // this message would replace the error's own words and the comparison at the end would fail.
    AddServerMessage(904, QStringLiteral("conex"), QStringLiteral("Texto do servidor."));
    // Ends every other session on this database and spares the one running the statement, so the
    // fixture's connection is found dead at its next use.
    ServerSql(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                             "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    QString lost;
    try {
        // The first statement after the cut brings out the real message. Should nothing be thrown,
        // lost stays empty and the assertion below stops the test.
        Query(QStringLiteral("select 1 from dual"))->Open();
    } catch (const EDatabaseError& e) {
        lost = e.Message();
    }
    ASSERT_TRUE(lost.startsWith(QStringLiteral("A conexão com o servidor foi perdida")))
        << lost.toStdString();
    int asked = 0;
    // Installed only after the loss has been reported, so asked counts just the attempts made
    // while the error is being shown.
    database_->ReconnectHandle = [&](TDatabase*) -> void* {
        ++asked;
        throw EDatabaseError(QStringLiteral("o servidor ainda não responde"));
    };
    ModalDriver driver;
    QStringList shown;
    driver.Expect(QStringLiteral("F_Erro"), [&](QWidget* window) {
        shown = Dialog(window)->Memo1->Lines();
        ModalDriver::Press(window, Qt::Key_Escape);
    });
    Raise(lost);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(shown.join(QLatin1Char('\n')), lost);
    EXPECT_EQ(asked, 0);
}

TEST_P(ErrorDialogTest, AnErrorRaisedWhileTheDialogIsOpenIsShownAfterIt) {
    AddServerMessage(903, QStringLiteral("ORA-20903"), QStringLiteral("Primeira mensagem."));
    AddServerMessage(904, QStringLiteral("ORA-20904"), QStringLiteral("Segunda mensagem."));
    ModalDriver driver;
    QStringList shown;
    driver.Expect(QStringLiteral("F_Erro"), [&](QWidget* window) {
        shown << Dialog(window)->Memo1->Lines();
        // A handler run from the dialog's own loop fails, then Esc closes the dialog.
        Raise(QStringLiteral("ORA-20904: segunda"));
        // The second error has to wait: the first dialog is still open, with its own text, when
        // the nested Raise returns.
        EXPECT_TRUE(window->isVisible());
        ModalDriver::Press(window, Qt::Key_Escape);
    });
    // Answers the second opening of the same form. The expectations are used in the order they
    // were queued.
    driver.Expect(QStringLiteral("F_Erro"), [&](QWidget* window) {
        shown << Dialog(window)->Memo1->Lines();
        ModalDriver::Press(window, Qt::Key_Escape);
    });
    Raise(QStringLiteral("ORA-20903: primeira"));
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Seen(), (QStringList{QStringLiteral("TF_Erro"), QStringLiteral("TF_Erro")}));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Primeira mensagem."),
                                  QStringLiteral("Segunda mensagem.")}));
    // The technical text belongs to the error shown last, not to the one raised first.
    EXPECT_EQ(F_Erro->sMensagemTecnica, QStringLiteral("ORA-20904: segunda"));
    EXPECT_FALSE(F_Erro->isVisible());
}

TEST_P(ErrorDialogTest, TheSilentAbortNeverOpensTheDialog) {
    ModalDriver driver(300); // any modal window fails the test
    Handler([] { Abort(); });
    // Gives a window that was merely posted for later the chance to appear before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(driver.Seen().isEmpty());
    EXPECT_TRUE(F_Erro->sMensagemTecnica.isEmpty());
    // The abort must not even cost a lookup: no statement naming the message routine reached the
    // engine.
    EXPECT_EQ(Calls(QStringLiteral("MENSAGEM_ERRO")), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ErrorDialogTest, SuiteEngines::Both(), SuiteEngines::Name);
