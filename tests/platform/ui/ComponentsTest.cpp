/*
 * Checks how a form lists and finds its components: in creation order, each with its own class
 * name, and without those that belong to another form it owns. Two form classes build the sample
 * in two stages, the base with tool bar, buttons and menu, the derived one with later additions
 * and a child form. The test compares the whole list at once, so a constructor line moved or added
 * in either class changes the expected result.
 */
#include "platform/ui/forms/Components.h"
#include "../../support/UiTest.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/controls/TMenuItem.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/controls/TToolBar.h"
#include "platform/ui/controls/TToolButton.h"
#include "platform/ui/dialogs/TTranslation.h"
#include "platform/ui/forms/TForm.h"
#include "platform/ui/forms/ToolbarFrame.h"

// A kind of speed button: it reports its own class name, not "TSpeedButton".
class TSearchButton : public TSpeedButton {
    Q_OBJECT
public:
    using TSpeedButton::TSpeedButton;
};

namespace {

class BaseForm : public TForm {
public:
    BaseForm() {
        setObjectName(QStringLiteral("F_Sample"));
        const TToolbarFrame frame = CreateToolbarFrame(this);
        // Kept as a member so that the derived constructor can add to the same tool bar.
        toolBar = frame.ToolBar;
        new TToolButton(toolBar, QStringLiteral("Template_Separator1"),
                        TToolButton::TStyle::tbsSeparator, 5);
        new TSpeedButton(toolBar, QStringLiteral("B_Novo"), QStringLiteral("&Novo"));
        new TSpeedButton(toolBar, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
        auto* menu = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
        menu->Add(QStringLiteral("Novo1"), QStringLiteral("&Novo"), Qt::Key_Insert);
        menu->Add(QStringLiteral("N1"), QStringLiteral("-"));
        menu->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), Qt::ALT | Qt::Key_F4);
        new TTranslation(this, QStringLiteral("siLang_F_Sample"));
    }
    TToolBar* toolBar;
};

// Adds to the base's tool bar after the base built everything, and owns a form.
class DerivedForm : public BaseForm {
public:
    // The base constructor has finished here, so toolBar is set and the base's components already
    // stand before these in the list.
    DerivedForm() {
        new TSearchButton(toolBar, QStringLiteral("SpeedButton8"));
        new TEdit(this, QStringLiteral("DBEdit20"));
        auto* child = new TForm(this);
        child->setObjectName(QStringLiteral("F_Detalhe"));
        // Belongs to the child form: the outer form neither lists it nor finds it by name.
        new TSpeedButton(child, QStringLiteral("B_Grava"));
    }
};

} // namespace

class ComponentsTest : public UiTest {};

TEST_F(ComponentsTest, ListsComponentsInCreationOrderWithTheirClassNames) {
    auto* form = TForm::Create<DerivedForm>();
    QStringList listed;
    // Each entry reads name:class, for example B_Novo:TSpeedButton. The first four expected
    // entries are not created in this document's constructors directly; CreateToolbarFrame makes
    // them.
    for (QObject* component : form->Components())
        listed << component->objectName() + QLatin1Char(':') + ClassName(component);
    EXPECT_EQ(listed,
              (QStringList{
                  "Panel_ToolBar:TPanel", "Panel_TopToolBar:TPanel", "ToolBar1:TToolBar",
                  "Bevel_Panel:TBevel", "Template_Separator1:TToolButton", "B_Novo:TSpeedButton",
                  "B_Sair:TSpeedButton", "PopupMenu1:TPopupMenu", "Novo1:TMenuItem",
                  "N1:TMenuItem", // separators are menu items too
                  "Sair1:TMenuItem", "siLang_F_Sample:TTranslation",
                  "SpeedButton8:TSearchButton", // created last, though inside ToolBar1
                  "DBEdit20:TEdit",
                  "F_Detalhe:TForm", // an owned form, without its own components
              }));
    // The caption "-" is what turned this item into a separating line.
    EXPECT_TRUE(qobject_cast<TMenuItem*>(form->FindComponent(QStringLiteral("N1")))->IsLine());
    // The lookup ignores case, so both spellings give the same object.
    EXPECT_EQ(form->FindComponent(QStringLiteral("b_novo")),
              form->FindComponent(QStringLiteral("B_Novo")));
    EXPECT_EQ(form->FindComponent(QStringLiteral("B_Grava")), nullptr);
}

#include "ComponentsTest.moc"
