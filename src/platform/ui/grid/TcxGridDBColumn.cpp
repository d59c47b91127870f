/*
 * Holds a column's settings and passes changes on to its view through TcxGridTableViewPrivate, as
 * new titles, new geometry, a new sort mark or a rebuilt order. The column joins the view's list
 * when constructed and leaves it when destroyed. Its index and field are looked up through the
 * view at each call.
 */
#include "TcxGridDBColumn.h"

#include "platform/db/TField.h"
#include "platform/ui/grid/TcxGridTableView_p.h"

TcxGridDBColumn::TcxGridDBColumn(TcxGridTableView* view, const QString& name)
    : QObject(view), view_(view) {
    setObjectName(name);
    TcxGridTableViewPrivate::AddColumn(view_, this);
}

TcxGridDBColumn::~TcxGridDBColumn() {
    // The view clears view_ before it deletes its columns, so they do not call back into it then.
    if (view_) TcxGridTableViewPrivate::RemoveColumn(view_, this);
}

int TcxGridDBColumn::Index() const {
    return TcxGridTableViewPrivate::IndexOfColumn(view_, this);
}

QString TcxGridDBColumn::Caption() const {
    // The flag tells a caption set to empty text from one never set, which falls back to the
    // field's label.
    if (captionSet_) return caption_;
    const TField* field = Field();
    return field ? field->DisplayLabel() : QString();
}

void TcxGridDBColumn::SetCaption(const QString& caption) {
    caption_ = caption;
    captionSet_ = true;
    Changed(false);
}

void TcxGridDBColumn::SetWidth(int width) {
    width_ = qMax(width, minWidth_);
    TcxGridTableViewPrivate::ColumnGeometryChanged(view_);
}

int TcxGridDBColumn::ActualWidth() const {
    return TcxGridTableViewPrivate::ActualWidth(view_, this);
}

void TcxGridDBColumn::SetVisible(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    TcxGridTableViewPrivate::ColumnGeometryChanged(view_);
}

void TcxGridDBColumn::SetMinWidth(int width) {
    minWidth_ = qMax(0, width);
    // Raising the minimum widens the column; lowering it again does not bring the old width back.
    if (width_ < minWidth_) width_ = minWidth_;
    TcxGridTableViewPrivate::ColumnGeometryChanged(view_);
}

void TcxGridDBColumn::SetHeaderAlignmentHorz(TAlignment alignment) {
    headerAlignment_ = alignment;
    Changed(false);
}

TAlignment TcxGridDBColumn::Alignment() const {
    if (alignmentSet_) return alignment_;
    const TField* field = Field();
    return field && field->IsNumeric() ? TAlignment::taRightJustify : TAlignment::taLeftJustify;
}

void TcxGridDBColumn::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    alignmentSet_ = true;
    Changed(false);
}

void TcxGridDBColumn::SetFieldName(const QString& name) {
    if (fieldName_ == name) return;
    fieldName_ = name;
    Changed(true);
}

TField* TcxGridDBColumn::Field() const {
    return TcxGridTableViewPrivate::ColumnField(view_, this);
}

void TcxGridDBColumn::SetSortOrder(TcxDataSortOrder order) {
    // Other columns keep their order; the header marks the first sorted one in display order.
    sortOrder_ = order;
    TcxGridTableViewPrivate::SortChanged(view_);
}

void TcxGridDBColumn::SetPropertiesKind(TcxEditKind kind) {
    kind_ = kind;
    Changed(false);
}

void TcxGridDBColumn::Changed(bool layout) {
    TcxGridTableViewPrivate::ColumnChanged(view_, layout);
}
