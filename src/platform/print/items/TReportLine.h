#pragma once

#include "platform/print/items/TReportItem.h"

// A horizontal line across the item's frame, halfway down it.
class TReportLine : public TReportItem {
    Q_OBJECT

public:
    explicit TReportLine(TReportBand* band) : TReportItem(band) {}

    double PenWidthMm() const { return penWidthMm_; }
    void SetPenWidthMm(double width) { penWidthMm_ = width; }
    QColor PenColor() const { return penColor_; }
    void SetPenColor(const QColor& color) { penColor_ = color; }

    double Produce(const TPrintContext& context, std::vector<TDisplayItem>& out) const override;

private:
    double penWidthMm_ = 25.4 / 96; // one screen dot
    QColor penColor_ = Qt::black;
};
