/*
 * Holds the settings of one grid column and passes their changes on to the grid. Changes to field,
 * title, alignment or words go through Changed, while width and visibility go straight to the
 * header by ApplyColumnGeometry.
 */
#include "TColumn.h"

#include "platform/db/TField.h"
#include "platform/ui/grid/TDBGrid.h"

QString TColumn::TTitle::Caption() const {
    if (HasCaption()) return caption_;
    if (const TField* field = column_->Field()) return field->DisplayLabel();
    return column_->FieldName();
}

void TColumn::TTitle::SetCaption(const QString& caption) {
    // A null string means that no caption was given, so null is stored as an empty one: the title
    // is then blank instead of falling back to the field's label.
    caption_ = caption.isNull() ? QStringLiteral("") : caption;
    column_->Changed(false);
}

void TColumn::TTitle::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    column_->Changed(false);
}

TColumn::TColumn(TDBGrid* grid, int index) : grid_(grid), index_(index) {}

void TColumn::SetFieldName(const QString& name) {
    if (fieldName_ == name) return;
    fieldName_ = name;
    Changed(true);
}

TField* TColumn::Field() const {
    return grid_->ColumnField(index_);
}

void TColumn::SetWidth(int width) {
    if (width < 0) return;
    // The width is stored even while the column is hidden and takes effect when it is shown again.
    width_ = width;
    grid_->ApplyColumnGeometry(this);
}

void TColumn::SetVisible(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    grid_->ApplyColumnGeometry(this);
}

TAlignment TColumn::Alignment() const {
    if (alignmentSet_) return alignment_;
    const TField* field = Field();
    // A number shown by words reads as text.
    return field && field->IsNumeric() && valueTexts_.IsEmpty() ? TAlignment::taRightJustify
                                                                : TAlignment::taLeftJustify;
}

void TColumn::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    alignmentSet_ = true;
    Changed(false);
}

void TColumn::SetValueTexts(const TValueTexts& texts) {
    valueTexts_ = texts;
    Changed(false);
}

void TColumn::Changed(bool layout) {
    grid_->ColumnChanged(layout);
}
