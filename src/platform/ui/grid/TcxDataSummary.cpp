/*
 * Computes the footer summaries of a grid view and turns them into text. items_ and values_ run in
 * parallel: Recalculate appends one value, possibly null, for each item in order, and TextOf reads
 * it by the same index. Values are computed on demand: stale_ marks them out of date, the two
 * FooterSummary getters then recalculate, and FooterTextOf does so only when asked. Prefix picks
 * the localised label for items without a Format of their own.
 */
#include "TcxDataSummary.h"

#include "platform/base/Variants.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/dialogs/TcxLocalizer.h"
#include "platform/ui/grid/FormatFloat.h"
#include "platform/ui/grid/TcxGridDBColumn.h"
#include "platform/ui/grid/TcxGridTableView_p.h"

namespace {

// Numbers and dates compare by value, other or mixed pairs as text, where "10" comes before "9".
bool Less(const QVariant& a, const QVariant& b) {
    if (Variants::IsNumber(a) && Variants::IsNumber(b)) return a.toDouble() < b.toDouble();
    if (Variants::IsDateTime(a) && Variants::IsDateTime(b))
        return Variants::ToDateTime(a) < Variants::ToDateTime(b);
    return Variants::ToString(a) < Variants::ToString(b);
}

TcxGridText Prefix(TcxSummaryKind kind) {
    switch (kind) {
    case TcxSummaryKind::skSum:
        return TcxGridText::FooterSum;
    case TcxSummaryKind::skMin:
        return TcxGridText::FooterMin;
    case TcxSummaryKind::skMax:
        return TcxGridText::FooterMax;
    case TcxSummaryKind::skAverage:
        return TcxGridText::FooterAverage;
    default:
        return TcxGridText::FooterCount;
    }
}

} // namespace

TcxGridDBTableSummaryItem*
TcxDataSummary::AddFooterItem(TcxGridDBColumn* column, TcxSummaryKind kind, const QString& format) {
    auto item = std::make_unique<TcxGridDBTableSummaryItem>();
    item->Column = column;
    item->Kind = kind;
    item->Format = format;
    items_.push_back(std::move(item));
    // Set before the view is told, so a footer text it asks for now can include the new item.
    stale_ = true;
    TcxGridTableViewPrivate::FooterChanged(view_);
    return items_.back().get();
}

TcxGridDBTableSummaryItem* TcxDataSummary::FooterItem(int index) const {
    return index >= 0 && index < FooterCount() ? items_[size_t(index)].get() : nullptr;
}

void TcxDataSummary::ClearFooter() {
    items_.clear();
    values_.clear();
    TcxGridTableViewPrivate::FooterChanged(view_);
}

void TcxDataSummary::Recalculate() {
    // If fetching leads back here, the inner call returns and the outer run finishes the values.
    if (calculating_) return;
    calculating_ = true;
    values_.clear();
    TDataSet* ds = view_->DataSet();
    // A summary covers the whole result, not only the rows fetched so far; with no items nothing
    // is fetched.
    if (ds && ds->Active() && !items_.empty()) ds->FetchAll();
    const int rows = ds && ds->Active() ? ds->FetchedCount() : 0;
    for (const auto& item : items_) {
        QVariant value;
        const TField* field = nullptr;
        if (ds && ds->Active()) {
            const QString name = !item->FieldName.isEmpty()
                                     ? item->FieldName
                                     : (item->Column ? item->Column->FieldName() : QString());
            field = name.isEmpty() ? nullptr : ds->FindField(name);
        }
        // The count takes in rows with null values, which the other kinds skip: 10, null and 20
        // give count 3, sum 30 and average 15.
        if (item->Kind == TcxSummaryKind::skCount) {
            value = rows;
        } else if (field && item->Kind != TcxSummaryKind::skNone) {
            double sum = 0;
            int count = 0;
            QVariant best;
            for (int r = 0; r < rows; ++r) {
                const QVariant v = ds->RowValue(r, field->Index());
                if (Variants::IsNull(v)) continue;
                ++count;
                if (item->Kind == TcxSummaryKind::skSum || item->Kind == TcxSummaryKind::skAverage)
                    sum += Variants::IsNumber(v) ? v.toDouble() : 0;
                else if (Variants::IsNull(best) ||
                         (item->Kind == TcxSummaryKind::skMin ? Less(v, best) : Less(best, v)))
                    best = v;
            }
            // With no values the sum is 0, while average, minimum and maximum stay null and show
            // no text.
            if (item->Kind == TcxSummaryKind::skSum) value = sum;
            if (item->Kind == TcxSummaryKind::skAverage && count > 0) value = sum / count;
            if (item->Kind == TcxSummaryKind::skMin || item->Kind == TcxSummaryKind::skMax)
                value = best;
        }
        values_.append(value);
    }
    stale_ = false;
    calculating_ = false;
}

QVariant TcxDataSummary::FooterSummaryValues(int index) {
    if (stale_) Recalculate();
    return index >= 0 && index < values_.size() ? values_.at(index) : QVariant();
}

QString TcxDataSummary::FooterSummaryTexts(int index) {
    if (stale_) Recalculate();
    return TextOf(index);
}

QString TcxDataSummary::TextOf(int index) const {
    const TcxGridDBTableSummaryItem* item = FooterItem(index);
    // An item added since the last calculation has no value yet and shows nothing.
    if (!item || index >= values_.size()) return {};
    const QVariant value = values_.at(index);
    if (Variants::IsNull(value)) return {};
    if (!Variants::IsNumber(value)) {
        const QString text = Variants::ToString(value);
        return item->Format.isEmpty() ? TcxLocalizer::Text(Prefix(item->Kind)) + text : text;
    }
    if (!item->Format.isEmpty()) return FormatFloat(item->Format, value.toDouble());
    const QString number = FormatFloat(
        item->Kind == TcxSummaryKind::skCount ? QStringLiteral(",0") : QStringLiteral(",0.##"),
        value.toDouble());
    return TcxLocalizer::Text(Prefix(item->Kind)) + number;
}

QString TcxDataSummary::FooterTextOf(const TcxGridDBColumn* column, bool calculate) {
    // Without calculate the last values are shown, even if stale.
    if (stale_ && calculate) Recalculate();
    // Of several items on one column, the first added is shown.
    for (int i = 0; i < FooterCount(); ++i)
        if (items_[size_t(i)]->Column == column) return TextOf(i);
    return {};
}
