#pragma once

#include "platform/ui/grid/TDataGridView.h"
#include "platform/ui/grid/TcxCustomDraw.h"
#include "platform/ui/grid/TcxDataSummary.h"
#include "platform/ui/grid/TcxGridDBColumn.h"

#include <QList>
#include <functional>

class QHeaderView;
class TcxGrid;
class TField;

// What the grid table views share: a view over a data controller bound to a data source,
// with columns (TcxGridDBColumn), the focused column, the sort order each column keeps, a
// footer of summaries, custom cell drawing and check-box columns that edit the dataset.
// Rows stay in the dataset's order: a header click tells the screen (OnColumnHeaderClick,
// with the column focused first), then toggles that column's sort order between
// ascending and descending and clears the others'; the screen sorts its query.
// A view lives in a TcxGrid, which shows its footer; it has no group-by box.
class TcxGridTableView : public TDataGridView {
    Q_OBJECT

public:
    using TcxColumnHeaderClickEvent =
        std::function<void(TcxGridTableView* sender, TcxGridDBColumn* column)>;

    // Options, as the view's designer would set them.
    class TOptionsView {
    public:
        explicit TOptionsView(TcxGridTableView* view) : view_(view) {}
        // Columns share the view's width in proportion to their widths.
        bool ColumnAutoWidth() const { return autoWidth_; }
        void SetColumnAutoWidth(bool on);
        bool Footer() const { return footer_; }
        void SetFooter(bool on);
        // Kept for the designer's sake; the views never show a group-by box.
        bool GroupByBox() const { return false; }
        void SetGroupByBox(bool) {}
        bool Indicator() const { return indicator_; }
        void SetIndicator(bool on);
        // Empty: the localizer's text.
        QString NoDataToDisplayInfoText() const { return noDataText_; }
        void SetNoDataToDisplayInfoText(const QString& text);

    private:
        TcxGridTableView* view_;
        bool autoWidth_ = false;
        bool footer_ = false;
        bool indicator_ = false;
        QString noDataText_;
    };
    struct TOptionsData {
        // Check-box columns may change the dataset (each column's ReadOnly aside).
        bool Editing = true;
    };
    struct TOptionsCustomize {
        // A header click toggles the column's sort order.
        bool ColumnSorting = true;
    };

    // The view's data: its data source, rows and summaries.
    class TDataController {
    public:
        explicit TDataController(TcxGridTableView* view) : view_(view) {}
        TDataSource* DataSource() const { return view_->DataSource(); }
        void SetDataSource(TDataSource* source) { view_->SetDataSource(source); }
        TDataSet* DataSet() const { return view_->DataSet(); }
        // Every row of the dataset (all are fetched for it).
        int RecordCount() const { return view_->RecordCount(); }
        int FocusedRecordIndex() const { return view_->FocusedRecordIndex(); }
        void SetFocusedRecordIndex(int index) { view_->SetFocusedRecordIndex(index); }
        // A row's value and text under a column, by the column's Index().
        QVariant Values(int recordIndex, int itemIndex) const {
            return view_->RowValue(recordIndex, itemIndex);
        }
        QString DisplayTexts(int recordIndex, int itemIndex) const {
            return view_->RowText(recordIndex, itemIndex);
        }
        TcxDataSummary& Summary() { return view_->Summary(); }

    private:
        TcxGridTableView* view_;
    };
    // What the user has focused.
    class TController {
    public:
        explicit TController(TcxGridTableView* view) : view_(view) {}
        TcxGridDBColumn* FocusedColumn() const { return view_->FocusedColumn(); }
        void SetFocusedColumn(TcxGridDBColumn* column) { view_->SetFocusedColumn(column); }
        int FocusedRowIndex() const { return view_->FocusedRecordIndex(); }
        void SetFocusedRowIndex(int index) { view_->SetFocusedRecordIndex(index); }

    private:
        TcxGridTableView* view_;
    };

    ~TcxGridTableView() override;

    TDataController* DataController() { return &dataController_; }
    TController* Controller() { return &controller_; }

    // The grid that shows the view (its parent).
    TcxGrid* Control() const;

    TOptionsView& OptionsView() { return optionsView_; }
    TOptionsData& OptionsData() { return optionsData_; }
    TOptionsCustomize& OptionsCustomize() { return optionsCustomize_; }
    TcxDataSummary& Summary() { return summary_; }

    // The data controller's settings and row access.
    int RecordCount() const;
    int FocusedRecordIndex() const { return Model()->CurrentRow(); }
    void SetFocusedRecordIndex(int index);
    TcxGridDBColumn* FocusedColumn() const { return focusedColumn_; }
    void SetFocusedColumn(TcxGridDBColumn* column);

    int ColumnCount() const { return int(columns_.size()); }
    TcxGridDBColumn* Columns(int index) const;
    // A new column of the view's kind, appended.
    virtual TcxGridDBColumn* CreateColumn(const QString& name = {});
    TcxGridDBColumn* GetColumnByFieldName(const QString& fieldName) const;

    // Fits the column (every visible column when null) to its title and the values of the
    // rows fetched so far.
    void ApplyBestFit(TcxGridDBColumn* column = nullptr);

    TcxGridTableDataCellCustomDrawEvent OnCustomDrawCell;
    TcxColumnHeaderClickEvent OnColumnHeaderClick;

    // A row's value and text under a column (by its Index()).
    QVariant RowValue(int row, int columnIndex) const;
    QString RowText(int row, int columnIndex) const;
    // Where a column sits horizontally in the view's viewport (empty while hidden).
    QRect ColumnBounds(const TcxGridDBColumn* column) const;
    // The model column that shows a view column, and back.
    int ModelColumn(const TcxGridDBColumn* column) const;
    TcxGridDBColumn* ColumnAt(int modelColumn) const;

signals:
    // The footer's values or layout changed.
    void FooterInvalidated();

protected:
    TcxGridTableView(QWidget* parent, const QString& name);

    // Columns in the order they are shown.
    virtual QList<TcxGridDBColumn*> DisplayOrder() const;
    // Whether a visible column is shown (a banded view hides the columns of hidden bands).
    virtual bool ColumnShown(const TcxGridDBColumn* column) const { return column->Visible(); }
    void ApplyGeometry();
    void RebuildOrder();
    // Takes a header (replacing the one it has) and listens to it.
    void InstallHeader(QHeaderView* header);
    // Toggles a check-box cell (moving the dataset there and into edit mode).
    void ToggleCheck(const QModelIndex& index);
    bool IsCheckColumn(int modelColumn) const;
    bool CheckEditable(int modelColumn) const;

    int KeptColumn() const override;
    void ColumnChosen(int column) override;
    void ControlKeyPress(QKeyEvent* k) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    friend class TcxCellDelegate;
    // Columns and summaries reach the view through TcxGridTableView_p.h.
    friend class TcxGridTableViewPrivate;
    TField* ColumnField(const TcxGridDBColumn* column) const;
    void SortChanged();
    void FooterChanged();
    int GridColumnCount() const override { return int(order_.size()); }
    QString GridColumnField(int column) const override;
    QString GridColumnTitle(int column) const override;
    Qt::Alignment GridColumnAlignment(int column) const override;
    Qt::Alignment GridTitleAlignment(int column) const override;
    bool GridColumnEditable(int) const override { return false; }

    void HeaderClicked(int section);

    QList<TcxGridDBColumn*> columns_;
    QList<TcxGridDBColumn*> order_; // model columns
    TcxGridDBColumn* focusedColumn_ = nullptr;
    TOptionsView optionsView_{this};
    TOptionsData optionsData_;
    TOptionsCustomize optionsCustomize_;
    TcxDataSummary summary_{this};
    TDataController dataController_{this};
    TController controller_{this};
    QModelIndex pressed_;
    bool applying_ = false;
    bool summaryQueued_ = false;
};
