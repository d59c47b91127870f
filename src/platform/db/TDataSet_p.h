#pragma once

// Not part of the data layer's interface: the dataset's plumbing for its fields and data
// sources. Only those two classes may pass through here, so user code cannot write a field
// behind the dataset's back or fire its events.

#include "TDataSet.h"

class TDataSetAccess {
    friend class TField;
    friend class TDataSource;

    static QVariant FieldValue(const TDataSet& dataSet, int index) {
        return dataSet.GetFieldValue(index);
    }
    static QVariant OldFieldValue(const TDataSet& dataSet, int index) {
        return dataSet.GetOldFieldValue(index);
    }
    static void SetFieldValue(TDataSet& dataSet, int index, const QVariant& value) {
        dataSet.SetFieldValue(index, value);
    }
    static bool StoredCell(const TDataSet& dataSet, int position, int index, TCell& cell) {
        return dataSet.StoredCell(position, index, cell);
    }
    static bool FieldModified(const TDataSet& dataSet, int index) {
        return dataSet.IsFieldModified(index);
    }
    static void Attach(TDataSet& dataSet, TDataSource* source) { dataSet.AttachDataSource(source); }
    static void Detach(TDataSet& dataSet, TDataSource* source) { dataSet.DetachDataSource(source); }
};
