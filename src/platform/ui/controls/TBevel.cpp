/*
 * Paints an etched line or frame in grey and white, where the order of the two colours makes it
 * look sunken or raised. The setters only store a value and request a repaint; the paint handler
 * works out the geometry from the current shape and size. Mouse events pass through to what lies
 * beneath.
 */
#include "TBevel.h"

#include <QPainter>

TBevel::TBevel(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::SetShape(TShape shape) {
    shape_ = shape;
    update();
}

void TBevel::SetStyle(TStyle style) {
    style_ = style;
    update();
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor shadow(128, 128, 128);
    const QColor light(255, 255, 255);
    const QColor first = style_ == TStyle::bsLowered ? shadow : light;
    const QColor second = style_ == TStyle::bsLowered ? light : shadow;
    const int w = width();
    const int h = height();
    auto hline = [&](int y) {
        p.setPen(first);
        p.drawLine(0, y, w - 1, y);
        p.setPen(second);
        p.drawLine(0, y + 1, w - 1, y + 1);
    };
    auto vline = [&](int x) {
        p.setPen(first);
        p.drawLine(x, 0, x, h - 1);
        p.setPen(second);
        p.drawLine(x + 1, 0, x + 1, h - 1);
    };
    switch (shape_) {
    case TShape::bsBox:
        p.setPen(first);
        p.drawLine(0, 0, w - 1, 0);
        p.drawLine(0, 0, 0, h - 1);
        p.setPen(second);
        p.drawLine(0, h - 1, w - 1, h - 1);
        p.drawLine(w - 1, 0, w - 1, h - 1);
        break;
    case TShape::bsFrame:
        p.setPen(first);
        // A one-pixel pen makes drawRect cover one pixel more than the given size: at w = 10 this
        // spans columns 0 to 8, and the second rectangle 1 to 9.
        p.drawRect(0, 0, w - 2, h - 2);
        p.setPen(second);
        p.drawRect(1, 1, w - 2, h - 2);
        break;
    case TShape::bsTopLine:
        hline(0);
        break;
    case TShape::bsBottomLine:
        // The line is two pixels thick, so at height 20 it fills rows 18 and 19.
        hline(h - 2);
        break;
    case TShape::bsLeftLine:
        vline(0);
        break;
    case TShape::bsRightLine:
        vline(w - 2);
        break;
    case TShape::bsSpacer:
        break;
    }
}
