/*
 * Shows a dataset as a table whose columns are TColumn objects. The Grid... methods answer for a
 * column's field, title, alignment, text and editability, and a model reset brings widths and
 * visibility back to the header. Header signals travel the other way: a user's resize is stored in
 * the column, and OnColumnsArranged reports resizes and moves. The flag applying_ keeps the two
 * directions apart, as it is set while the grid itself changes the header. Event handlers run
 * through the guard.
 */
#include "TDBGrid.h"

#include "platform/db/TField.h"
#include "platform/ui/app/Guard.h"
#include "platform/ui/controls/Align.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/dialogs/TTranslation.h"
#include "platform/ui/grid/TGridIndicator.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Registers one applier for all grids, on the first grid's construction. The applier finds the
// column by the number in the property name: "Columns.2.Title" sets the caption of the column with
// index 2.
void RegisterTitleTranslation() {
    static bool done = false;
    if (done) return;
    done = true;
    TTranslation::RegisterApplier(
        [](QObject* component, const QString& property, const QString& text) {
            auto* grid = qobject_cast<TDBGrid*>(component);
            if (!grid) return false;
            static const QRegularExpression pattern(QStringLiteral("^Columns\\.(\\d+)\\.Title$"));
            const auto match = pattern.match(property);
            if (!match.hasMatch()) return false;
            // A number with no column behind it is skipped, yet the property still counts as
            // handled.
            if (TColumn* column = grid->Columns().Items(match.captured(1).toInt()))
                column->Title()->SetCaption(text);
            return true;
        });
}

// Draws a cell as plain text on its background (the style's full item drawing costs several
// times as much, and a screen holds hundreds of cells); edits a cell, sending what the
// field refuses to the exception handler.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        if (selected)
            painter->fillRect(option.rect, option.palette.color(group, QPalette::Highlight));
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        // The text is inset by 3 pixels on each side, centred vertically and kept on one line,
        // whatever line breaks the value holds.
        painter->drawText(option.rect.adjusted(3, 0, -3, 0),
                          int(alignment | Qt::AlignVCenter | Qt::TextSingleLine),
                          index.data().toString());
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Copies just the part that both option types share, such as state and palette; the
            // rectangle and background are then set for the focus frame.
            focus.QStyleOption::operator=(option);
            focus.rect = option.rect.adjusted(1, 1, -1, -1);
            focus.backgroundColor =
                option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
            QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
        }
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // The cast relies on the delegate being created with its grid as parent, as the grid's
        // constructor does.
        auto* view = static_cast<TDBGrid*>(parent());
        QStyledItemDelegate::setModelData(editor, model, index);
        if (!view->Model()->WriteRefused()) return;
        // Refused (the failure is on its way to the handler): the cell opens again with the
        // text typed, for correction.
        auto* line = qobject_cast<QLineEdit*>(editor);
        // The text is read now because the editor will be gone by the time the timer fires.
        const QString typed = line ? line->text() : QString();
        const QPersistentModelIndex cell(index);
        // The zero timer lets the current edit finish closing before a new one opens. The
        // persistent index follows the cell if rows move meanwhile and turns invalid if its row
        // disappears, and with the view as context nothing runs once the grid is destroyed.
        QTimer::singleShot(0, view, [view, cell, typed] {
            if (!cell.isValid()) return;
            view->setCurrentIndex(cell);
            view->edit(cell);
            if (auto* again = qobject_cast<QLineEdit*>(view->indexWidget(cell)))
                again->setText(typed);
        });
    }
};

} // namespace

TDBGrid::TDBGrid(QWidget* parent, const QString& name) : TDataGridView(parent) {
    setObjectName(name);
    RegisterTitleTranslation();
    // The indicator asks this function for the current row and its mark, so neither is stored
    // twice. Without a dataset, or in any state but edit and insert, the mark is Browse.
    indicator_ = new TGridIndicator(this, [this] {
        const TDataSet* ds = DataSet();
        TGridIndicator::TMark mark = TGridIndicator::TMark::Browse;
        if (ds && ds->State() == TDataSetState::dsEdit) mark = TGridIndicator::TMark::Edit;
        if (ds && ds->State() == TDataSetState::dsInsert) mark = TGridIndicator::TMark::Insert;
        return std::make_pair(Model()->CurrentRow(), mark);
    });
    // Read before setVerticalHeader replaces the header it comes from; the indicator then takes
    // over the same row height.
    const int rowHeight = verticalHeader()->defaultSectionSize();
    setVerticalHeader(indicator_);
    indicator_->setDefaultSectionSize(rowHeight);
    indicator_->setMinimumSectionSize(rowHeight);
    setItemDelegate(new GridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);

    // The mark depends on the dataset's state, so a change of state has to repaint the indicator.
    connect(Model(), &TDataSetModel::StateChanged, indicator_,
            [this] { indicator_->viewport()->update(); });
    connect(Model(), &QAbstractItemModel::modelReset, this, &TDBGrid::ApplyAllGeometry);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            Guarded(this, [this](int section) {
                // The header reports the logical section, which equals the column's index even
                // after columns were dragged. The handler is copied first, so it may reassign
                // OnTitleClick while it runs.
                if (TColumnEvent handler = OnTitleClick)
                    if (TColumn* column = columns_.Items(section)) handler(column);
            }));
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            Guarded(this, [this](int section, int, int size) {
                // Sizes set by ApplyColumnGeometry come back through this signal and must not be
                // taken for the user's. A size of 0, which the header reports for a hidden
                // section, would wipe out the width needed to show the column again.
                if (applying_) return;
                if (TColumn* column = columns_.Items(section); column && size > 0) {
                    column->width_ = size;
                    if (TNotifyEvent handler = OnColumnsArranged) handler(this);
                }
            }));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, Guarded(this, [this] {
                // Moves made by MoveColumn are not reported, just those the user drags.
                if (applying_) return;
                if (TNotifyEvent handler = OnColumnsArranged) handler(this);
            }));
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this,
            Guarded(this, [this](const QPoint& pos) {
                if (auto handler = OnTitleContextMenu)
                    handler(horizontalHeader()->mapToGlobal(pos));
            }));
}

// Walks the places from left to right and maps each to its column. With columns A, B, C and C
// dragged to the front, places 0, 1, 2 map to indexes 2, 0, 1, so the result is C, A, B.
std::vector<TColumn*> TDBGrid::ColumnsInViewOrder() const {
    std::vector<TColumn*> ordered;
    const QHeaderView* titles = horizontalHeader();
    for (int place = 0; place < columns_.Count(); ++place) {
        // Before the model knows the columns the header has no sections: the added order.
        const int index = place < titles->count() ? titles->logicalIndex(place) : place;
        if (TColumn* column = columns_.Items(index)) ordered.push_back(column);
    }
    return ordered;
}

// The inverse of the mapping in ColumnsInViewOrder: where the column stands now, while its Index()
// stays as it was.
int TDBGrid::ColumnPosition(const TColumn* column) const {
    const QHeaderView* titles = horizontalHeader();
    return column->Index() < titles->count() ? titles->visualIndex(column->Index())
                                             : column->Index();
}

// Does nothing for null or for a column the header has no section for yet. The position is
// clamped, so 10 among three columns means the last place, 2.
void TDBGrid::MoveColumn(TColumn* column, int position) {
    QHeaderView* titles = horizontalHeader();
    if (!column || column->Index() >= titles->count()) return;
    applying_ = true;
    titles->moveSection(titles->visualIndex(column->Index()),
                        qBound(0, position, titles->count() - 1));
    applying_ = false;
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::SetReadOnly(bool on) {
    readOnly_ = on;
    // An editor already open would outlive the change of flags, so it is closed here and its text
    // dropped instead of written.
    if (QWidget* editor = indexWidget(currentIndex()); on && editor)
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    Model()->TitlesChanged(); // the cells' flags follow
}

void TDBGrid::SetSelectedIndex(int index) {
    if (columns_.Count() == 0) return;
    // Out-of-range indexes go to the nearest column; with three columns, 7 becomes 2. The early
    // return matters because the range would be empty without columns.
    selectedIndex_ = qBound(0, index, columns_.Count() - 1);
    FollowDataSet(Model()->CurrentRow());
}

TField* TDBGrid::SelectedField() const {
    return Model()->ColumnField(selectedIndex_);
}

void TDBGrid::SetRowSelect(bool on) {
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

QFont TDBGrid::TitleFont() const {
    return horizontalHeader()->font();
}

void TDBGrid::SetTitleFont(const QFont& font) {
    horizontalHeader()->setFont(font);
}

void TDBGrid::SetPopupMenu(TPopupMenu* menu) {
    TPopupMenu::Attach(this, menu);
}

// The leading :: reaches the free function, which the member of the same name hides.
void TDBGrid::SetAlign(TAlign align) {
    ::SetAlign(this, align);
}

// Like the other Grid... lookups, this gives a neutral answer when the index has no column: empty
// text, the text unchanged, left alignment or not editable.
QString TDBGrid::GridColumnField(int column) const {
    const TColumn* c = columns_.Items(column);
    return c ? c->FieldName() : QString();
}

QString TDBGrid::GridColumnTitle(int column) const {
    const TColumn* c = columns_.Items(column);
    return c ? c->Title()->Caption() : QString();
}

Qt::Alignment TDBGrid::GridColumnAlignment(int column) const {
    const TColumn* c = columns_.Items(column);
    return c ? ToQtAlignment(c->Alignment()) : Qt::AlignLeft;
}

QString TDBGrid::GridColumnText(int column, const QString& text) const {
    const TColumn* c = columns_.Items(column);
    return c ? c->ValueTexts().Shown(text) : text;
}

Qt::Alignment TDBGrid::GridTitleAlignment(int column) const {
    const TColumn* c = columns_.Items(column);
    return c ? ToQtAlignment(c->Title()->Alignment()) : Qt::AlignLeft;
}

// A cell can be edited only if its column exists and neither the grid nor the column is read-only.
bool TDBGrid::GridColumnEditable(int column) const {
    const TColumn* c = columns_.Items(column);
    return !readOnly_ && c && !c->ReadOnly();
}

// Columns that were set up explicitly stay as they are; default ones are rebuilt from the
// dataset's fields, and from an empty list when it is closed or absent.
void TDBGrid::GridFieldsChanged(const TDataSet* dataSet) {
    if (!columns_.IsDefault()) return;
    columns_.RebuildDefault(dataSet && dataSet->Active() ? dataSet->FieldNames() : QStringList());
}

// A new field name counts as a layout change; captions, alignments and value texts take the
// lighter path.
void TDBGrid::ColumnChanged(bool layout) {
    if (layout)
        Model()->ColumnsChanged();
    else
        Model()->TitlesChanged();
}

void TDBGrid::ApplyColumnGeometry(TColumn* column) {
    // The header emits its signals during these calls, so the flag has to cover both. A hidden
    // column keeps its width_, which is applied when it is shown again.
    applying_ = true;
    horizontalHeader()->setSectionHidden(column->Index(), !column->Visible());
    if (column->Visible()) horizontalHeader()->resizeSection(column->Index(), column->width_);
    applying_ = false;
}

void TDBGrid::ApplyAllGeometry() {
    // Fitting comes first because the loop below applies the widths it computes. It runs at every
    // model reset, so default columns lose a width the user dragged, while explicit columns keep
    // theirs.
    if (columns_.IsDefault()) FitDefaultWidths();
    for (int i = 0; i < columns_.Count(); ++i)
        ApplyColumnGeometry(columns_.Items(i));
    // Fewer columns may remain than before: index 5 with three columns left becomes 2, and with
    // none left 0.
    if (selectedIndex_ >= columns_.Count()) selectedIndex_ = qMax(0, columns_.Count() - 1);
}

// Default columns are as wide as their title and the values of the first rows need.
void TDBGrid::FitDefaultWidths() {
    const QFontMetrics title(horizontalHeader()->font());
    const QFontMetrics cells(font());
    // Measuring at most 16 rows keeps the cost of a reset independent of the dataset's size.
    const int rows = qMin(Model()->rowCount(), 16);
    for (int c = 0; c < columns_.Count(); ++c) {
        int w = title.horizontalAdvance(GridColumnTitle(c));
        for (int r = 0; r < rows; ++r)
            w = qMax(w, cells.horizontalAdvance(Model()->index(r, c).data().toString()));
        // The 12 extra pixels include the 3 that the delegate leaves free on each side. A
        // 100-pixel text gives 112, a 5-pixel one is raised to 24, and a 400-pixel one is cut to
        // 320.
        columns_.Items(c)->width_ = qBound(24, w + 12, 320);
    }
}

void TDBGrid::ControlKeyPress(QKeyEvent* k) {
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        // Accepted without reaching the base class, so Enter has no further effect in the grid.
        k->accept();
        return;
    }
    TDataGridView::ControlKeyPress(k);
}

void TDBGrid::mouseReleaseEvent(QMouseEvent* e) {
    // The base class finishes its own handling first, so OnCellClick runs after it. A release on
    // the empty area beside or below the cells has no valid index and raises no event.
    TDataGridView::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || !indexAt(e->position().toPoint()).isValid()) return;
    Guard(this, [this] {
        if (TNotifyEvent handler = OnCellClick) handler(this);
    });
}
