/*
 * Paints a fixed-size row header that marks one row: paintSection asks current_ for the row and
 * its mark whenever a section is drawn and keeps no copy, so the owner must have the header
 * repainted when either changes.
 */
#include "TGridIndicator.h"

#include <QPainter>
#include <QPainterPath>

TGridIndicator::TGridIndicator(QWidget* parent, TCurrent current)
    : QHeaderView(Qt::Vertical, parent), current_(std::move(current)) {
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize TGridIndicator::sizeHint() const {
    return {12, defaultSectionSize()};
}

void TGridIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const auto [row, mark] = current_();
    if (row == logicalIndex && mark != TMark::None) {
        painter->setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect).center();
        painter->setPen(QPen(Qt::black, 1.2));
        painter->setBrush(Qt::black);
        switch (mark) {
        case TMark::Browse:
            // A triangle pointing right, its tip 3 pixels right of the section's centre and its
            // base 2 pixels to the left, 8 pixels high.
            painter->drawPolygon(
                QPolygonF({c + QPointF(3, 0), c + QPointF(-2, -4), c + QPointF(-2, 4)}));
            break;
        case TMark::Edit:
            painter->drawLine(c + QPointF(0, -4), c + QPointF(0, 4));
            painter->drawLine(c + QPointF(-2, -4), c + QPointF(2, -4));
            painter->drawLine(c + QPointF(-2, 4), c + QPointF(2, 4));
            break;
        case TMark::Insert:
            for (int i = 0; i < 3; ++i) {
                QTransform t;
                // Turns of 0, 60 and 120 degrees, with each stroke passing through the centre,
                // make a star of six points.
                t.rotate(60 * i);
                painter->drawLine(c + t.map(QPointF(0, -3.5)), c + t.map(QPointF(0, 3.5)));
            }
            break;
        case TMark::None:
            break;
        }
    }
    painter->restore();
}
