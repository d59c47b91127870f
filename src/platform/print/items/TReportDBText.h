#pragma once

#include "platform/base/ValueTexts.h"
#include "platform/db/TDataSet.h"
#include "platform/print/items/TReportText.h"

#include <QPointer>

class TField;

// The display text of a field of the current row, or the word given for it.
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
    const TValueTexts& ValueTexts() const { return valueTexts_; }
    void SetValueTexts(const TValueTexts& texts) { valueTexts_ = texts; }

    // Empty when the dataset is closed or has no such field.
    QString PrintText(const TPrintContext& context) const override;

    // The bound field of the current row; null when there is none.
    static TField* BoundField(TDataSet* dataSet, const QString& name);

private:
    QPointer<TDataSet> dataSet_;
    QString dataField_;
    TValueTexts valueTexts_;
};
