/*
 * Builds the bare window in its constructor: the form's own properties first, then the toolbar
 * frame, whose parts are kept in the public pointers. A derived constructor can therefore add
 * controls to ToolBar1 at once, and may set the border or the text colour again.
 */
#include "TF_Global_Form5.h"

#include "platform/ui/controls/TBevel.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TToolBar.h"
#include "platform/ui/forms/ToolbarFrame.h"

TF_Global_Form5::TF_Global_Form5(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    SetCaption(QStringLiteral("<Inserir um Título>"));
    SetBorderStyle(TBorderStyle::bsSingle);
    SetClientSize(398, 210);
    SetPosition(TPosition::poScreenCenter);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    const TToolbarFrame frame = CreateToolbarFrame(this);
    Panel_ToolBar = frame.Panel;
    Panel_TopToolBar = frame.TopStrip;
    ToolBar1 = frame.ToolBar;
    ToolBar1->SetButtonWidth(70);
    Bevel_Panel = frame.Bevel;
    // Its parent is ToolBar1, so the frame must exist before this line.
    Panel_Separator_1 = new TPanel(ToolBar1, QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, 26);
    Panel_Separator_1->SetColor(Qt::white);
}

TF_Global_Form5::~TF_Global_Form5() = default;
