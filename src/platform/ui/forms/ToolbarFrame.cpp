/*
 * Builds the tool bar frame as a TPanel in the parent, with strip, tool bar and bevel as the
 * panel's children. The returned struct just holds pointers to them, so copying it creates no new
 * components.
 */
#include "ToolbarFrame.h"

#include "platform/ui/controls/TBevel.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TToolBar.h"

TToolbarFrame CreateToolbarFrame(QWidget* parent, const char* toolBarName) {
    TToolbarFrame frame;
    frame.Panel = new TPanel(parent, QStringLiteral("Panel_ToolBar"));
    // 37 is one less than 5 + 30 + 3, so the bevel, aligned to the bottom, covers the last pixel
    // row of the tool bar.
    frame.Panel->resize(parent->width(), 37);
    frame.Panel->SetColor(Qt::white);
    frame.Panel->SetAlign(TAlign::alTop);

    frame.TopStrip = new TPanel(frame.Panel, QStringLiteral("Panel_TopToolBar"));
    frame.TopStrip->resize(frame.Panel->width(), 5);
    frame.TopStrip->SetColor(Qt::white);
    frame.TopStrip->SetAlign(TAlign::alTop);

    frame.ToolBar = new TToolBar(frame.Panel, QString::fromLatin1(toolBarName));
    frame.ToolBar->resize(frame.Panel->width(), 30);
    frame.ToolBar->SetButtonHeight(26);
    frame.ToolBar->SetAlign(TAlign::alTop);

    frame.Bevel = new TBevel(frame.Panel, QStringLiteral("Bevel_Panel"));
    frame.Bevel->resize(frame.Panel->width(), 3);
    frame.Bevel->SetShape(TBevel::TShape::bsBottomLine);
    frame.Bevel->SetAlign(TAlign::alBottom);
    // The line stays visible over the tool bar it overlaps by a pixel.
    frame.Bevel->raise();
    return frame;
}
