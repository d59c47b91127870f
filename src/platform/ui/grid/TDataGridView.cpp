/*
 * Keeps a table view and a dataset on the same row. Cell changes made by the user arrive in
 * currentChanged and become MoveBy calls; the dataset's own navigation arrives as
 * CurrentRowChanged, and FollowDataSet moves the cell with following_ set to stop the echo.
 * Navigation keys go to the dataset first, so the cell moves in answer to it. inEditor_ lets the
 * focus handlers treat the grid and its cell editor as one control, and EditorFocusLeft reports
 * the exit that focusOutEvent held back.
 */
#include "TDataGridView.h"

#include "platform/ui/app/Guard.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

TDataGridView::TDataGridView(QWidget* parent) : TControl(parent) {
    model_ = new TDataSetModel(this, this);
    setModel(model_);
    // Tab goes to the next control instead of the next cell.
    setTabKeyNavigation(false);
    setWordWrap(false);
    const int rowHeight = fontMetrics().height() + 4;
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    model_->OnUpdateData = [this] { WriteEditor(); };
    connect(model_, &TDataSetModel::CurrentRowChanged, this, &TDataGridView::FollowDataSet);
    connect(qApp, &QApplication::focusChanged, this, &TDataGridView::EditorFocusLeft);
}

TDataGridView::~TDataGridView() {
    // The model goes after the view: it must tell a half-destroyed view nothing.
    model_->Detach();
}

// The text of the current row's open cell editor goes into its field before a post.
void TDataGridView::WriteEditor() {
    const QModelIndex current = currentIndex();
    auto* editor = qobject_cast<QLineEdit*>(indexWidget(current));
    if (!editor || current.row() != model_->CurrentRow()) return;
    // Unchanged text is skipped, because WriteCell would call Edit and assign the field for
    // nothing.
    if (editor->text() != model_->data(current).toString())
        model_->WriteCell(current, editor->text());
}

int TDataGridView::VisibleRows() const {
    // A viewport of 210 pixels with rows of 20 gives a page of 10. The result is at least 1, so a
    // page key still moves in a very low grid.
    return qMax(1, viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()));
}

void TDataGridView::FollowDataSet(int row) {
    following_ = true;
    if (row < 0 || model_->columnCount() == 0) {
        setCurrentIndex({});
    } else {
        // A kept column past the end falls back to the last one: 5 in a grid of 3 columns gives 2.
        const QModelIndex index =
            model_->index(row, qBound(0, KeptColumn(), model_->columnCount() - 1));
        setCurrentIndex(index);
        scrollTo(index);
    }
    following_ = false;
    verticalHeader()->viewport()->update();
}

void TDataGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    verticalHeader()->viewport()->update();
    if (following_ || !current.isValid()) return;
    ColumnChosen(current.column());
    TDataSet* ds = model_->DataSet();
    if (!ds || !ds->Active() || current.row() == ds->CurrentPosition()) return;
    const int row = current.row();
    Guard(this, [&] { ds->MoveBy(row - ds->CurrentPosition()); });
    // A row that could not be left (its post failed) stays current.
    if (model_->CurrentRow() != row)
        QTimer::singleShot(0, this, [this] { FollowDataSet(model_->CurrentRow()); });
}

void TDataGridView::ControlKeyPress(QKeyEvent* k) {
    TDataSet* ds = model_->DataSet();
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    std::function<void()> move;
    switch (k->key()) {
    case Qt::Key_Up:
        move = [ds] { ds->MoveBy(-1); };
        break;
    case Qt::Key_Down:
        move = [ds] { ds->MoveBy(1); };
        break;
    case Qt::Key_PageUp:
        move = [ds, this] { ds->MoveBy(-VisibleRows()); };
        break;
    case Qt::Key_PageDown:
        move = [ds, this] { ds->MoveBy(VisibleRows()); };
        break;
    case Qt::Key_Home:
        if (ctrl) move = [ds] { ds->First(); };
        break;
    case Qt::Key_End:
        if (ctrl) move = [ds] { ds->Last(); };
        break;
    case Qt::Key_Delete:
    case Qt::Key_Insert:
        // Insert and Ctrl+Delete are ignored here so that they travel on to the parent; plain
        // Delete goes to the table view.
        if (ctrl || k->key() == Qt::Key_Insert) {
            k->ignore(); // the form's menus decide
            return;
        }
        break;
    default:
        break;
    }
    if (move) {
        // The key is accepted even with no open dataset, which keeps the table view from moving
        // the cell on its own.
        if (ds && ds->Active()) Guard(this, move);
        k->accept();
        return;
    }
    QTableView::keyPressEvent(k);
}

void TDataGridView::mouseDoubleClickEvent(QMouseEvent* e) {
    QTableView::mouseDoubleClickEvent(e);
    Guard(this, [this] {
        // A copy is called, so the handler may replace OnDblClick while it runs.
        if (TNotifyEvent handler = OnDblClick) handler(this);
    });
}

// Moving into the grid's own cell editor and back is no exit from the grid.
void TDataGridView::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    if (inEditor_) {
        inEditor_ = false;
        return;
    }
    HandleFocusIn(e);
}

void TDataGridView::focusOutEvent(QFocusEvent* e) {
    QTableView::focusOutEvent(e);
    if (isAncestorOf(QApplication::focusWidget())) {
        inEditor_ = true;
        return;
    }
    HandleFocusOut(e);
}

// The focus went from the cell editor straight to another control.
void TDataGridView::EditorFocusLeft(QWidget* old, QWidget* now) {
    // Moves between the grid and its editors are no exit; a null now, as when the application
    // loses the focus, is one.
    if (!inEditor_ || !old || !isAncestorOf(old) || now == this || isAncestorOf(now)) return;
    inEditor_ = false;
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    HandleFocusOut(&out);
}
