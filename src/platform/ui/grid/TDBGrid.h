#pragma once

#include "platform/ui/app/UiTypes.h"
#include "platform/ui/grid/TDBGridColumns.h"
#include "platform/ui/grid/TDataGridView.h"

#include <functional>
#include <vector>

class TField;
class TPopupMenu;
class TGridIndicator;

// A plain data grid: every row of the data source's dataset, one column per TColumn, the
// current row marked in the indicator at the left. Enter does nothing by itself (a form's
// Enter handler moves SelectedIndex: one to the right, from the last back to the first).
// Column titles translate as property "Columns.<index>.Title" of the grid.
class TDBGrid : public TDataGridView {
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)

public:
    using TColumnEvent = std::function<void(TColumn* column)>;

    explicit TDBGrid(QWidget* parent, const QString& name = {});
    ~TDBGrid() override;

    TDBGridColumns& Columns() { return columns_; }
    const TDBGridColumns& Columns() const { return columns_; }

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    // Index of the selected column.
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);
    TField* SelectedField() const;
    // Number of columns.
    int FieldCount() const { return columns_.Count(); }
    // The whole row is highlighted rather than the selected cell.
    void SetRowSelect(bool on);
    QFont TitleFont() const;
    void SetTitleFont(const QFont& font);
    void SetPopupMenu(TPopupMenu* menu);
    void SetAlign(TAlign align);

    TColumnEvent OnTitleClick;
    TNotifyEvent OnCellClick;
    // A right click on the titles, at that point of the screen.
    std::function<void(const QPoint& globalPos)> OnTitleContextMenu;
    // The user dragged a title to another place or changed a column's width.
    TNotifyEvent OnColumnsArranged;

    // The columns in the order their titles show (a title can be dragged to another place).
    std::vector<TColumn*> ColumnsInViewOrder() const;
    // Puts a column at that place among the titles (0 is the leftmost).
    void MoveColumn(TColumn* column, int position);
    // The column's place among the titles, hidden ones counted.
    int ColumnPosition(const TColumn* column) const;

    // Used by TColumn.
    TField* ColumnField(int index) const { return Model()->ColumnField(index); }
    void ColumnChanged(bool layout);
    void ApplyColumnGeometry(TColumn* column);

protected:
    int KeptColumn() const override { return selectedIndex_; }
    void ColumnChosen(int column) override { selectedIndex_ = column; }
    void ControlKeyPress(QKeyEvent* k) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int GridColumnCount() const override { return columns_.Count(); }
    QString GridColumnField(int column) const override;
    QString GridColumnTitle(int column) const override;
    Qt::Alignment GridColumnAlignment(int column) const override;
    QString GridColumnText(int column, const QString& text) const override;
    Qt::Alignment GridTitleAlignment(int column) const override;
    bool GridColumnEditable(int column) const override;
    void GridFieldsChanged(const TDataSet* dataSet) override;

    void ApplyAllGeometry();
    void FitDefaultWidths();

    TGridIndicator* indicator_;
    TDBGridColumns columns_{this};
    bool readOnly_ = false;
    int selectedIndex_ = 0;
    bool applying_ = false;
};
