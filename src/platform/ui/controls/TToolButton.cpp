/*
 * Takes up room in a tool bar at the bar's height and paints only in the divider style.
 */
#include "TToolButton.h"

#include "platform/ui/controls/TToolBar.h"

#include <QPainter>

TToolButton::TToolButton(QWidget* parent, const QString& name, TStyle style, int width)
    : QWidget(parent), style_(style) {
    setObjectName(name);
    const int height = parent ? parent->height() : 26;
    resize(width, height);
    if (auto* bar = qobject_cast<TToolBar*>(parent)) bar->Arrange();
}

void TToolButton::paintEvent(QPaintEvent*) {
    if (style_ != TStyle::tbsDivider) return;
    QPainter p(this);
    // For width 8 the grey line is at 3 and the white one at 4, both stopping 2 pixels short of
    // top and bottom.
    const int x = width() / 2 - 1;
    p.setPen(QColor(128, 128, 128));
    p.drawLine(x, 2, x, height() - 3);
    p.setPen(Qt::white);
    p.drawLine(x + 1, 2, x + 1, height() - 3);
}
