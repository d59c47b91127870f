/*
 * Holds what printed items share: the way up to band and report, the font fallback, the frame in
 * millimetres and the background fill. A derived Produce builds on FrameMm and AddFill, which take
 * the band's width and colour from the context.
 */
#include "TReportItem.h"

#include "platform/print/TReport.h"
#include "platform/print/TReportBand.h"

TReportItem::TReportItem(TReportBand* band) : QObject(band) {}

TReportBand* TReportItem::Band() const {
    return qobject_cast<TReportBand*>(parent());
}

TReport* TReportItem::Report() const {
    TReportBand* band = Band();
    return band ? band->Report() : nullptr;
}

void TReportItem::SetBounds(double left, double top, double width, double height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

QFont TReportItem::Font() const {
    if (font_) return *font_;
    const TReport* report = Report();
    return report ? report->Font() : QFont();
}

double TReportItem::ToMm(double value) const {
    const TReport* report = Report();
    // Without a report there is no unit to convert from, so the value passes unchanged.
    return report ? report->ToMm(value) : value;
}

QRectF TReportItem::FrameMm(const TPrintContext& context, double widthMm) const {
    double x = ToMm(left_);
    // On a band 190 mm wide, a 50 mm frame starts at 0, 140 or 70 mm for left, right or centre;
    // left_ is ignored.
    if (alignToBand_) {
        switch (alignment_) {
        case TAlignment::taLeftJustify:
            x = 0;
            break;
        case TAlignment::taRightJustify:
            x = context.bandWidthMm - widthMm;
            break;
        case TAlignment::taCenter:
            x = (context.bandWidthMm - widthMm) / 2;
            break;
        }
    }
    return QRectF(x, ToMm(top_), widthMm, ToMm(height_));
}

Qt::Alignment TReportItem::QtAlignment() const {
    return ToQtAlignment(alignment_);
}

void TReportItem::AddFill(const TPrintContext& context, const QRectF& rect,
                          std::vector<TDisplayItem>& out) const {
    // A fill in the band's own colour would add an item without changing the look.
    if (transparent_ || color_.alpha() == 0 || color_ == context.bandColor) return;
    TDisplayItem fill;
    fill.kind = TDisplayItem::Rect;
    fill.rect = rect;
    fill.color = color_;
    fill.name = objectName();
    out.push_back(std::move(fill));
}
