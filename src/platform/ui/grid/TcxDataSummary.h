#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class TcxGridDBColumn;
class TcxGridTableView;

enum class TcxSummaryKind { skNone, skSum, skMin, skMax, skCount, skAverage };

// A footer summary under a column: the kind of value and its display format (see
// FormatFloat: "Total:,0" shows a count of 1234 as "Total:1,234"). Without a format the
// footer shows the localizer's text for the kind before the value.
struct TcxGridDBTableSummaryItem {
    TcxGridDBColumn* Column = nullptr;
    TcxSummaryKind Kind = TcxSummaryKind::skNone;
    QString Format;
    // The field summed; the column's own when empty.
    QString FieldName;
};

// The footer summaries of a view. Values cover every row of the dataset (all rows are
// fetched for them) and are worked out again after the rows change.
class TcxDataSummary {
public:
    explicit TcxDataSummary(TcxGridTableView* view) : view_(view) {}

    TcxGridDBTableSummaryItem* AddFooterItem(TcxGridDBColumn* column, TcxSummaryKind kind,
                                             const QString& format = {});
    int FooterCount() const { return int(items_.size()); }
    TcxGridDBTableSummaryItem* FooterItem(int index) const;
    void ClearFooter();

    QVariant FooterSummaryValues(int index);
    QString FooterSummaryTexts(int index);
    // The text of the first item under a column; empty when it has none. Without
    // `calculate` the values worked out last serve (for painting).
    QString FooterTextOf(const TcxGridDBColumn* column, bool calculate = true);

    // The rows changed: values are worked out again when next asked for.
    void Invalidate() { stale_ = true; }
    bool Stale() const { return stale_; }
    void Recalculate();

private:
    QString TextOf(int index) const;

    TcxGridTableView* view_;
    std::vector<std::unique_ptr<TcxGridDBTableSummaryItem>> items_;
    QList<QVariant> values_;
    bool stale_ = true;
    bool calculating_ = false;
};
