/*
 * Ties a grid's columns to the sections of a Qt table view, and handles cell painting, check
 * boxes, sort marks and footer upkeep. columns_ keeps creation order and order_ keeps display
 * order; a model column or header section is a position in order_. Layout changes go through
 * RebuildOrder, whose model reset leads to ApplyGeometry. Content changes go through
 * FooterChanged, which queues a single recalculation of the summaries. Columns reach the view's
 * private members through TcxGridTableViewPrivate.
 */
#include "TcxGridTableView.h"
#include "TcxGridTableView_p.h"

#include "platform/base/FormatSettings.h"
#include "platform/base/Variants.h"
#include "platform/db/TField.h"
#include "platform/ui/app/Guard.h"
#include "platform/ui/dialogs/TcxLocalizer.h"
#include "platform/ui/grid/FormatFloat.h"
#include "platform/ui/grid/TcxGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Compares as text first, ignoring case, then as numbers, so that a numeric 1 matches a
// ValueChecked of "1.0" whose text differs. Null, and any value that matches neither way, counts
// as unchecked; ValueUnchecked is not consulted.
bool IsChecked(const QVariant& value, const TcxCheckBoxProperties& p) {
    if (Variants::IsNull(value)) return false;
    if (Variants::ToString(value).compare(p.ValueChecked, Qt::CaseInsensitive) == 0) return true;
    double checked = 0;
    return Variants::IsNumber(value) && FormatSettings::TryStrToFloat(p.ValueChecked, checked) &&
           Variants::ToFloat(value) == checked;
}

} // namespace

// Draws the data cells: the view's colours, then the screen's custom drawing, then the
// text (or the check box) with what the handler left on the canvas.
class TcxCellDelegate : public QStyledItemDelegate {
public:
    explicit TcxCellDelegate(TcxGridTableView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        TcxGridDBColumn* column = view_->ColumnAt(index.column());
        // The highlight follows the dataset's current row, not Qt's own selection state.
        const bool selected = index.row() == view_->Model()->CurrentRow();
        const bool focused = selected && view_->hasFocus();
        const QPalette::ColorGroup group =
            view_->hasFocus() ? QPalette::Active : QPalette::Inactive;
        TcxCanvas canvas(painter);
        canvas.Font = option.font;
        canvas.BrushColor =
            option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
        canvas.FontColor =
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        const bool check = view_->IsCheckColumn(index.column());
        // For a check column the handler gets empty text but still the raw value, from which the
        // box is drawn below.
        TcxGridTableDataCellViewInfo info(
            option.rect, column, TcxGridRecord(view_, index.row(), selected, focused),
            check ? QString() : index.data().toString(), index.data(TDataSetModel::ValueRole));
        bool done = false;
        // The handler runs through a local copy, so one that assigns OnCustomDrawCell anew does
        // not replace itself while running.
        if (TcxGridTableDataCellCustomDrawEvent handler = view_->OnCustomDrawCell)
            Guard(view_, [&] { handler(view_, canvas, info, done); });
        // A handler that sets done has drawn the whole cell: background, box and text are all
        // skipped.
        if (done) return;
        canvas.FillRect(option.rect);
        if (check && column) {
            QStyleOptionButton box;
            // With a side of 13, side / 2 is 6, so the box reaches 6 pixels to either side of the
            // centre pixel.
            const int side = 13;
            box.rect = QRect(option.rect.center() - QPoint(side / 2, side / 2), QSize(side, side));
            box.state = QStyle::State_Enabled |
                        (IsChecked(info.Value, column->CheckBoxProperties()) ? QStyle::State_On
                                                                             : QStyle::State_Off);
            view_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, view_);
            return;
        }
        const auto alignment =
            index.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
        canvas.TextOut(option.rect.adjusted(3, 0, -3, 0), info.Text, alignment);
    }

private:
    TcxGridTableView* view_;
};

// ---------------------------------------------------------------- options

void TcxGridTableView::TOptionsView::SetColumnAutoWidth(bool on) {
    // Automatic sizes are not written back to the columns, so switching this off restores the
    // widths they ask for.
    autoWidth_ = on;
    view_->ApplyGeometry();
}

void TcxGridTableView::TOptionsView::SetFooter(bool on) {
    footer_ = on;
    // Also shows or hides the grid's footer, and queues the first calculation when the footer is
    // switched on.
    view_->FooterChanged();
}

void TcxGridTableView::TOptionsView::SetIndicator(bool on) {
    indicator_ = on;
    view_->verticalHeader()->setVisible(on);
}

void TcxGridTableView::TOptionsView::SetNoDataToDisplayInfoText(const QString& text) {
    noDataText_ = text;
    view_->viewport()->update();
}

// ---------------------------------------------------------------- the view

TcxGridTableView::TcxGridTableView(QWidget* parent, const QString& name) : TDataGridView(parent) {
    setObjectName(name);
    setItemDelegate(new TcxCellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // No cell editor opens through Qt; check boxes change through ToggleCheck instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setVisible(false);
    // Given the header already in place, this skips the replacement and just sets it up and
    // connects it.
    InstallHeader(horizontalHeader());
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &TcxGridTableView::FooterInvalidated);
    // Hidden sections and widths belong to the header, so they are applied again after the model
    // resets.
    connect(Model(), &QAbstractItemModel::modelReset, this, &TcxGridTableView::ApplyGeometry);
    connect(Model(), &TDataSetModel::ContentsChanged, this, &TcxGridTableView::FooterChanged);
    // Under any other parent the view stands alone: Control() is then null and the calls to the
    // grid are skipped.
    if (auto* grid = qobject_cast<TcxGrid*>(parent)) grid->AddView(this);
}

void TcxGridTableView::InstallHeader(QHeaderView* header) {
    if (header != horizontalHeader()) {
        // The font is copied first because setHorizontalHeader deletes the old header, and its
        // connections go with it.
        header->setFont(horizontalHeader()->font());
        setHorizontalHeader(header);
    }
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this, &TcxGridTableView::HeaderClicked);
    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // Keeps a width dragged by the user. Sizes set by ApplyGeometry or scaled by automatic
        // widths are left out, as they would overwrite the width the column asks for. Hiding a
        // section reports size 0, which must not be stored either.
        if (!applying_ && !optionsView_.ColumnAutoWidth())
            if (TcxGridDBColumn* c = ColumnAt(section); c && size > 0)
                c->width_ = qMax(size, c->MinWidth());
        emit FooterInvalidated();
    });
}

TcxGridTableView::~TcxGridTableView() {
    // The grid lets go first, so its footer no longer refers to this view while the columns are
    // deleted.
    if (TcxGrid* grid = Control()) grid->RemoveView(this);
    // Columns are children of the view: they go now, while the view is whole.
    const auto columns = columns_;
    columns_.clear();
    order_.clear();
    for (TcxGridDBColumn* c : columns) {
        // With view_ cleared, the column's destructor skips RemoveColumn, which would rebuild the
        // order for each column deleted. The loop runs over a copy because columns_ is already
        // empty.
        c->view_ = nullptr;
        delete c;
    }
}

TcxGrid* TcxGridTableView::Control() const {
    return qobject_cast<TcxGrid*>(parentWidget());
}

int TcxGridTableView::RecordCount() const {
    TDataSet* ds = DataSet();
    return ds && ds->Active() ? ds->RecordCount() : 0;
}

void TcxGridTableView::SetFocusedRecordIndex(int index) {
    TDataSet* ds = DataSet();
    // MoveBy takes a distance: going from position 3 to index 10 moves by 7.
    if (ds && ds->Active()) ds->MoveBy(index - ds->CurrentPosition());
}

void TcxGridTableView::SetFocusedColumn(TcxGridDBColumn* column) {
    focusedColumn_ = column;
    FollowDataSet(Model()->CurrentRow());
}

TcxGridDBColumn* TcxGridTableView::Columns(int index) const {
    return index >= 0 && index < columns_.size() ? columns_.at(index) : nullptr;
}

TcxGridDBColumn* TcxGridTableView::CreateColumn(const QString& name) {
    return new TcxGridDBColumn(this, name);
}

TcxGridDBColumn* TcxGridTableView::GetColumnByFieldName(const QString& fieldName) const {
    for (TcxGridDBColumn* c : columns_)
        if (c->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

void TcxGridTableView::ApplyBestFit(TcxGridDBColumn* column) {
    const QFontMetrics title(horizontalHeader()->font());
    const QFontMetrics cells(font());
    // Measures at most the first 1000 rows, so a longer text further down may still be cut off.
    const int rows = qMin(Model()->rowCount(), 1000);
    for (TcxGridDBColumn* c : columns_) {
        // A column passed in is fitted even when hidden; with null, those with Visible set are
        // fitted.
        if (column ? c != column : !c->Visible()) continue;
        const int m = ModelColumn(c);
        // A title 50 pixels wide asks for 62, or 76 with room for the sort mark; a cell text of 80
        // then raises that to 88.
        int w = title.horizontalAdvance(c->Caption()) + 12;
        if (c->SortOrder() != TcxDataSortOrder::soNone) w += 14;
        if (IsCheckColumn(m)) {
            w = qMax(w, 24);
        } else {
            for (int r = 0; r < rows; ++r)
                w = qMax(w, cells.horizontalAdvance(Model()->index(r, m).data().toString()) + 8);
        }
        c->width_ = qMax(w, c->MinWidth());
    }
    // With automatic widths the fitted widths serve as proportions, not as final sizes.
    ApplyGeometry();
}

QVariant TcxGridTableView::RowValue(int row, int columnIndex) const {
    // columnIndex counts in creation order, unlike the model's columns, which follow display
    // order. An unknown column or one without a field gives an empty value.
    const TcxGridDBColumn* c = Columns(columnIndex);
    const TField* field = c ? ColumnField(c) : nullptr;
    return field ? DataSet()->RowValue(row, field->Index()) : QVariant();
}

QString TcxGridTableView::RowText(int row, int columnIndex) const {
    const TcxGridDBColumn* c = Columns(columnIndex);
    const TField* field = c ? ColumnField(c) : nullptr;
    return field ? field->DisplayTextAt(row) : QString();
}

QRect TcxGridTableView::ColumnBounds(const TcxGridDBColumn* column) const {
    const int m = ModelColumn(column);
    // The left edge is in viewport coordinates, so it moves with scrolling and can be negative.
    if (m < 0 || horizontalHeader()->isSectionHidden(m)) return {};
    return {horizontalHeader()->sectionViewportPosition(m), 0, horizontalHeader()->sectionSize(m),
            viewport()->height()};
}

int TcxGridTableView::ModelColumn(const TcxGridDBColumn* column) const {
    // Gives -1 for a column not in the display order, which callers test for.
    return int(order_.indexOf(const_cast<TcxGridDBColumn*>(column)));
}

TcxGridDBColumn* TcxGridTableView::ColumnAt(int modelColumn) const {
    return modelColumn >= 0 && modelColumn < order_.size() ? order_.at(modelColumn) : nullptr;
}

TField* TcxGridTableView::ColumnField(const TcxGridDBColumn* column) const {
    return Model()->ColumnField(ModelColumn(column));
}

QList<TcxGridDBColumn*> TcxGridTableView::DisplayOrder() const {
    return columns_;
}

void TcxGridTableView::RebuildOrder() {
    // The new order must be in place before the reset, because ApplyGeometry walks order_ while
    // the model resets.
    order_ = DisplayOrder();
    Model()->ColumnsChanged(); // the reset applies the geometry
    // The sort mark belongs to a section number, and the sorted column may now have another one.
    SortChanged();
}

// Hidden columns are hidden sections; with automatic widths the shown ones share the
// viewport's width in proportion to the widths they ask for.
void TcxGridTableView::ApplyGeometry() {
    // Tells the sectionResized handler that these sizes do not come from the user.
    applying_ = true;
    QHeaderView* header = horizontalHeader();
    int total = 0;
    for (int m = 0; m < order_.size(); ++m) {
        const bool shown = ColumnShown(order_.at(m));
        header->setSectionHidden(m, !shown);
        if (shown) total += order_.at(m)->Width();
    }
    const int room = viewport()->width();
    int used = 0, last = -1;
    for (int m = 0; m < order_.size(); ++m) {
        if (!ColumnShown(order_.at(m))) continue;
        int w = order_.at(m)->Width();
        // Widths of 100 and 200 in a room of 450 become 150 and 300. The product is taken in 64
        // bits so that it cannot overflow an int. A minimum width may exceed its share, in which
        // case the columns together can be wider than the room.
        if (optionsView_.ColumnAutoWidth() && total > 0)
            w = qMax(order_.at(m)->MinWidth(), int(qint64(w) * room / total));
        header->resizeSection(m, w);
        used += w;
        // Three columns of 64 in 500 pixels get 166 each, and the last then takes the 2 left over,
        // for 168.
        last = m;
    }
    // Rounding leaves a few pixels: the last column takes them.
    if (optionsView_.ColumnAutoWidth() && last >= 0 && used < room)
        header->resizeSection(last, header->sectionSize(last) + room - used);
    applying_ = false;
    emit FooterInvalidated();
}

void TcxGridTableView::SortChanged() {
    QHeaderView* header = horizontalHeader();
    for (int m = 0; m < order_.size(); ++m) {
        const TcxDataSortOrder order = order_.at(m)->SortOrder();
        if (order == TcxDataSortOrder::soNone) continue;
        header->setSortIndicatorShown(true);
        header->setSortIndicator(m, order == TcxDataSortOrder::soAscending ? Qt::AscendingOrder
                                                                           : Qt::DescendingOrder);
        // The header can mark a single section, so the first sorted column in display order wins.
        return;
    }
    header->setSortIndicatorShown(false);
}

void TcxGridTableView::HeaderClicked(int section) {
    TcxGridDBColumn* column = ColumnAt(section);
    if (!column) return;
    Guard(this, [&] {
        SetFocusedColumn(column);
        // Runs before the sort order changes, so the handler still sees the column's old
        // SortOrder.
        if (TcxColumnHeaderClickEvent handler = OnColumnHeaderClick) handler(this, column);
    });
    // The handler may have deleted the column; contains compares pointers alone and does not touch
    // the object.
    if (!optionsCustomize_.ColumnSorting || !columns_.contains(column)) return;
    // An unsorted or descending column becomes ascending and an ascending one descending; clicks
    // do not lead back to unsorted.
    const TcxDataSortOrder next = column->SortOrder() == TcxDataSortOrder::soAscending
                                      ? TcxDataSortOrder::soDescending
                                      : TcxDataSortOrder::soAscending;
    // Writes the members directly, so the header's mark is updated once below and not for each
    // column.
    for (TcxGridDBColumn* c : columns_)
        c->sortOrder_ = c == column ? next : TcxDataSortOrder::soNone;
    SortChanged();
}

void TcxGridTableView::FooterChanged() {
    // Marked stale first, so that a request for the values from here on works them out anew.
    summary_.Invalidate();
    if (TcxGrid* grid = Control()) grid->UpdateFooter();
    emit FooterInvalidated();
    // The footer's values need every row: they are worked out once the event is handled.
    if (!optionsView_.Footer() || summary_.FooterCount() == 0 || summaryQueued_) return;
    // Further changes before the timer fires find the flag set, so a burst of ten leads to one
    // recalculation.
    summaryQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so that a change made during it can queue another round.
        summaryQueued_ = false;
        // The values may have been asked for, and so worked out, since the timer was started.
        if (!summary_.Stale()) return;
        Guard(this, [this] { summary_.Recalculate(); });
        emit FooterInvalidated();
    });
}

QString TcxGridTableView::GridColumnField(int column) const {
    const TcxGridDBColumn* c = ColumnAt(column);
    return c ? c->FieldName() : QString();
}

QString TcxGridTableView::GridColumnTitle(int column) const {
    const TcxGridDBColumn* c = ColumnAt(column);
    return c ? c->Caption() : QString();
}

Qt::Alignment TcxGridTableView::GridColumnAlignment(int column) const {
    const TcxGridDBColumn* c = ColumnAt(column);
    return c ? ToQtAlignment(c->Alignment()) : Qt::AlignLeft;
}

Qt::Alignment TcxGridTableView::GridTitleAlignment(int column) const {
    const TcxGridDBColumn* c = ColumnAt(column);
    return c ? ToQtAlignment(c->HeaderAlignmentHorz()) : Qt::AlignLeft;
}

int TcxGridTableView::KeptColumn() const {
    // The focused column wins even when hidden, then the first shown column, then 0 when none is
    // shown.
    const int m = ModelColumn(focusedColumn_);
    if (m >= 0) return m;
    for (int i = 0; i < order_.size(); ++i)
        if (ColumnShown(order_.at(i))) return i;
    return 0;
}

void TcxGridTableView::ColumnChosen(int column) {
    focusedColumn_ = ColumnAt(column);
}

bool TcxGridTableView::IsCheckColumn(int modelColumn) const {
    const TcxGridDBColumn* c = ColumnAt(modelColumn);
    return c && c->PropertiesKind() == TcxEditKind::ekCheckBox;
}

bool TcxGridTableView::CheckEditable(int modelColumn) const {
    const TcxGridDBColumn* c = ColumnAt(modelColumn);
    // Needs the view's Editing option, a column that is not read only, and a field to write to.
    return c && IsCheckColumn(modelColumn) && optionsData_.Editing && !c->ReadOnly() &&
           Model()->ColumnField(modelColumn);
}

void TcxGridTableView::ToggleCheck(const QModelIndex& index) {
    Guard(this, [&] {
        TcxGridDBColumn* column = ColumnAt(index.column());
        TField* field = Model()->ColumnField(index.column());
        TDataSet* ds = DataSet();
        if (!column || !field || !ds || !ds->Active() || !DataSource()) return;
        // Editing works on the dataset's current row, so the dataset must first stand on the row
        // of the box.
        if (index.row() != ds->CurrentPosition()) ds->MoveBy(index.row() - ds->CurrentPosition());
        DataSource()->Edit();
        // The request to edit may have no effect; the field is then left as it is.
        if (!Model()->Editing()) return;
        const TcxCheckBoxProperties& p = column->CheckBoxProperties();
        // With the default "1" and "0", a "1" becomes "0", while "0", null or any other value
        // becomes "1".
        field->SetAsString(IsChecked(field->Value(), p) ? p.ValueUnchecked : p.ValueChecked);
        // Without ImmediatePost the new value is set but the row is not posted here.
        if (p.ImmediatePost) ds->Post();
    });
}

void TcxGridTableView::ControlKeyPress(QKeyEvent* k) {
    const QModelIndex current = currentIndex();
    // Space is taken over just for a check box that can be toggled; other keys and cells go to the
    // base class.
    if (k->key() == Qt::Key_Space && current.isValid() && CheckEditable(current.column())) {
        ToggleCheck(current);
        k->accept();
        return;
    }
    TDataGridView::ControlKeyPress(k);
}

void TcxGridTableView::paintEvent(QPaintEvent* e) {
    TDataGridView::paintEvent(e);
    // The notice is drawn after the base class has painted, and only while the model has no rows.
    if (Model()->rowCount() > 0) return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QString text = optionsView_.NoDataToDisplayInfoText().isEmpty()
                             ? TcxLocalizer::Text(TcxGridText::NoDataToDisplay)
                             : optionsView_.NoDataToDisplayInfoText();
    p.drawText(viewport()->rect().adjusted(4, 8, -4, 0), Qt::AlignHCenter | Qt::AlignTop, text);
}

void TcxGridTableView::resizeEvent(QResizeEvent* e) {
    TDataGridView::resizeEvent(e);
    // Automatic widths are shares of the viewport's width and must be worked out again when it
    // changes.
    if (optionsView_.ColumnAutoWidth()) ApplyGeometry();
    emit FooterInvalidated();
}

void TcxGridTableView::mousePressEvent(QMouseEvent* e) {
    // Remembers the cell under a left press; other buttons clear it, so their release cannot
    // match.
    pressed_ = e->button() == Qt::LeftButton ? indexAt(e->position().toPoint()) : QModelIndex();
    TDataGridView::mousePressEvent(e);
}

void TcxGridTableView::mouseReleaseEvent(QMouseEvent* e) {
    TDataGridView::mouseReleaseEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    // Press and release must fall on the same cell, so dragging from one box to another toggles
    // neither.
    if (e->button() == Qt::LeftButton && index.isValid() && index == pressed_ &&
        CheckEditable(index.column()))
        ToggleCheck(index);
    pressed_ = {};
}

// ---------------------------------------------------------------- columns and summaries

void TcxGridTableViewPrivate::AddColumn(TcxGridTableView* view, TcxGridDBColumn* column) {
    view->columns_.append(column);
    // The column must already be in columns_, from which the display order is built.
    view->RebuildOrder();
}

void TcxGridTableViewPrivate::RemoveColumn(TcxGridTableView* view, TcxGridDBColumn* column) {
    view->columns_.removeAll(column);
    // Drops the pointer before the column goes, so that KeptColumn does not look for a deleted
    // one.
    if (view->focusedColumn_ == column) view->focusedColumn_ = nullptr;
    view->RebuildOrder();
}

int TcxGridTableViewPrivate::IndexOfColumn(const TcxGridTableView* view,
                                           const TcxGridDBColumn* column) {
    return int(view->columns_.indexOf(const_cast<TcxGridDBColumn*>(column)));
}

TField* TcxGridTableViewPrivate::ColumnField(const TcxGridTableView* view,
                                             const TcxGridDBColumn* column) {
    return view->ColumnField(column);
}

int TcxGridTableViewPrivate::ActualWidth(const TcxGridTableView* view,
                                         const TcxGridDBColumn* column) {
    const int m = view->ModelColumn(column);
    QHeaderView* header = view->horizontalHeader();
    return m < 0 || header->isSectionHidden(m) ? 0 : header->sectionSize(m);
}

void TcxGridTableViewPrivate::ColumnChanged(TcxGridTableView* view, bool layout) {
    // A new field needs the order rebuilt and the model reset; a caption or alignment needs just
    // the titles refreshed. Both paths refresh the footer, which draws with the column's
    // alignment.
    if (layout)
        view->RebuildOrder();
    else
        view->Model()->TitlesChanged();
    view->FooterChanged();
}

void TcxGridTableViewPrivate::ColumnGeometryChanged(TcxGridTableView* view) {
    view->ApplyGeometry();
}

void TcxGridTableViewPrivate::SortChanged(TcxGridTableView* view) {
    view->SortChanged();
}

void TcxGridTableViewPrivate::FooterChanged(TcxGridTableView* view) {
    view->FooterChanged();
}
