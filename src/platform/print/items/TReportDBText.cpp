/*
 * Prints a field of the current row, passing its display text through valueTexts_; without a field
 * to read, it prints an empty string.
 */
#include "TReportDBText.h"

#include "platform/db/TDataSet.h"
#include "platform/print/TReport.h"

TDataSet* TReportDBText::DataSet() const {
    // The QPointer turns null when its dataset is destroyed, and the report's takes over.
    if (dataSet_) return dataSet_;
    const TReport* report = Report();
    return report ? report->DataSet() : nullptr;
}

TField* TReportDBText::BoundField(TDataSet* dataSet, const QString& name) {
    if (!dataSet || !dataSet->Active() || name.isEmpty() || dataSet->IsEmpty()) return nullptr;
    return dataSet->FindField(name);
}

QString TReportDBText::PrintText(const TPrintContext&) const {
    const TField* field = BoundField(DataSet(), dataField_);
    return field ? valueTexts_.Shown(field->DisplayText()) : QString();
}
