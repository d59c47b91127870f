/*
 * Drives a modal form with two edits by keystrokes alone, checking where focus lands and how the
 * form closes. The key steps run while ShowModal is active; the checks after it read the result
 * and the click counter.
 */
#include "../support/ModalDriver.h"
#include "../support/UiTest.h"
#include "framework/TF_Single_Form5.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/controls/TSpeedButton.h"

#include <QApplication>
#include <QTest>

namespace {

class SingleForm : public TF_Single_Form5 {
public:
    SingleForm() {
        setObjectName(QStringLiteral("F_SingleTest"));
        Edit1 = new TEdit(this, QStringLiteral("Edit1"));
        Edit1->setGeometry(10, 50, 100, 21);
        Edit2 = new TEdit(this, QStringLiteral("Edit2"));
        Edit2->setGeometry(10, 80, 100, 21);
    }
    void B_SairClick(QObject* sender) override {
        // Counted before the inherited handler runs, so the test can tell that Escape went through
        // this click handler.
        ++Exits;
        TF_Single_Form5::B_SairClick(sender);
    }
    TEdit* Edit1;
    TEdit* Edit2;
    int Exits = 0;
};

void Press(QKeyCombination key) {
    // Focus is looked up on each call, so a second Press reaches the widget the first one moved
    // to.
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
}

} // namespace

class SingleFormTest : public UiTest {};

TEST_F(SingleFormTest, EnterWrapsAroundTheFieldsAndEscapeClosesThroughTheButton) {
    auto* form = TForm::Create<SingleForm>();
    ModalDriver driver;
    // Must be registered before ShowModal, which returns only once the form closes.
    driver.Expect(QStringLiteral("F_SingleTest"), [&](QWidget*) {
        form->Edit1->setFocus();
        Press(Qt::Key_Return);
        EXPECT_TRUE(form->Edit2->hasFocus());
        Press(Qt::Key_Return); // the last field: back to the first
        EXPECT_TRUE(form->Edit1->hasFocus());
        EXPECT_EQ(form->Edit1->text(), QString());
        Press(Qt::Key_Escape);
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_TRUE(driver.Done());
    // The closed form still exists, so its members stay readable until Free.
    EXPECT_EQ(form->Exits, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->Caption(), QStringLiteral("<Inserir um Título>"));
    form->Free();
}
