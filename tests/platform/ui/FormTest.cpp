/*
 * Checks the life of a TForm: creation, modal and non-modal closing, activation, nesting,
 * destruction and window settings. Small forms built through TForm::Create write to a log owned by
 * the fixture, and exceptions that reach the application's handler land in a second list, so a
 * test can compare both with the expected order. Modal tests queue their clicks on a ModalDriver
 * before ShowModal, because that call returns only once the form has closed. Deferred deletions
 * are flushed by hand, as no event loop runs between the steps of a test.
 */
#include "../../support/ModalDriver.h"
#include "../../support/UiTest.h"
#include "platform/ui/app/UiErrors.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/dialogs/TMessageDialog.h"
#include "platform/ui/forms/TForm.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

namespace {

// A base form and a derived one, wired as screens are: the event slot calls a virtual
// handler, and the derived handler runs its base's first.
class BaseForm : public TForm {
public:
    // The virtual call sits in the OnCreate slot and not in the constructor body: called directly
    // from here, it would reach BaseForm::FormCreate even for a DerivedForm, whose part does not
    // exist yet.
    explicit BaseForm(QStringList* log, QWidget* owner = nullptr) : TForm(owner), log_(log) {
        setObjectName(QStringLiteral("F_Base"));
        OnCreate = [this](QObject* sender) { FormCreate(sender); };
        // The name is read when the slot runs, so a form renamed after creation logs its new name.
        // The destruction test tells its forms apart this way.
        OnDestroy = [this](QObject*) { log_->append(objectName() + QStringLiteral(" destroyed")); };
        B_OK = new TSpeedButton(this, QStringLiteral("B_OK"), QStringLiteral("&OK"));
        B_Sair = new TSpeedButton(this, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
        B_Sair->move(70, 0);
        B_Sair->OnClick = [this](QObject*) { Close(); };
    }
    virtual void FormCreate(QObject*) { log_->append(QStringLiteral("base create")); }

    TSpeedButton* B_OK;
    TSpeedButton* B_Sair;

protected:
    // Borrowed from the test, so the list must outlive the form: the destroy slot still writes to
    // it.
    QStringList* log_;
};

// Adds a second creation step that can fail after both log lines are written, which shows that the
// failure cut nothing short before it.
class DerivedForm : public BaseForm {
public:
    using BaseForm::BaseForm;
    void FormCreate(QObject* sender) override {
        BaseForm::FormCreate(sender);
        log_->append(QStringLiteral("derived create"));
        if (failCreate) throw Exception(QStringLiteral("list query failed"));
    }
    // Static because the form is built and its create handler run inside TForm::Create, before a
    // test holds an instance to set it on. The value outlives a test, so whoever sets it must also
    // reset it.
    static inline bool failCreate = false;
};

} // namespace

class FormTest : public UiTest {
protected:
    QStringList log_;
    QStringList errors_;
    void SetUp() override {
        UiTest::SetUp();
        // Replaces the application's handling of exceptions, so a failure inside an event becomes
        // an entry that a test can compare.
        app_->OnException = [this](QObject*, const Exception& e) { errors_ << e.Message(); };
    }
};

// A create handler that throws is reported to the application, yet the caller still gets a form
// that it can show and close.
TEST_F(FormTest, CreationRunsBaseHandlerFirstAndSurvivesAFailure) {
    DerivedForm::failCreate = true;
    auto* form = TForm::Create<DerivedForm>(&log_);
    // Reset straight after the one creation that must fail, before a later assertion can leave the
    // test early.
    DerivedForm::failCreate = false;
    EXPECT_EQ(log_, (QStringList{"base create", "derived create"}));
    EXPECT_EQ(errors_, QStringList{"list query failed"});
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->parent(), app_); // owned by the application object
    EXPECT_EQ(app_->findChild<TForm*>(QStringLiteral("F_Base")), form);
    EXPECT_EQ(app_->objectName(), QStringLiteral("Application"));
    EXPECT_FALSE(app_->HandleAllocated());
    app_->CreateHandle(); // the hidden application window
    EXPECT_TRUE(app_->HandleAllocated());
    EXPECT_FALSE(app_->isVisible());

    // The form is usable all the same.
    ModalDriver driver;
    driver.Expect("F_Base", ModalDriver::ClickAction("B_Sair"));
    EXPECT_EQ(form->ShowModal(), mrCancel);
    // A second run would append to the log again, so a size still at 2 shows that the handler was
    // not repeated.
    form->AfterConstruction(); // runs once
    EXPECT_EQ(log_.size(), 2);
}

// One form is shown once per case, so a result left over from the previous round would show: Close
// must give mrCancel even though the round before it ended with mrNo.
TEST_F(FormTest, ModalResults) {
    struct Case {
        const char* name;
        std::function<void(BaseForm*)> onOk;
        int expected;
    };
    const Case cases[] = {
        {"result set by a button", [](BaseForm* f) { f->SetModalResult(mrOk); }, mrOk},
        {"any number", [](BaseForm* f) { f->SetModalResult(mrNo); }, mrNo},
        {"Close", [](BaseForm* f) { f->Close(); }, mrCancel},
        {"result then more work",
         [](BaseForm* f) {
             // Setting the result does not leave the handler. The title is still set, and the
             // modal loop ends after the handler returns.
             f->SetModalResult(mrYes);
             f->setWindowTitle(QStringLiteral("still running"));
         },
         mrYes},
    };
    auto* form = TForm::Create<BaseForm>(&log_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The slot is replaced on each pass. It holds a reference to the case, which is valid
        // because the array outlives the ShowModal call below.
        form->B_OK->OnClick = [form, &c](QObject*) { c.onOk(form); };
        ModalDriver driver;
        driver.Expect("F_Base", ModalDriver::ClickAction("B_OK"));
        EXPECT_EQ(form->ShowModal(), c.expected);
        EXPECT_TRUE(driver.Done());
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(form->Modal());
    }
}

// Three clicks on B_Sair are needed. The first is refused by OnCloseQuery, so OnClose does not
// run; the second passes the query but gets caNone; the third passes both and closes. That makes 3
// queries and 2 closes.
TEST_F(FormTest, CloseQueryAndCloseActionCanKeepTheModalFormOpen) {
    auto* form = TForm::Create<BaseForm>(&log_);
    int queries = 0;
    form->OnCloseQuery = [&](QObject*, bool& canClose) { canClose = ++queries > 1; };
    int closes = 0;
    form->OnClose = [&](QObject*, TCloseAction& action) {
        if (++closes == 1) action = TCloseAction::caNone;
    };
    ModalDriver driver;
    for (int i = 0; i < 3; ++i)
        driver.Expect("F_Base", ModalDriver::ClickAction("B_Sair"));
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(queries, 3);
    EXPECT_EQ(closes, 2);
}

// A result set in OnShow must not end the loop, or no click would be handled. The first click then
// throws, which is reported while the form stays open, and the second click closes it.
TEST_F(FormTest, ShowHandlerResultDoesNotCloseAndLoopSurvivesFailures) {
    auto* form = TForm::Create<BaseForm>(&log_);
    form->OnShow = [form](QObject*) { form->SetModalResult(mrOk); };
    int clicks = 0;
    form->B_OK->OnClick = [&](QObject*) {
        if (++clicks == 1) throw Exception(QStringLiteral("save failed"));
        form->SetModalResult(mrOk);
    };
    ModalDriver driver;
    driver.Expect("F_Base", ModalDriver::ClickAction("B_OK"));
    driver.Expect("F_Base", ModalDriver::ClickAction("B_OK"));
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(errors_, QStringList{"save failed"});
}

// The outer button's handler runs two further modal loops, one after the other, before it sets its
// own result. The driver's steps follow that order: outer form, inner form, message box.
TEST_F(FormTest, NestedModalForms) {
    auto* outer = TForm::Create<BaseForm>(&log_);
    auto* inner = TForm::Create<BaseForm>(&log_, outer);
    inner->setObjectName(QStringLiteral("F_Inner"));
    // Starts at a value other than mrRetry, so a handler that never ran cannot pass for one that
    // did.
    int innerResult = -1;
    outer->B_OK->OnClick = [&](QObject*) {
        innerResult = inner->ShowModal();
        if (MessageDlg(QStringLiteral("Sair?"), TMsgDlgType::mtConfirmation,
                       TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes)
            outer->SetModalResult(mrOk);
    };
    inner->B_OK->OnClick = [&](QObject*) { inner->SetModalResult(mrRetry); };
    ModalDriver driver;
    driver.Expect("F_Base", ModalDriver::ClickAction("B_OK"))
        .Expect("F_Inner", ModalDriver::ClickAction("B_OK"))
        .Expect("TMessageDialog", ModalDriver::ClickAction("Yes"));
    EXPECT_EQ(outer->ShowModal(), mrOk);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(innerResult, mrRetry);
    EXPECT_EQ(driver.Seen(), (QStringList{"TForm", "TForm", "TMessageDialog"}));
}

TEST_F(FormTest, ActivateRunsEachTimeTheFormBecomesActive) {
    auto* form = TForm::Create<BaseForm>(&log_);
    int activations = 0;
    form->OnActivate = [&](QObject*) { ++activations; };
    form->B_OK->OnClick = [](QObject*) {
        MessageDlg(QStringLiteral("Atenção"), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
    };
    ModalDriver driver;
    // This step runs inside the form's modal loop, when showing the form has already counted as
    // the first activation.
    driver.Expect("F_Base", [&](QWidget*) {
        EXPECT_EQ(activations, 1);
        ModalDriver::Click(form, QStringLiteral("B_OK")); // a message box over the form
        QTRY_COMPARE(activations, 2);                     // active again once it closed
        form->SetModalResult(mrOk);
    });
    // Queued before ShowModal although it is needed second: the click in the step above opens the
    // box and waits there until this step answers it.
    driver.Expect("TMessageDialog", ModalDriver::ClickAction("OK"));
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(driver.Done());
}

TEST_F(FormTest, DestructionRunsTheDestroyHandlerOnEveryPath) {
    QPointer<BaseForm> released = TForm::Create<BaseForm>(&log_);
    released->setObjectName(QStringLiteral("F_Released"));
    released->Release();
    EXPECT_TRUE(released);
    // Release only posts the deletion, so the form is still alive on the line before. Deferred
    // deletes are named explicitly here because no event loop is running to deliver them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(released);

    auto* freed = TForm::Create<BaseForm>(&log_);
    freed->setObjectName(QStringLiteral("F_Freed"));
    freed->Free();

    // The application object takes its windows with it, and a form the windows it owns.
    QPointer<BaseForm> screen = TForm::Create<BaseForm>(&log_);
    screen->setObjectName(QStringLiteral("F_Screen"));
    QPointer<BaseForm> editor = TForm::Create<BaseForm>(&log_, screen.data());
    editor->setObjectName(QStringLiteral("F_Editor"));
    // The pointer is cleared at once, since the fixture uses app_ again during teardown.
    delete app_;
    app_ = nullptr;
    EXPECT_FALSE(screen);
    EXPECT_FALSE(editor);
    // The filter drops the creation lines. An owner logs before the windows it owns, so F_Screen
    // comes ahead of F_Editor.
    EXPECT_EQ(log_.filter(QStringLiteral("destroyed")),
              (QStringList{"F_Released destroyed", "F_Freed destroyed", "F_Screen destroyed",
                           "F_Editor destroyed"}));
    app_ = new TApplication; // for the fixture's teardown
}

// Outside a modal loop the action chosen in OnClose decides the outcome: hidden but alive, still
// visible, or deleted.
TEST_F(FormTest, CloseActionsOfANonModalForm) {
    const struct {
        TCloseAction action;
        bool visible;
        bool alive;
    } cases[] = {{TCloseAction::caHide, false, true},
                 {TCloseAction::caNone, true, true},
                 {TCloseAction::caFree, false, false}};
    for (const auto& c : cases) {
        QPointer<BaseForm> form = TForm::Create<BaseForm>(&log_);
        form->OnClose = [&](QObject*, TCloseAction& action) { action = c.action; };
        form->Show();
        form->Close();
        // Delivers a deletion that caFree may have posted, so that the QPointer below shows the
        // final state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(bool(form), c.alive);
        if (form) {
            EXPECT_EQ(form->isVisible(), c.visible);
            form->Free();
        }
    }
}

TEST_F(FormTest, WindowSettings) {
    auto* form = TForm::Create<BaseForm>(&log_);
    form->SetCaption(QStringLiteral("Histórico"));
    form->SetBorderStyle(TBorderStyle::bsSingle);
    form->SetClientSize(619, 323);
    form->SetPosition(TPosition::poScreenCenter);
    form->Show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Histórico"));
    EXPECT_EQ(form->size(), QSize(619, 323));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()); // fixed border
    // The available area leaves out space kept by the desktop, such as a task bar. The distance is
    // the sum of both offsets, so 2 across and 2 down still passes, while 3 and 2 does not.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred within the few pixels of the window frame.
    EXPECT_LE((form->geometry().center() - screen.center()).manhattanLength(), 4);
    EXPECT_EQ(form->font().pixelSize(), 11);
    form->SetBorderStyle(TBorderStyle::bsNone);
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_THROW(form->ShowModal(), EInvalidOperation); // already visible
}
