#pragma once

#include "platform/db/TDataSource.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

class TField;

// What a grid tells its model about its columns, by model column.
class IGridColumns {
public:
    virtual ~IGridColumns() = default;
    virtual int GridColumnCount() const = 0;
    virtual QString GridColumnField(int column) const = 0;
    virtual QString GridColumnTitle(int column) const = 0;
    virtual Qt::Alignment GridColumnAlignment(int column) const = 0;
    virtual Qt::Alignment GridTitleAlignment(int column) const = 0;
    virtual bool GridColumnEditable(int column) const = 0;
    // What a cell of the column shows for its field's display text.
    virtual QString GridColumnText(int /*column*/, const QString& text) const { return text; }
    // The dataset opened, closed or rebuilt its fields: grids with columns made from the
    // fields make them again here, before the model looks at them.
    virtual void GridFieldsChanged(const TDataSet* /*dataSet*/) {}
};

// The rows of a dataset as a table model, for the grids. Row i is the dataset's row at
// position i; the model only knows the rows fetched so far and asks for more as the view
// scrolls to the end (in growing batches, so reaching the end of a long result costs
// about one pass over it). Rows fetched by the dataset's own navigation arrive as well.
// A column bound to a field that does not exist shows nothing.
class TDataSetModel : public QAbstractTableModel, public TDataLink {
    Q_OBJECT

public:
    // The dataset's value behind a cell.
    static constexpr int ValueRole = Qt::UserRole + 1;

    TDataSetModel(IGridColumns* columns, QObject* parent);
    ~TDataSetModel() override;

    // The grid is going away: the model leaves its data source and tells nobody.
    void Detach();
    // The grid's columns changed (count, order or fields).
    void ColumnsChanged();
    // Titles or alignments changed.
    void TitlesChanged();
    // The field a column shows now; null when the dataset is closed or has no such field.
    TField* ColumnField(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes text into the field of that row (moving the dataset there and into edit mode).
    // Conversion failures raise EConvertError to the caller.
    void WriteCell(const QModelIndex& index, const QString& text);
    // Qt's entry (item delegates): as WriteCell, but nothing is thrown into Qt's frames. A
    // refusal returns false and reaches the guard once the event being handled is done.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Whether the last setData was refused by the field or the dataset.
    bool WriteRefused() const { return writeRefused_; }
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The dataset's current position (-1 with none).
    int CurrentRow() const;

    // Before a post: the grid writes the text of a cell being edited (a refusal passes on).
    std::function<void()> OnUpdateData;

signals:
    // The dataset's current row moved, or the rows changed under it.
    void CurrentRowChanged(int row);
    // The dataset entered or left edit or insert mode.
    void StateChanged();
    // Any change of the rows' data (for footers and other summaries).
    void ContentsChanged();

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void DataSetChanged() override;
    void RowsFetched(int count) override;
    void RecordChanged(TField* field) override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void UpdateData() override;

private:
    void ResolveFields();
    void Reset();
    int FetchedRows() const;

    IGridColumns* columns_;
    std::vector<TField*> fields_;
    int rows_ = 0;
    bool writeRefused_ = false;
};
