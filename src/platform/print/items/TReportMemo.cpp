/*
 * Splits a field's text or the memo's own lines into printed rows, one display item per row. The
 * return value is the extra height needed.
 */
#include "TReportMemo.h"

#include "platform/db/TDataSet.h"
#include "platform/print/TReport.h"
#include "platform/print/TTextMetrics.h"
#include "platform/print/items/TReportDBText.h"

#include <cmath>

TDataSet* TReportMemo::DataSet() const {
    if (dataSet_) return dataSet_;
    const TReport* report = Report();
    return report ? report->DataSet() : nullptr;
}

double TReportMemo::Produce(const TPrintContext& context, std::vector<TDisplayItem>& out) const {
    QString text = lines_;
    // A set field name wins over lines_: if the field isn't found, the memo prints empty text.
    if (!dataField_.isEmpty()) {
        const TField* field = TReportDBText::BoundField(DataSet(), dataField_);
        text = field ? field->AsString() : QString();
    }
    const QFont font = Font();
    const QRectF frame = FrameMm(context, ToMm(Width()));
    const double lineHeight = context.metrics->LineHeightMm(font);
    QStringList lines;
    if (wordWrap_) {
        lines = context.metrics->Wrap(font, text, frame.width());
    } else if (!text.isEmpty()) {
        // Without wrapping only the line feeds break lines.
        lines = context.metrics->Wrap(font, text, 1e9);
    }

    int shown = int(lines.size());
    // Only whole lines count: a 10 mm frame holds two 4 mm lines. The 1e-9 keeps rounding error
    // from dropping a third line that exactly fills 12 mm.
    if (!stretch_) shown = std::min(shown, int(std::floor(frame.height() / lineHeight + 1e-9)));

    AddFill(context, frame, out);
    for (int i = 0; i < shown; ++i) {
        const QRectF lineRect(frame.left(), frame.top() + i * lineHeight, frame.width(),
                              lineHeight);
        // One fill per line below the frame, so that a band broken between lines keeps it.
        if (lineRect.bottom() > frame.bottom()) AddFill(context, lineRect, out);
        // A blank line still takes up its row, since the position comes from i.
        if (lines[i].isEmpty()) continue;
        TDisplayItem item;
        item.kind = TDisplayItem::Text;
        item.rect = lineRect;
        item.text = lines[i];
        item.font = font;
        item.alignment = QtAlignment();
        item.clip = true;
        item.color = FontColor();
        item.name = objectName();
        out.push_back(std::move(item));
    }
    // Five 4 mm lines in a 12 mm frame return 8; text that fits returns 0.
    return stretch_ ? std::max(0.0, shown * lineHeight - frame.height()) : 0.0;
}
