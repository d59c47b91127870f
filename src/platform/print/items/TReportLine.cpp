/*
 * Emits one display line at mid-height of the item's frame, and returns 0 because it needs no
 * height beyond that frame.
 */
#include "TReportLine.h"

double TReportLine::Produce(const TPrintContext& context, std::vector<TDisplayItem>& out) const {
    const QRectF frame = FrameMm(context, ToMm(Width()));
    const double y = frame.top() + frame.height() / 2;
    TDisplayItem line;
    line.kind = TDisplayItem::Line;
    line.rect = QRectF(QPointF(frame.left(), y), QPointF(frame.right(), y));
    line.color = penColor_;
    line.penWidth = penWidthMm_;
    line.name = objectName();
    out.push_back(std::move(line));
    return 0;
}
