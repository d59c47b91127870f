#pragma once

#include "platform/db/TDataSource.h"
#include "platform/ui/controls/TWinControl.h"

#include <QPixmap>
#include <QWidget>
#include <vector>

class QScrollBar;

// A repeating-panel grid: RowCount panels, one per row of the dataset, with a scroll bar
// for the rows beyond. The code puts its data-aware controls, bound to the grid's data
// source, on Panel(): that panel is the current row's and its controls are live; the other
// rows are drawn from the same controls showing those rows' values. A click on another
// panel makes its row current (and focuses the control clicked).
class TDBCtrlGrid : public TControl<QWidget> {
    Q_OBJECT
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)

public:
    explicit TDBCtrlGrid(QWidget* parent, const QString& name = {});
    ~TDBCtrlGrid() override;

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
    int RowCount() const { return rowCount_; }
    void SetRowCount(int rows);
    // The panel that holds the controls; it sits on the current row.
    QWidget* Panel() const { return panel_; }
    int PanelHeight() const;
    int PanelWidth() const;
    // Position of the current row's panel among the visible ones (-1 with no rows).
    int PanelIndex() const;
    // Dataset position of the first visible panel.
    int TopRow() const { return top_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void ControlKeyPress(QKeyEvent* e) override;

private:
    class Link : public TDataLink {
    public:
        explicit Link(TDBCtrlGrid* grid) : grid_(grid) {}
        void ActiveChanged() override { grid_->DataChanged(); }
        void LayoutChanged() override { grid_->DataChanged(); }
        void DataSetChanged() override { grid_->DataChanged(); }
        void RowsFetched(int) override { grid_->DataChanged(); }
        void RecordChanged(TField*) override { grid_->Invalidate(); }
        void DataSetScrolled(int) override { grid_->DataChanged(); }

    private:
        TDBCtrlGrid* grid_;
    };

    int Rows() const;
    void DataChanged();
    void Invalidate();
    void Arrange();
    QPixmap RowImage(int position);
    void MoveTo(int position);
    QRect SlotRect(int slot) const;

    QWidget* panel_;
    QScrollBar* scrollBar_;
    int rowCount_ = 3;
    int top_ = 0;
    bool arranging_ = false;
    std::vector<QPixmap> images_; // drawn rows by slot; null when stale
    Link link_{this};
};
