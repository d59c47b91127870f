#include "../../support/ModalDriver.h"
#include "../../support/UiTest.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/controls/TMemo.h"
#include "platform/ui/controls/TMenuItem.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/forms/Focus.h"
#include "platform/ui/forms/TForm.h"

#include <QApplication>
#include <QTest>

namespace {

// Three edits around a memo, a button with its menu item, and the Enter-key rule of the
// framework's forms in the key preview handler.
class KeyForm : public TForm {
public:
    KeyForm() {
        setObjectName(QStringLiteral("F_Keys"));
        resize(300, 200);
        Edit1 = new TEdit(this, QStringLiteral("Edit1"));
        Edit2 = new TEdit(this, QStringLiteral("Edit2"));
        Memo1 = new TMemo(this, QStringLiteral("Memo1"));
        Edit3 = new TEdit(this, QStringLiteral("Edit3"));
        Edit2->move(0, 30);
        Memo1->setGeometry(0, 60, 200, 50);
        Edit3->move(0, 120);
        B_Novo = new TSpeedButton(this, QStringLiteral("B_Novo"), QStringLiteral("&Novo"));
        B_Novo->move(210, 0);
        PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
        Novo1 = PopupMenu1->Add(QStringLiteral("Novo1"), QStringLiteral("&Novo"), Qt::Key_Insert);
        Novo1->OnClick = [this](QObject*) { B_Novo->Click(); };
        SetPopupMenu(PopupMenu1);
        SetKeyPreview(true);
        OnKeyPress = [this](QObject*, QChar& key) {
            if (key == QChar(13) && !qobject_cast<TMemo*>(ActiveControl())) {
                key = QChar();
                SelectNext(ActiveControl());
            }
        };
    }

    TEdit* Edit1;
    TEdit* Edit2;
    TMemo* Memo1;
    TEdit* Edit3;
    TSpeedButton* B_Novo;
    TPopupMenu* PopupMenu1;
    TMenuItem* Novo1;
};

} // namespace

class KeyboardTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        app_->OnException = [this](QObject*, const Exception& e) { errors_ << e.Message(); };
        form_ = TForm::Create<KeyForm>();
        form_->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
    }
    void Press(QKeyCombination key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form_;
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }

    KeyForm* form_ = nullptr;
    QStringList errors_;
};

TEST_F(KeyboardTest, KeyPreviewMovesEnterThroughTheTabOrder) {
    int editKeys = 0;
    form_->Edit1->OnKeyDown = [&](QObject*, int&, Qt::KeyboardModifiers) { ++editKeys; };
    form_->Edit1->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form_->Edit2);
    EXPECT_EQ(editKeys, 0); // consumed before the control saw it
    Press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form_->Memo1);
    Press(Qt::Key_Return); // a memo takes Enter as a new line
    EXPECT_EQ(QApplication::focusWidget(), form_->Memo1);
    EXPECT_EQ(form_->Memo1->Lines().size(), 2);
    form_->Edit3->setFocus();
    Press(Qt::Key_Enter);                                 // the keypad's Enter is Enter too
    EXPECT_EQ(QApplication::focusWidget(), form_->Edit1); // from the last back to the first

    // Without key preview the form never sees the key.
    form_->SetKeyPreview(false);
    Press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form_->Edit1);
}

TEST_F(KeyboardTest, KeyPreviewCanChangeTheKey) {
    form_->OnKeyPress = [](QObject*, QChar& key) { key = key.toUpper(); };
    form_->Edit1->setFocus();
    QTest::keyClicks(form_->Edit1, QStringLiteral("ab"));
    EXPECT_EQ(form_->Edit1->Text(), QStringLiteral("AB"));
    form_->OnKeyDown = [](QObject*, int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_C) key = 0;
    };
    QTest::keyClicks(form_->Edit1, QStringLiteral("cd"));
    EXPECT_EQ(form_->Edit1->Text(), QStringLiteral("ABD"));

    // A key the edit ignores goes up to the form once, not back through the handlers.
    int seen = 0;
    form_->OnKeyPress = [&](QObject*, QChar&) { ++seen; };
    Press(Qt::Key_Escape);
    EXPECT_EQ(seen, 1);
}

TEST_F(KeyboardTest, MenuShortcutsRunTheButtonsCurrentHandlerAndNotTheControl) {
    const QKeyCombination keys[] = {
        Qt::Key_Insert,       Qt::ALT | Qt::Key_Return, Qt::CTRL | Qt::Key_Delete,
        Qt::CTRL | Qt::Key_F, Qt::CTRL | Qt::Key_P,     Qt::ALT | Qt::Key_F4,
        Qt::CTRL | Qt::Key_S, Qt::Key_Escape,           Qt::Key_Return,
        Qt::Key_F3,
    };
    int editKeys = 0; // modifier keys pressed on their own do reach the edit
    form_->Edit1->OnKeyDown = [&](QObject*, int& key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Control && key != Qt::Key_Alt) ++editKeys;
    };
    form_->Edit1->setFocus();
    for (QKeyCombination key : keys) {
        SCOPED_TRACE(TMenuItem::ShortCutText(key).toStdString());
        int runs = 0;
        form_->Novo1->SetShortCut(key);
        form_->B_Novo->OnClick = [&](QObject*) { ++runs; }; // replaced after the wiring
        Press(key);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(QApplication::focusWidget(), form_->Edit1);
    }
    EXPECT_EQ(editKeys, 0);
    EXPECT_TRUE(form_->Edit1->Text().isEmpty());

    // A disabled item's shortcut does nothing.
    int runs = 0;
    form_->B_Novo->OnClick = [&](QObject*) { ++runs; };
    form_->Novo1->SetShortCut(Qt::Key_Insert);
    form_->Novo1->SetEnabled(false);
    Press(Qt::Key_Insert);
    EXPECT_EQ(runs, 0);
}

TEST_F(KeyboardTest, NearestMenuOwnerTakesTheShortcutFirst) {
    QStringList ran;
    auto* formOk =
        form_->PopupMenu1->Add(QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    formOk->OnClick = [&](QObject*) { ran << QStringLiteral("OK1"); };
    auto* editMenu = new TPopupMenu(form_, QStringLiteral("PopupMenu2"));
    auto* search =
        editMenu->Add(QStringLiteral("Localizar1"), QStringLiteral("Localizar"), Qt::Key_Return);
    search->OnClick = [&](QObject*) { ran << QStringLiteral("Localizar1"); };
    TPopupMenu::Attach(form_->Edit1, editMenu);

    form_->Edit1->setFocus();
    Press(Qt::Key_Return);
    form_->Edit2->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(ran, (QStringList{"Localizar1", "OK1"}));
    EXPECT_EQ(QApplication::focusWidget(), form_->Edit2); // the menus took Enter, not the preview

    // A failing item goes to the handler; the key is still taken.
    search->OnClick = [](QObject*) { throw Exception(QStringLiteral("search failed")); };
    form_->Edit1->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(errors_, QStringList{"search failed"});
}

TEST_F(KeyboardTest, ClicksOnDisabledOrHiddenButtonsDoNothing) {
    int runs = 0;
    form_->B_Novo->OnClick = [&](QObject*) { ++runs; };
    ClickWidget(form_->B_Novo);
    EXPECT_EQ(runs, 1);
    form_->B_Novo->SetEnabled(false);
    ClickWidget(form_->B_Novo);
    form_->B_Novo->SetEnabled(true);
    form_->B_Novo->SetVisible(false);
    ClickWidget(form_->B_Novo);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(form_->B_Novo->Visible());
    // Code may still run the click: the menu items do.
    form_->B_Novo->Click();
    EXPECT_EQ(runs, 2);
}

TEST_F(KeyboardTest, TakingTheFocusAwayFinishesTheEditOnce) {
    int exits = 0;
    form_->Edit1->OnExit = [&](QObject*) { ++exits; };
    form_->Edit1->setFocus();
    form_->DefocusControl();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(form_->ActiveControl(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);

    // A failing exit passes on to the caller and the focus stays.
    form_->Edit1->setFocus();
    form_->Edit1->OnExit = [](QObject*) { throw Exception(QStringLiteral("invalid value")); };
    EXPECT_THROW(form_->DefocusControl(), Exception);
    EXPECT_EQ(form_->ActiveControl(), form_->Edit1);
    EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(KeyboardTest, WhichControlsCanTakeTheFocus) {
    auto* panel = new TPanel(form_, QStringLiteral("Panel1"));
    auto* inPanel = new TEdit(panel, QStringLiteral("Edit9"));
    panel->show();
    EXPECT_TRUE(CanFocus(inPanel));
    panel->hide();
    EXPECT_FALSE(CanFocus(inPanel)); // a hidden parent
    panel->show();
    inPanel->setEnabled(false);
    EXPECT_FALSE(CanFocus(inPanel));
    EXPECT_FALSE(CanFocus(form_->B_Novo)); // speed buttons never take the focus
    form_->Hide();
    EXPECT_TRUE(CanFocus(form_->Edit1)); // a hidden window does not count
    EXPECT_FALSE(CanFocus(nullptr));
}
