/*
 * Places one line of text from PrintText in a frame, adding the fill first and then the text.
 */
#include "TReportText.h"

#include "platform/print/TTextMetrics.h"

TReportText::TReportText(TReportBand* band) : TReportItem(band) {}

double TReportText::Produce(const TPrintContext& context, std::vector<TDisplayItem>& out) const {
    const QString text = PrintText(context);
    const QFont font = Font();
    double width = ToMm(Width());
    double shift = 0;
    if (autoSize_) {
        const double textWidth = text.isEmpty() ? 0 : context.metrics->WidthMm(font, text);
        // With width 50 and text 30, right alignment shifts by 20 and centring by 10. Text wider
        // than the frame gives a negative shift, so it grows leftwards.
        if (Alignment() == TAlignment::taRightJustify) shift = width - textWidth;
        if (Alignment() == TAlignment::taCenter) shift = (width - textWidth) / 2;
        width = textWidth;
    }
    QRectF frame = FrameMm(context, width);
    if (!AlignToBand()) frame.translate(shift, 0);

    AddFill(context, frame, out);
    if (text.isEmpty()) return 0;
    TDisplayItem item;
    item.kind = TDisplayItem::Text;
    item.rect = frame;
    item.text = text;
    item.font = font;
    item.alignment = QtAlignment();
    // An auto-sized frame already has the measured width, so it needs no clipping.
    item.clip = !autoSize_;
    item.color = FontColor();
    item.name = objectName();
    out.push_back(std::move(item));
    return 0;
}
