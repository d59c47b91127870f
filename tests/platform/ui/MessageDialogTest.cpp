/*
 * Drives the message dialogs through ModalDriver and checks what they show and return. The dialog
 * functions block until closed, so each answer is queued first and runs as a callback while the
 * window is open. Buttons are found by object name, which stays the same in every language, while
 * captions come either from the built-in English or from a TTranslation table read in the
 * dispatcher's active language.
 */
#include "../../support/ModalDriver.h"
#include "../../support/UiTest.h"
#include "platform/ui/dialogs/TLanguageDispatcher.h"
#include "platform/ui/dialogs/TMessageDialog.h"
#include "platform/ui/dialogs/TTranslation.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Gives "name=caption" for each button, for example "Yes=&Sim", in the order of the dialog's child
// objects. The comparisons below therefore depend on the order in which the buttons are children,
// not on their screen positions.
QStringList ButtonTexts(QWidget* dialog) {
    QStringList texts;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        texts << button->objectName() + QLatin1Char('=') + button->text();
    return texts;
}

} // namespace

class MessageDialogTest : public UiTest {};

TEST_F(MessageDialogTest, ReturnsTheButtonPressed) {
    using B = TMsgDlgBtn;
    struct Case {
        TMsgDlgButtons buttons;
        ModalDriver::Action answer;
        // A plain int, so that rows can pin the raw number a caller receives as well as the mr
        // constants.
        int expected;
    };
    // The key rows fix the defaults. Return picks Yes or OK. Escape picks Cancel when it is there,
    // No when only Yes and No are offered, and OK when it is the sole button, so closing with
    // Escape still gives a valid result.
    const Case cases[] = {
        {B::mbYes | B::mbNo, ModalDriver::ClickAction("Yes"), 6},
        {B::mbYes | B::mbNo, ModalDriver::ClickAction("No"), 7},
        {B::mbYes | B::mbNo, ModalDriver::PressAction(Qt::Key_Return), mrYes},
        {B::mbYes | B::mbNo, ModalDriver::PressAction(Qt::Key_Escape), mrNo},
        {B::mbYes | B::mbNo | B::mbCancel, ModalDriver::PressAction(Qt::Key_Escape), mrCancel},
        {B::mbOK | B::mbCancel, ModalDriver::PressAction(Qt::Key_Return), mrOk},
        {B::mbOK, ModalDriver::PressAction(Qt::Key_Escape), mrOk},
        {B::mbAbort | B::mbRetry | B::mbIgnore, ModalDriver::ClickAction("Abort"), 3},
        {B::mbAbort | B::mbRetry | B::mbIgnore, ModalDriver::ClickAction("Retry"), 4},
        {B::mbAbort | B::mbRetry | B::mbIgnore, ModalDriver::ClickAction("Ignore"), 5},
        {B::mbAll | B::mbNoToAll | B::mbYesToAll, ModalDriver::ClickAction("All"), 8},
        {B::mbAll | B::mbNoToAll | B::mbYesToAll, ModalDriver::ClickAction("NoToAll"), 9},
        {B::mbAll | B::mbNoToAll | B::mbYesToAll, ModalDriver::ClickAction("YesToAll"), 10},
        {B::mbOK | B::mbHelp, ModalDriver::ClickAction("Help"), 11},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The rows have no names, so a failure is traced by its index, counted from 0.
        SCOPED_TRACE(i++);
        ModalDriver driver;
        driver.Expect("MessageDlg", c.answer);
        EXPECT_EQ(MessageDlg(QStringLiteral("Deseja excluir registro?"),
                             TMsgDlgType::mtConfirmation, c.buttons),
                  c.expected);
        EXPECT_TRUE(driver.Done());
    }
}

TEST_F(MessageDialogTest, ShowsTheKindsIconTextAndButtonsInOrder) {
    ModalDriver driver;
    // These checks have to run in here, since the dialog is only reachable while MessageDlg is
    // still waiting. The final click is what lets that call return.
    driver.Expect("MessageDlg", [](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Error"));
        EXPECT_NE(dialog->findChild<QLabel*>(QStringLiteral("Image")), nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("Message"))->text(),
                  QStringLiteral("<b>not markup</b>"));
        EXPECT_EQ(ButtonTexts(dialog),
                  (QStringList{"Yes=&Yes", "No=&No", "OK=OK", "Cancel=Cancel", "Help=&Help"}));
        ModalDriver::Click(dialog, QStringLiteral("Cancel"));
    });
    // The flags are combined in the reverse of the expected order to show that the dialog arranges
    // the buttons itself: Yes, No, OK, Cancel, Help.
    EXPECT_EQ(MessageDlg(QStringLiteral("<b>not markup</b>"), TMsgDlgType::mtError,
                         TMsgDlgBtn::mbHelp | TMsgDlgBtn::mbCancel | TMsgDlgBtn::mbOK |
                             TMsgDlgBtn::mbNo | TMsgDlgBtn::mbYes),
              mrCancel);

    // The plain box: given title, no icon for the custom kind.
    driver.Expect("MessageBox", [](QWidget* box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Pesquisa"));
        EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("Image")), nullptr);
        ModalDriver::Press(box, Qt::Key_Return);
    });
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Erro no filtro!"), QStringLiteral("Pesquisa")), mrOk);
    EXPECT_TRUE(driver.Done());
}

TEST_F(MessageDialogTest, CaptionsComeFromTheAskingFormsTableWithPortugueseFallback) {
    TLanguageDispatcher dispatcher(app_, QStringLiteral("siLangDispatcher_Main"));
    QObject form;
    TTranslation table(&form, QStringLiteral("siLang_F_EntryGrid5"));
    // The texts are given as Portuguese, Spanish, English. The Spanish one is left empty here on
    // purpose of the fallback, so the Spanish row below expects the title "Confirmação" beside
    // buttons that are in Spanish.
    table.AddDialogText(TDialogText::Confirm, QStringLiteral("Confirmação"), {},
                        QStringLiteral("Confirm"));
    table.AddDialogText(TDialogText::Yes, QStringLiteral("&Sim"), QStringLiteral("&Si"),
                        QStringLiteral("&Yes"));
    table.AddDialogText(TDialogText::No, QStringLiteral("&Não"), QStringLiteral("&No"),
                        QStringLiteral("&No"));
    table.AddDialogText(TDialogText::Cancel, QStringLiteral("Cancela"), QStringLiteral("Cancela"),
                        QStringLiteral("Cancel"));
    struct Case {
        int language;
        const char* title;
        QStringList buttons;
    };
    const Case cases[] = {
        {lgPortuguese, "Confirmação", {"Yes=&Sim", "No=&Não", "Cancel=Cancela"}},
        {lgSpanish, "Confirmação", {"Yes=&Si", "No=&No", "Cancel=Cancela"}},
        {lgEnglish, "Confirm", {"Yes=&Yes", "No=&No", "Cancel=Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The table is filled once and the language changes between dialogs, so captions must be
        // looked up when a dialog opens and not when the texts are added.
        dispatcher.SetActiveLanguage(c.language);
        ModalDriver driver;
        driver.Expect("MessageDlg", [&](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.title));
            EXPECT_EQ(ButtonTexts(dialog), c.buttons);
            ModalDriver::Click(dialog, QStringLiteral("Yes"));
        });
        // The result stays mrYes whether the button reads "&Sim", "&Si" or "&Yes", so callers can
        // compare it without knowing the language.
        EXPECT_EQ(table.MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                   TMsgDlgType::mtConfirmation,
                                   TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel),
                  mrYes);
    }
}
