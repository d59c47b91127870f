/*
 * Draws with the canvas's current colours and font, and looks up a record's values and texts in
 * its view by row index.
 */
#include "TcxCustomDraw.h"

#include "platform/ui/grid/TcxGridTableView.h"

#include <QPainter>

void TcxCanvas::FillRect(const QRect& rect) {
    painter_->fillRect(rect, BrushColor);
}

void TcxCanvas::TextOut(const QRect& rect, const QString& text, Qt::Alignment alignment) {
    // Font and pen are put back afterwards for the caller's drawing.
    painter_->save();
    painter_->setFont(Font);
    painter_->setPen(FontColor);
    painter_->drawText(rect, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), text);
    painter_->restore();
}

QVariant TcxGridRecord::Values(int columnIndex) const {
    return view_->RowValue(index_, columnIndex);
}

QString TcxGridRecord::DisplayTexts(int columnIndex) const {
    return view_->RowText(index_, columnIndex);
}
