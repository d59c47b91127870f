#pragma once

#include "platform/db/TDataSet.h"
#include "platform/print/items/TReportText.h"

#include <QPointer>

class TField;

// The display text of a field of the current row.
class TReportDBText : public TReportText {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)

public:
    explicit TReportDBText(TReportBand* band) : TReportText(band) {}

    // The report's dataset unless one is set here.
    TDataSet* DataSet() const;
    void SetDataSet(TDataSet* dataSet) { dataSet_ = dataSet; }
    const QString& DataField() const { return dataField_; }
    void SetDataField(const QString& name) { dataField_ = name; }

    // Empty when the dataset is closed or has no such field.
    QString PrintText(const TPrintContext& context) const override;

    // The bound field of the current row; null when there is none.
    static TField* BoundField(TDataSet* dataSet, const QString& name);

private:
    QPointer<TDataSet> dataSet_;
    QString dataField_;
};
