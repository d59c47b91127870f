/*
 * Tests the single-record controls: edit boxes, text label, check box, combo box and navigator,
 * all bound to one dataset through one data source. Text typed in a box stays there until the box
 * is left or the row is posted; only then does the field change and the other controls on that
 * field follow. A text the field refuses keeps the focus and is reported, through errors_ when an
 * event caused the write and as an exception when the test called Post or DefocusControl itself.
 * Handlers that capture a test's local variables are taken off before the test ends, because the
 * form belongs to the fixture.
 */
#include "../../support/ModalDriver.h"
#include "DataUiTest.h"
#include "platform/base/Exception.h"
#include "platform/db/TField.h"
#include "platform/ui/dbcontrols/TDBCheckBox.h"
#include "platform/ui/dbcontrols/TDBComboBox.h"
#include "platform/ui/dbcontrols/TDBEdit.h"
#include "platform/ui/dbcontrols/TDBNavigator.h"
#include "platform/ui/dbcontrols/TDBText.h"
#include "platform/ui/forms/Focus.h"
#include "platform/ui/forms/TForm.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace {

// An editor in the register's style: code, description in upper case, a code resolved
// on exit, the description beside it, and a flag.
class EditForm : public TForm {
public:
    explicit EditForm(TDataSource* source) {
        setObjectName(QStringLiteral("F_Edit"));
        resize(420, 160);
        Code = new TDBEdit(this, QStringLiteral("DBEdit20"));
        Name = new TDBEdit(this, QStringLiteral("DBEdit1"));
        Born = new TDBEdit(this, QStringLiteral("DBEdit2"));
        Label = new TDBText(this, QStringLiteral("DBText7"));
        Flag = new TDBCheckBox(this, QStringLiteral("ckbFlag"), QStringLiteral("Flag"));
        Code->setGeometry(10, 10, 60, 22);
        Name->setGeometry(10, 40, 300, 22);
        Born->setGeometry(10, 70, 100, 22);
        Label->setGeometry(120, 70, 200, 22);
        Flag->setGeometry(10, 100, 200, 22);
        // Name and Label share the NAME field, which lets a test see in the label when the box has
        // written its text.
        const std::pair<QWidget*, QString> bound[] = {
            {Code, "CODE"}, {Name, "NAME"}, {Born, "BORN"}, {Label, "NAME"}, {Flag, "FLAG"}};
        // DataField can be set through QWidget as a property, but SetDataSource belongs to each
        // control type, so the cast that succeeds picks the call.
        for (auto [control, field] : bound) {
            control->setProperty("DataField", field);
            if (auto* e = qobject_cast<TDBEdit*>(control)) e->SetDataSource(source);
            if (auto* t = qobject_cast<TDBText*>(control)) t->SetDataSource(source);
            if (auto* c = qobject_cast<TDBCheckBox*>(control)) c->SetDataSource(source);
        }
        // Changes what is typed, not what is stored: the box shows caixa as it is until someone
        // types in it.
        Name->SetCharCase(TEdit::TCharCase::ecUpperCase);
    }

    TDBEdit* Code;
    TDBEdit* Name;
    TDBEdit* Born;
    TDBText* Label;
    TDBCheckBox* Flag;
};

} // namespace

class DataControlsTest : public DataUiTest {
protected:
    void SetUp() override {
        DataUiTest::SetUp();
        // Opened before the form is made, so the boxes show the first record from the start.
        query_->Open();
        form_ = TForm::Create<EditForm>(source_.get());
        form_->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
    }
    // Types as a keyboard does, accented letters included.
    static void Type(QWidget* control, const QString& text) {
        control->setFocus();
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier); // replace what is there
        for (const QChar ch : text) {
            // For ASCII letters and digits Qt's key code equals the upper-case character, so a
            // gives 0x41, Key_A. Others, such as ã or the slash in a date, are sent as
            // Key_unknown, and the event's text carries the character.
            const int key = ch.unicode() < 0x80 && ch.isLetterOrNumber() ? ch.toUpper().unicode()
                                                                         : int(Qt::Key_unknown);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
            // Sent directly to the control and handled before the call returns, so the text can be
            // checked at once.
            QApplication::sendEvent(control, &press);
            QApplication::sendEvent(control, &release);
        }
    }
    // Reads the field and not the box, which is how the tests tell written text from text only
    // typed.
    QString Value(const char* field) {
        return query_->FieldByName(QLatin1String(field))->AsString();
    }

    EditForm* form_ = nullptr;
};

TEST_F(DataControlsTest, TypingEditsTheRowAndLeavingWritesTheField) {
    EXPECT_EQ(form_->Code->Text(), QStringLiteral("10"));
    EXPECT_EQ(form_->Born->Text(), QStringLiteral("05/01/2024")); // the short date format
    EXPECT_EQ(form_->Label->text(), QStringLiteral("caixa"));

    Type(form_->Name, QStringLiteral("ação é"));
    EXPECT_EQ(form_->Name->Text(), QStringLiteral("AÇÃO É")); // accented letters too
    EXPECT_EQ(query_->State(), TDataSetState::dsEdit);
    EXPECT_EQ(Value("NAME"), QStringLiteral("caixa")); // not before the box is left
    QTest::keyClick(form_->Name, Qt::Key_Tab);
    EXPECT_EQ(Value("NAME"), QStringLiteral("AÇÃO É"));
    // The label is bound to the same field and follows the write without any call to refresh it.
    EXPECT_EQ(form_->Label->text(), QStringLiteral("AÇÃO É"));

    // A post writes the box that still has the focus.
    Type(form_->Code, QStringLiteral("42"));
    // The focus has not left the code box, so the post itself has to collect the 42.
    query_->Post();
    EXPECT_EQ(Value("CODE"), QStringLiteral("42"));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();

    // Moving to another row shows it; nothing typed there yet.
    query_->Next();
    EXPECT_EQ(form_->Name->Text(), QStringLiteral("banco"));
    EXPECT_FALSE(form_->Name->Modified());
}

TEST_F(DataControlsTest, TextTheFieldRefusesStaysForCorrectionWithTheFocus) {
    // A member pointer names the box because the table does not depend on a particular form. The
    // typed text must be refused, the fixed one accepted, and stored is what the field reads
    // afterwards.
    struct Case {
        TDBEdit* EditForm::*box;
        const char* field;
        QString typed;
        QString fixed;
        QString stored;
    };
    // 2024 is a leap year, so 29/02/2024 is a real date while 31/02/2024 is not.
    const Case cases[] = {
        {&EditForm::Code, "CODE", QStringLiteral("12a"), QStringLiteral("12"),
         QStringLiteral("12")},
        {&EditForm::Born, "BORN", QStringLiteral("31/02/2024"), QStringLiteral("29/02/2024"),
         QStringLiteral("29/02/2024")},
    };
    // The focus never really leaves a box that refuses its text: no control sees an enter
    // or an exit then.
    int events = 0;
    // The casts give the list one common type; enter and exit handlers are declared on that base.
    for (TWinControl* w :
         {static_cast<TWinControl*>(form_->Code), static_cast<TWinControl*>(form_->Name),
          static_cast<TWinControl*>(form_->Born), static_cast<TWinControl*>(form_->Flag)}) {
        w->OnEnter = [&](QObject*) { ++events; };
        w->OnExit = [&](QObject*) { ++events; };
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TDBEdit* box = form_->*c.box;
        // Kept to show later that the refused text left the field alone.
        const QString before = Value(c.field);
        errors_.clear();
        Type(box, c.typed);
        // Type moved the focus into the box and may have fired handlers; from here only the Tab
        // key counts.
        events = 0;
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(events, 0);
        ASSERT_EQ(errors_.size(), 1);
        // The message has to name both the text and the field, so the user can tell which box is
        // meant.
        EXPECT_TRUE(errors_[0].contains(c.typed)) << errors_[0].toStdString();
        EXPECT_TRUE(errors_[0].contains(QLatin1String(c.field))) << errors_[0].toStdString();
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->Text(), c.typed);
        EXPECT_EQ(Value(c.field), before);
        // Posting fails the same way and loses nothing.
        EXPECT_THROW(query_->Post(), EConvertError);
        // Here the exception goes to the caller and not to errors_, which is why that list still
        // has one entry at the end of the pass.
        EXPECT_EQ(box->Text(), c.typed);
        EXPECT_EQ(query_->State(), TDataSetState::dsEdit);

        Type(box, c.fixed);
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), box);
        EXPECT_EQ(Value(c.field), c.stored);
        EXPECT_EQ(errors_.size(), 1);
    }
    // The handlers refer to the local counter, and the form outlives this function, so a later
    // focus change would write to a variable that is gone.
    for (TWinControl* w :
         {static_cast<TWinControl*>(form_->Code), static_cast<TWinControl*>(form_->Name),
          static_cast<TWinControl*>(form_->Born), static_cast<TWinControl*>(form_->Flag)})
        w->OnEnter = w->OnExit = nullptr;
}

// The record editor's save: take the focused box's exit handler, take the focus away
// (the box writes its field), run the handler, attach it again.
TEST_F(DataControlsTest, ExitHandlerRunsOnceAndCanBeDetachedAndAttachedAgain) {
    int runs = 0;
    QString seenValue;
    // Reads the field from inside the handler, to prove that the value was written before the
    // handler ran.
    form_->Code->OnExit = [&](QObject* sender) {
        ++runs;
        EXPECT_EQ(sender, form_->Code);
        seenValue = Value("CODE");
    };
    Type(form_->Code, QStringLiteral("77"));

    // Copied before the member is cleared, since the copy is what gets called and attached again.
    TNotifyEvent taken = form_->Code->OnExit;
    form_->Code->OnExit = nullptr;
    DefocusControl(form_);
    // Taking the focus away wrote the field, but with no handler attached nothing was counted.
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Value("CODE"), QStringLiteral("77"));
    // Called by hand, so the box has to be passed as the sender the handler expects.
    taken(form_->Code);
    form_->Code->OnExit = taken;
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seenValue, QStringLiteral("77"));

    // Attached again, it runs on the next exit, once.
    form_->Code->setFocus();
    QTest::keyClick(form_->Code, Qt::Key_Tab);
    EXPECT_EQ(runs, 2);

    // A refused text stops the defocus: the focus stays and the handler does not run.
    Type(form_->Code, QStringLiteral("x"));
    EXPECT_THROW(DefocusControl(form_), EConvertError);
    // The throw comes before the focus moves, so the user is still in the box with the wrong text.
    EXPECT_EQ(QApplication::focusWidget(), form_->Code);
    EXPECT_EQ(runs, 2);
    // The handler captures this test's local variables and must not outlive them.
    form_->Code->OnExit = nullptr;
}

TEST_F(DataControlsTest, CheckBoxWritesOneAndZeroAndShowsAnEmptyValueClear) {
    struct Row {
        int recNo;
        bool checked;
    };
    // The three records cover a flag that is set, an empty one and one that is not set; the last
    // two look the same in the box.
    for (const Row& row : {Row{1, true}, Row{2, false}, Row{3, false}}) {
        query_->SetRecNo(row.recNo);
        EXPECT_EQ(form_->Flag->Checked(), row.checked) << "row " << row.recNo;
    }
    query_->SetRecNo(2); // FLAG is empty
    // The box is 22 high, so the point is half way down, near the left edge.
    QTest::mouseClick(form_->Flag, Qt::LeftButton, {}, QPoint(8, 11));
    EXPECT_EQ(query_->State(), TDataSetState::dsEdit);
    // The comparison is with an integer, as the box writes 1 or 0 to the field. The second click
    // writes 0 and does not bring back the empty value.
    EXPECT_EQ(query_->FieldByName(QStringLiteral("FLAG"))->Value(), QVariant(qint64(1)));
    QTest::mouseClick(form_->Flag, Qt::LeftButton, {}, QPoint(8, 11));
    EXPECT_EQ(query_->FieldByName(QStringLiteral("FLAG"))->Value(), QVariant(qint64(0)));
    EXPECT_FALSE(form_->Flag->Checked());

    // Where the dataset cannot be edited, a click changes nothing.
    query_->Cancel();
    // Without AutoEdit a control may not put the dataset into edit state by itself. The Cancel
    // before it returned the row to browse state with its empty flag.
    source_->AutoEdit = false;
    QTest::mouseClick(form_->Flag, Qt::LeftButton, {}, QPoint(8, 11));
    EXPECT_FALSE(form_->Flag->Checked());
    EXPECT_EQ(query_->State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(query_->FieldByName(QStringLiteral("FLAG"))->IsNull());
}

TEST_F(DataControlsTest, ComboBoxWritesThePickedItemBeforeItsChangeHandler) {
    // Created after the form is already on screen, so it needs its own show() below.
    auto* combo = new TDBComboBox(form_, QStringLiteral("DBComboBox2"));
    combo->setGeometry(220, 10, 150, 22);
    combo->SetItems({QStringLiteral("banco"), QStringLiteral("caixa"), QStringLiteral("IGUAL")});
    combo->SetDataSource(source_.get());
    combo->SetDataField(QStringLiteral("NAME"));
    combo->show();
    EXPECT_EQ(combo->Text(), QStringLiteral("caixa"));
    QString seen;
    // Reads the field while the change is being reported; if the item were written after the
    // handler, this would still be caixa.
    combo->OnChange = [&](QObject*) { seen = Value("NAME"); };
    combo->setFocus();
    // From caixa at index 1, Down picks index 2, IGUAL.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(seen, QStringLiteral("IGUAL"));
    EXPECT_EQ(query_->State(), TDataSetState::dsEdit);

    // Ends the edit first; moving with it still open would try to post the new name.
    query_->Cancel();
    query_->SetRecNo(3); // "clientes" is not in the list
    EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(DataControlsTest, NavigatorWithInsertAndDeleteOnlyDeletesWithoutAskingWhenToldSo) {
    using Btn = TDBNavigator::TNavigateBtn;
    auto* nav = new TDBNavigator(form_, QStringLiteral("DBNavigator1"));
    // The set holds only insert and delete, and the loop below checks that the others are hidden.
    nav->SetVisibleButtons(Btn::nbInsert | Btn::nbDelete);
    nav->SetFlat(true);
    nav->SetDataSource(source_.get());
    nav->setGeometry(320, 100, 50, 25);
    nav->show();
    for (Btn b : {Btn::nbFirst, Btn::nbPrior, Btn::nbNext, Btn::nbLast, Btn::nbEdit, Btn::nbPost,
                  Btn::nbCancel})
        EXPECT_FALSE(nav->Button(b)->isVisible());
    // Flat buttons are Qt tool buttons with autoRaise on.
    EXPECT_TRUE(nav->Button(Btn::nbInsert)->autoRaise());

    int inserted = 0;
    query_->AfterInsert = [&](TDataSet*) { ++inserted; };
    QTest::mouseClick(nav->Button(Btn::nbInsert), Qt::LeftButton);
    EXPECT_EQ(query_->State(), TDataSetState::dsInsert);
    EXPECT_EQ(inserted, 1);
    // Removes the unsaved row, so the deletion below starts from the three stored ones.
    query_->Cancel();

    ModalDriver driver; // a question would be unanswered and fail the test
    nav->SetConfirmDelete(false);
    QTest::mouseClick(nav->Button(Btn::nbDelete), Qt::LeftButton);
    // One of three rows is gone, and no dialog was opened on the way.
    EXPECT_EQ(query_->RecordCount(), 2);
    EXPECT_TRUE(driver.Done());

    // Asked, a No keeps the row.
    nav->SetConfirmDelete(true);
    // The answer has to be arranged before the click, because the click does not return while the
    // question is open.
    driver.Expect(QStringLiteral("TMessageDialog"), ModalDriver::ClickAction(QStringLiteral("No")));
    QTest::mouseClick(nav->Button(Btn::nbDelete), Qt::LeftButton);
    EXPECT_TRUE(driver.Done());
    // Still the two rows left by the first deletion.
    EXPECT_EQ(query_->RecordCount(), 2);
}
