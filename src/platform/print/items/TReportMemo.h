#pragma once

#include "platform/db/TDataSet.h"
#include "platform/print/items/TReportItem.h"

#include <QPointer>

// Text of several lines: a field's whole text, or lines of its own when no field is set.
// A stretching memo grows downwards to hold every line, and its band grows with it; the
// detail band then breaks across pages between lines.
class TReportMemo : public TReportItem {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)

public:
    explicit TReportMemo(TReportBand* band) : TReportItem(band) {}

    TDataSet* DataSet() const; // the report's unless one is set here
    void SetDataSet(TDataSet* dataSet) { dataSet_ = dataSet; }
    const QString& DataField() const { return dataField_; }
    void SetDataField(const QString& name) { dataField_ = name; }
    const QString& Lines() const { return lines_; }
    void SetLines(const QString& text) { lines_ = text; }

    bool Stretch() const { return stretch_; }
    void SetStretch(bool on) { stretch_ = on; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on) { wordWrap_ = on; }

    double Produce(const TPrintContext& context, std::vector<TDisplayItem>& out) const override;

private:
    QPointer<TDataSet> dataSet_;
    QString dataField_;
    QString lines_;
    bool stretch_ = false;
    bool wordWrap_ = true;
};
