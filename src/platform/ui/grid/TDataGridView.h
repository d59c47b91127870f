#pragma once

#include "platform/ui/controls/TWinControl.h"
#include "platform/ui/grid/TDataSetModel.h"

#include <QTableView>

class TDataSource;

// What the data grids share: the lazy model of the data source's rows, the current row
// kept in step with the dataset both ways (a click or a key moves the dataset; the
// dataset's own navigation moves the grid), keys that move the dataset (Up, Down, Page Up,
// Page Down, Ctrl+Home, Ctrl+End), double click, and enter and exit as one control even
// while a cell editor has the focus. No key inserts or deletes rows.
class TDataGridView : public TControl<QTableView>, protected IGridColumns {
    Q_OBJECT

public:
    ~TDataGridView() override;

    TDataSource* DataSource() const { return model_->DataSource(); }
    void SetDataSource(TDataSource* source) { model_->SetDataSource(source); }
    TDataSet* DataSet() const { return model_->DataSet(); }
    TDataSetModel* Model() const { return model_; }

    TNotifyEvent OnDblClick;

protected:
    explicit TDataGridView(QWidget* parent);

    // The model column the current cell keeps when the dataset moves the row.
    virtual int KeptColumn() const = 0;
    // The user made another column current.
    virtual void ColumnChosen(int /*column*/) {}
    // A key after the control's key handlers; the default moves the dataset.
    void ControlKeyPress(QKeyEvent* k) override;

    void FollowDataSet(int row);
    int VisibleRows() const;

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void EditorFocusLeft(QWidget* old, QWidget* now);
    void WriteEditor();

    TDataSetModel* model_;
    bool following_ = false;
    bool inEditor_ = false;
};
