#pragma once

#include "platform/db/TDataSource.h"

#include <QString>
#include <QVariant>
#include <functional>

class TField;

// The data link of a control that shows one field of the current row (edit, text, check
// box, combo box). It finds the field by name whenever the dataset opens or changes its
// layout, and tells the control when to show the field again, when editing starts or
// ends, and when to write a pending edit (before a post, or when the control is left).
class TFieldDataLink : public TDataLink {
public:
    TFieldDataLink() = default;

    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    // The bound field; null while the dataset is closed or has no field of that name.
    TField* Field() const { return field_; }

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    // Whether the control may change the field now.
    bool CanModify() const;
    // Puts the dataset in edit mode through the data source (when it allows it); true when
    // the field can be written now.
    bool Edit();
    // The control's text differs from the field: the link asks it to write before a post.
    void Modified() { modified_ = true; }
    bool IsModified() const { return modified_; }
    // Drops the pending edit and shows the field again.
    void Reset();
    // Writes the pending edit now (the control's OnUpdateData); a failure passes on and the
    // edit stays pending.
    void UpdateRecord();
    bool EditingNow() const { return editing_; }

    // What the control does. Each may be empty.
    std::function<void()> OnDataChange;    // show the field's current value
    std::function<void()> OnEditingChange; // editing started or ended
    std::function<void()> OnUpdateData;    // write the pending edit into the field
    std::function<void()> OnActiveChange;  // the dataset opened or closed

    // Text of a value as the field shows it (dates in the short date format).
    static QString DisplayText(const TField* field, const QVariant& value);

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void DataSetChanged() override;
    void RecordChanged(TField* field) override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void UpdateData() override;

private:
    void UpdateField();
    void SetEditing(bool on);
    void DataChange();

    QString fieldName_;
    TField* field_ = nullptr;
    bool readOnly_ = false;
    bool modified_ = false;
    bool editing_ = false;
};
