/*
 * Keeps a control's field pointer, editing flag and pending-edit flag in step with the dataset.
 * Opening, closing and layout changes look the field up again, while row and value changes go to
 * DataChange, which drops the pending flag before the control shows the field. UpdateData is the
 * way back and calls the control only if an edit is pending.
 */
#include "TFieldDataLink.h"

#include "platform/base/Variants.h"
#include "platform/db/TField.h"

void TFieldDataLink::SetFieldName(const QString& name) {
    if (fieldName_ == name) return;
    fieldName_ = name;
    UpdateField();
}

void TFieldDataLink::SetReadOnly(bool on) {
    if (readOnly_ == on) return;
    readOnly_ = on;
    EditingChanged();
}

bool TFieldDataLink::CanModify() const {
    return !readOnly_ && field_ && Active();
}

bool TFieldDataLink::Edit() {
    if (CanModify() && DataSource()) DataSource()->Edit();
    // Reports the state kept by EditingChanged, so a read-only link or a refused edit gives false.
    return editing_;
}

void TFieldDataLink::Reset() {
    DataChange();
}

void TFieldDataLink::UpdateRecord() {
    UpdateData();
}

QString TFieldDataLink::DisplayText(const TField* field, const QVariant& value) {
    if (Variants::IsNull(value)) return {};
    if (field && field->DataType() == TFieldType::ftBlob) return QStringLiteral("(BLOB)");
    return Variants::ToString(value);
}

void TFieldDataLink::UpdateField() {
    TDataSet* ds = DataSet();
    field_ = ds && ds->Active() && !fieldName_.isEmpty() ? ds->FindField(fieldName_) : nullptr;
    // Needs field_ set first, because CanModify tests it.
    EditingChanged();
    DataChange();
}

void TFieldDataLink::SetEditing(bool on) {
    if (editing_ == on) return;
    editing_ = on;
    modified_ = false;
    if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::DataChange() {
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

void TFieldDataLink::ActiveChanged() {
    // Closing tells the links before the fields go: forget the field first.
    UpdateField();
    if (OnActiveChange) OnActiveChange();
}

void TFieldDataLink::LayoutChanged() {
    UpdateField();
}

void TFieldDataLink::DataSetChanged() {
    DataChange();
}

void TFieldDataLink::RecordChanged(TField* field) {
    // A null field stands for the whole record; another field's change is ignored.
    if (!field || field == field_) DataChange();
}

void TFieldDataLink::DataSetScrolled(int) {
    DataChange();
}

void TFieldDataLink::EditingChanged() {
    SetEditing(Editing() && CanModify());
}

void TFieldDataLink::UpdateData() {
    if (!modified_) return;
    if (field_ && OnUpdateData) OnUpdateData();
    // Reached only if the write did not throw, so a refused text stays pending.
    modified_ = false;
}
