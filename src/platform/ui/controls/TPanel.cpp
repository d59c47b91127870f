/*
 * Draws a panel in two layers. Qt fills the background from the palette's Window colour, as
 * automatic filling is switched on, and paintEvent then adds the bevel and the caption.
 */
#include "TPanel.h"

#include <QPainter>

TPanel::TPanel(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAutoFillBackground(true);
}

void TPanel::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TPanel::SetColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void TPanel::SetBevelOuter(TBevel bevel) {
    bevelOuter_ = bevel;
    // Keeps a layout inside the panel one pixel away from the edges, so that its children do not
    // cover the bevel.
    setContentsMargins(bevel == TBevel::bvNone ? QMargins() : QMargins(1, 1, 1, 1));
    update();
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (bevelOuter_ != TBevel::bvNone) {
        const bool raised = bevelOuter_ == TBevel::bvRaised;
        p.setPen(raised ? Qt::white : QColor(128, 128, 128));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        // Drawn second, so the bottom-left and top-right corners take this colour.
        p.setPen(raised ? QColor(128, 128, 128) : Qt::white);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    if (!caption_.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        // With this flag "&" is not shown but underlines the next letter; it does not make a
        // working accelerator here.
        p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, caption_);
    }
}
