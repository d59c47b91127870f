/*
 * Draws a page's items in their list order, so later ones cover earlier ones, after turning their
 * millimetre frames into device pixels. The font and text colour last set are remembered to spare
 * needless changes, and the painter's state is saved first and restored at the end.
 */
#include "TPagePainter.h"

#include "platform/print/TTextMetrics.h"

#include <QPaintDevice>
#include <QPainter>

void TPagePainter::Paint(QPainter& painter, const TReportPage& page, double pixelsPerMm,
                         QPointF origin) {
    auto map = [&](const QRectF& mm) {
        return QRectF(origin.x() + mm.x() * pixelsPerMm, origin.y() + mm.y() * pixelsPerMm,
                      mm.width() * pixelsPerMm, mm.height() * pixelsPerMm);
    };
    // Fonts are sized in points against the device's resolution; the scale of the page
    // on the device is ours to add.
    const double dpi = painter.device()->logicalDpiY();
    // Cancels the device's own resolution: at 96 dpi and 96 / 25.4 pixels per mm the scale is 1,
    // and at twice the zoom it is 2.
    const double fontScale = 25.4 * pixelsPerMm / dpi;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QFont lastFont;
    bool haveFont = false;
    QColor lastColor;
    for (const TDisplayItem& item : page.items) {
        const QRectF rect = map(item.rect);
        switch (item.kind) {
        case TDisplayItem::Text: {
            if (!haveFont || !(item.font == lastFont)) {
                QFont font = item.font;
                font.setPointSizeF(TTextMetrics::PointSize(item.font) * fontScale);
                painter.setFont(font);
                lastFont = item.font;
                haveFont = true;
            }
            if (item.color != lastColor) {
                painter.setPen(item.color);
                lastColor = item.color;
            }
            const int flags = int(item.alignment) | Qt::AlignTop | Qt::TextSingleLine |
                              (item.clip ? 0 : Qt::TextDontClip);
            painter.drawText(rect, flags, item.text);
            break;
        }
        case TDisplayItem::Line: {
            // A width of 0 gives Qt's cosmetic pen, one pixel wide at any scale. Flat caps keep
            // the line from running past its ends.
            QPen pen(item.color, std::max(item.penWidth * pixelsPerMm, 0.0));
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            // The line's pen replaced the text's, so an invalid colour makes the next text set its
            // own again.
            lastColor = QColor();
            painter.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        }
        case TDisplayItem::Image:
            if (!item.image.isNull()) painter.drawImage(rect, item.image);
            break;
        case TDisplayItem::Rect:
            painter.fillRect(rect, item.color);
            break;
        }
    }
    painter.restore();
}
