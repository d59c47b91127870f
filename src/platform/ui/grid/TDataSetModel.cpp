/*
 * Turns dataset notifications into table model signals, and cell edits into field writes. rows_ is
 * the row count already announced to the view and may lag behind the dataset's FetchedCount;
 * RowsFetched closes the gap with an insert, while Reset starts afresh. fields_ holds the field
 * found for a column, or null, and its size is the column count. Writes go through WriteCell,
 * which lets failures out, or through setData, which holds them back for the event loop. Detach
 * must come before the column provider is gone, since columns_ is a borrowed pointer.
 */
#include "TDataSetModel.h"

#include "platform/db/TField.h"
#include "platform/ui/app/Guard.h"

#include <algorithm>
#include <exception>

namespace {
// The first fetch after the dataset's own first screen; later ones grow with the rows
// already shown, up to a batch that still takes well under a tenth of a second.
constexpr int kMinBatch = 256;
constexpr int kMaxBatch = 65536;
} // namespace

TDataSetModel::TDataSetModel(IGridColumns* columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns) {}

TDataSetModel::~TDataSetModel() = default;

void TDataSetModel::Detach() {
    // Cleared before the source is dropped, so that ActiveChanged and LayoutChanged return at once
    // if dropping it calls them.
    columns_ = nullptr;
    SetDataSource(nullptr);
}

int TDataSetModel::FetchedRows() const {
    const TDataSet* ds = DataSet();
    return ds && ds->Active() ? ds->FetchedCount() : 0;
}

void TDataSetModel::ResolveFields() {
    const TDataSet* ds = DataSet();
    const bool active = ds && ds->Active();
    // Starting from null leaves a column without a field when the dataset is closed, its name is
    // empty or no such field exists.
    fields_.assign(size_t(columns_->GridColumnCount()), nullptr);
    for (size_t c = 0; c < fields_.size(); ++c) {
        const QString name = columns_->GridColumnField(int(c));
        if (active && !name.isEmpty()) fields_[c] = ds->FindField(name);
    }
}

void TDataSetModel::Reset() {
    beginResetModel();
    ResolveFields();
    rows_ = FetchedRows();
    endResetModel();
    // Sent after the reset, so receivers read the new counts; the current row follows because a
    // reset clears the view's current cell.
    emit ContentsChanged();
    emit CurrentRowChanged(CurrentRow());
}

void TDataSetModel::ColumnsChanged() {
    Reset();
}

void TDataSetModel::TitlesChanged() {
    // With no columns the last section would be -1, which is no valid range.
    if (!fields_.empty()) emit headerDataChanged(Qt::Horizontal, 0, int(fields_.size()) - 1);
    if (rows_ > 0 && !fields_.empty())
        emit dataChanged(index(0, 0), index(rows_ - 1, int(fields_.size()) - 1),
                         {Qt::TextAlignmentRole});
}

TField* TDataSetModel::ColumnField(int column) const {
    return column >= 0 && size_t(column) < fields_.size() ? fields_[size_t(column)] : nullptr;
}

int TDataSetModel::CurrentRow() const {
    const TDataSet* ds = DataSet();
    // The position can run ahead of the announced rows: position 300 with 256 rows gives 255 until
    // RowsFetched raises rows_.
    return ds && ds->Active() && rows_ > 0 ? std::min(ds->CurrentPosition(), rows_ - 1) : -1;
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fields_.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const TField* field = ColumnField(index.column());
        if (!field) return QString();
        const QString text = field->DisplayTextAt(index.row());
        // An edit starts from the value, not from a word shown for it.
        return role == Qt::DisplayRole ? columns_->GridColumnText(index.column(), text) : text;
    }
    case ValueRole: {
        const TField* field = ColumnField(index.column());
        return field ? DataSet()->RowValue(index.row(), field->Index()) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columns_->GridColumnAlignment(index.column()) |
                                   Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) return {};
    if (section < 0 || section >= columns_->GridColumnCount()) return {};
    if (role == Qt::DisplayRole) return columns_->GridColumnTitle(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columns_->GridTitleAlignment(section) | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (ColumnField(index.column()) && columns_->GridColumnEditable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

void TDataSetModel::WriteCell(const QModelIndex& index, const QString& text) {
    TField* field = ColumnField(index.column());
    TDataSet* ds = DataSet();
    if (!field || !ds || !DataSource()) return;
    // The move comes first, since the edit applies to the dataset's current row: row 7 from
    // position 4 is MoveBy(3).
    if (index.row() != ds->CurrentPosition()) ds->MoveBy(index.row() - ds->CurrentPosition());
    DataSource()->Edit();
    // If Edit leaves the dataset out of edit mode without raising, the text is dropped and setData
    // returns false.
    if (!Editing()) return;
    field->SetAsString(text);
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    writeRefused_ = false;
    if (role != Qt::EditRole || !ColumnField(index.column()) || !DataSet() || !DataSource())
        return false;
    try {
        WriteCell(index, value.toString());
        return Editing();
    } catch (...) {
        // Qt's delegate and view frames are not built to be unwound: the failure waits
        // until they have returned.
        writeRefused_ = true;
        // The exception is kept by its exception_ptr and rethrown inside Guard from the event
        // loop; with the model as context, Qt drops the call if the model is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, failure = std::current_exception()] {
                // The grid the model belongs to is the failure's sender.
                Guard(QObject::parent(), [&] { std::rethrow_exception(failure); });
            },
            Qt::QueuedConnection);
        return false;
    }
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const {
    const TDataSet* ds = DataSet();
    return !parent.isValid() && ds && ds->Active() && !ds->AllFetched();
}

void TDataSetModel::fetchMore(const QModelIndex& parent) {
    TDataSet* ds = DataSet();
    if (parent.isValid() || !ds || !ds->Active()) return;
    // A quarter of the known rows, within limits: 400 rows ask for 256, 40,000 for 10,000 and a
    // million for 65,536.
    ds->FetchMore(std::clamp(rows_ / 4, kMinBatch, kMaxBatch)); // arrives in RowsFetched
}

void TDataSetModel::ActiveChanged() {
    if (!columns_) return;
    columns_->GridFieldsChanged(DataSet());
    Reset();
}

void TDataSetModel::LayoutChanged() {
    if (!columns_) return;
    columns_->GridFieldsChanged(DataSet());
    Reset();
}

void TDataSetModel::DataSetChanged() {
    const int rows = FetchedRows();
    // The rows already shown may have changed as well as their number, so announcing an insert
    // would not tell the view enough.
    if (rows != rows_) {
        Reset();
        return;
    }
    if (rows_ > 0 && !fields_.empty())
        emit dataChanged(index(0, 0), index(rows_ - 1, int(fields_.size()) - 1));
    emit ContentsChanged();
    emit CurrentRowChanged(CurrentRow());
}

void TDataSetModel::RowsFetched(int) {
    const int rows = FetchedRows();
    if (rows < rows_) {
        Reset();
        return;
    }
    if (rows == rows_) return;
    // The view must hear of the insert before rows_ changes: going from 256 to 512 rows, the new
    // ones are 256 to 511.
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
    emit ContentsChanged();
}

void TDataSetModel::RecordChanged(TField*) {
    const int row = CurrentRow();
    if (row >= 0 && !fields_.empty())
        emit dataChanged(index(row, 0), index(row, int(fields_.size()) - 1));
    emit ContentsChanged();
}

void TDataSetModel::DataSetScrolled(int) {
    // Navigation may have fetched rows that have not been announced yet.
    if (FetchedRows() != rows_) RowsFetched(0);
    // Comes after the new rows are announced; otherwise CurrentRow would stop at the old last row.
    emit CurrentRowChanged(CurrentRow());
}

void TDataSetModel::EditingChanged() {
    emit StateChanged();
}

void TDataSetModel::UpdateData() {
    if (OnUpdateData) OnUpdateData();
}
