/*
 * Shows many rows with one set of controls. The link reports dataset changes to DataChanged, which
 * runs Arrange to choose the first visible row and put the live panel on the current one, then
 * drops the cached row images. paintEvent makes missing images through RowImage, which lends the
 * live controls another row's values for the length of one render. Scroll bar, mouse, wheel and
 * keys only move the dataset; the panels follow from its notifications.
 */
#include "TDBCtrlGrid.h"

#include "platform/db/TField.h"
#include "platform/ui/app/Guard.h"
#include "platform/ui/dbcontrols/TDBPaintable.h"
#include "platform/ui/dbcontrols/TFieldDataLink.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

TDBCtrlGrid::TDBCtrlGrid(QWidget* parent, const QString& name) : TControl(parent) {
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    panel_ = new QWidget(this);
    panel_->setAutoFillBackground(true);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    // When actionTriggered is emitted, sliderPosition already holds the new place while value is
    // still the old one.
    connect(scrollBar_, &QScrollBar::actionTriggered, this, Guarded(this, [this](int) {
                // The bar moves the current row; the panels follow it.
                MoveTo(scrollBar_->sliderPosition());
            }));
    resize(200, 3 * 40);
    // Gives images_ its first size; paintEvent indexes it by slot.
    DataChanged();
}

TDBCtrlGrid::~TDBCtrlGrid() {
    // The link calls back into the grid, so it is detached while the panel, scroll bar and images
    // still exist.
    link_.SetDataSource(nullptr);
}

void TDBCtrlGrid::SetRowCount(int rows) {
    // PanelHeight divides by the row count, so it may not fall below 1.
    rowCount_ = qMax(1, rows);
    DataChanged();
}

int TDBCtrlGrid::PanelHeight() const {
    return height() / rowCount_;
}

int TDBCtrlGrid::PanelWidth() const {
    return width() - scrollBar_->sizeHint().width();
}

int TDBCtrlGrid::Rows() const {
    TDataSet* ds = link_.DataSet();
    return ds && ds->Active() ? ds->FetchedCount() : 0;
}

int TDBCtrlGrid::PanelIndex() const {
    TDataSet* ds = link_.DataSet();
    if (!ds || !ds->Active() || Rows() == 0) return -1;
    // Relative to the first visible row: position 5 with top_ 3 is slot 2.
    return ds->CurrentPosition() - top_;
}

QRect TDBCtrlGrid::SlotRect(int slot) const {
    return {0, slot * PanelHeight(), PanelWidth(), PanelHeight()};
}

void TDBCtrlGrid::Invalidate() {
    // One null image per slot; each is drawn again when next painted.
    images_.assign(size_t(rowCount_), QPixmap());
    update();
}

void TDBCtrlGrid::DataChanged() {
    // Moving the focus or the panel in Arrange can set off another data change, which must not
    // start a second arrangement inside the first.
    if (arranging_) return;
    Arrange();
    Invalidate();
}

// Keeps the current row on show and puts the live panel on it.
void TDBCtrlGrid::Arrange() {
    arranging_ = true;
    TDataSet* ds = link_.DataSet();
    const int rows = Rows();
    const int current = rows > 0 ? ds->CurrentPosition() : -1;
    if (current < top_) top_ = qMax(0, current);
    // Scrolls just far enough: with 3 panels, 10 rows and top_ 0, current row 5 gives top_ 3.
    if (current >= top_ + rowCount_) top_ = current - rowCount_ + 1;
    // Avoids empty panels at the end when rows have gone: top_ 3 with 4 rows and 3 panels becomes
    // 1. With fewer rows than panels it is 0.
    top_ = qMax(0, qMin(top_, rows - rowCount_));
    scrollBar_->setGeometry(PanelWidth(), 0, width() - PanelWidth(), height());
    const bool more = ds && ds->Active() && !ds->AllFetched();
    // While rows remain unfetched the bar has one step more than the rows known: 50 fetched rows
    // give 0 to 50, and going to 50 asks the dataset for the next row.
    scrollBar_->setRange(0, qMax(0, rows - 1 + (more ? 1 : 0)));
    scrollBar_->setPageStep(rowCount_);
    // setValue does not emit actionTriggered, so this does not come back as a MoveTo.
    scrollBar_->setValue(qMax(0, current));
    if (current >= 0) {
        // The panel is one pixel smaller on each side, leaving room for the frame and the dividing
        // line that paintEvent draws.
        panel_->setGeometry(SlotRect(current - top_).adjusted(1, 1, -1, -1));
        panel_->show();
    } else {
        // No rows: the controls have nothing to show or edit.
        if (panel_->isAncestorOf(QApplication::focusWidget())) setFocus();
        panel_->hide();
    }
    arranging_ = false;
}

void TDBCtrlGrid::MoveTo(int position) {
    TDataSet* ds = link_.DataSet();
    if (!ds || !ds->Active()) return;
    const int rows = Rows();
    // A position past the end is cut back only once all rows are fetched; before that MoveBy may
    // still reach it. With no rows it becomes -1 and nothing moves.
    if (position >= rows && ds->AllFetched()) position = rows - 1;
    if (position < 0 || position == ds->CurrentPosition()) {
        // Puts the scroll bar back on the current row, since the user may have dragged it to a
        // place that was not taken.
        Arrange();
        return;
    }
    ds->MoveBy(position - ds->CurrentPosition());
}

// Draws the panel as another row: every bound control on it shows that row's value for
// the moment of the drawing.
QPixmap TDBCtrlGrid::RowImage(int position) {
    TDataSet* ds = link_.DataSet();
    QList<TDBPaintable*> controls;
    for (QWidget* w : panel_->findChildren<QWidget*>())
        if (auto* c = dynamic_cast<TDBPaintable*>(w)) controls.append(c);
    for (TDBPaintable* c : controls) {
        TField* field = c->PaintLink().Field();
        // A control with no field, or one bound to another dataset, is painted with a null value.
        c->BeginPaintValue(field && c->PaintLink().DataSet() == ds
                               ? ds->RowValue(position, field->Index())
                               : QVariant());
    }
    // The image is made in device pixels, so rows look as sharp as the live panel on a scaled
    // screen.
    QPixmap image(panel_->size() * devicePixelRatioF());
    image.setDevicePixelRatio(devicePixelRatioF());
    image.fill(panel_->palette().color(QPalette::Window));
    // Only the children are rendered; the background is the fill above.
    panel_->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Each begin needs its end, or the live controls would go on showing the other row's value.
    for (TDBPaintable* c : controls)
        c->EndPaintValue();
    return image;
}

void TDBCtrlGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int rows = Rows();
    const int current = PanelIndex();
    for (int slot = 0; slot < rowCount_; ++slot) {
        const QRect r = SlotRect(slot);
        const int position = top_ + slot;
        // The current slot needs no image because the live panel covers it.
        if (position < rows && slot != current) {
            if (images_[size_t(slot)].isNull()) images_[size_t(slot)] = RowImage(position);
            p.drawPixmap(r.topLeft() + QPoint(1, 1), images_[size_t(slot)]);
        }
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(r.bottomLeft(), r.bottomRight());
    }
    if (current >= 0) {
        // The current row's panel is framed.
        p.setPen(QPen(palette().color(QPalette::Highlight), 1));
        p.drawRect(SlotRect(current).adjusted(0, 0, -1, -1));
    }
}

void TDBCtrlGrid::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    DataChanged();
}

void TDBCtrlGrid::mousePressEvent(QMouseEvent* e) {
    // The panel height is 0 when the grid is lower than its row count, hence the minimum of 1.
    const int slot = e->position().toPoint().y() / qMax(1, PanelHeight());
    // The click in the live panel's coordinates, allowing for its one-pixel inset: y 50 with
    // panels of 40 is slot 1, y 9.
    const QPoint inPanel = e->position().toPoint() - SlotRect(slot).topLeft() - QPoint(1, 1);
    Guard(this, [&] {
        if (top_ + slot >= Rows()) return;
        MoveTo(top_ + slot);
        QWidget* target = panel_->childAt(inPanel);
        // A click on something that takes no focus, such as a label, goes to the nearest parent on
        // the panel that does.
        while (target && target != panel_ && target->focusPolicy() == Qt::NoFocus)
            target = target->parentWidget();
        // The focus moves only if the row really landed in the clicked slot; the dataset may have
        // stayed or the panels scrolled.
        if (target && target != panel_ && PanelIndex() == slot)
            target->setFocus(Qt::MouseFocusReason);
    });
}

void TDBCtrlGrid::wheelEvent(QWheelEvent* e) {
    // A wheel notch is 120 units, and smaller turns come out as 0. Turning away from the user is
    // positive, so the sign is reversed to go to earlier rows.
    const int steps = e->angleDelta().y() / 120;
    if (steps == 0) return;
    Guard(this, [&] {
        if (TDataSet* ds = link_.DataSet(); ds && ds->Active()) ds->MoveBy(-steps);
    });
}

// Keys the panel's controls leave alone come up here and move the current row.
void TDBCtrlGrid::ControlKeyPress(QKeyEvent* e) {
    TDataSet* ds = link_.DataSet();
    int move = 0;
    switch (e->key()) {
    case Qt::Key_Up:
        move = -1;
        break;
    case Qt::Key_Down:
        move = 1;
        break;
    case Qt::Key_PageUp:
        move = -rowCount_;
        break;
    case Qt::Key_PageDown:
        move = rowCount_;
        break;
    default:
        // An ignored key goes on to the parent widget.
        e->ignore();
        return;
    }
    if (ds && ds->Active()) Guard(this, [&] { ds->MoveBy(move); });
    // Accepted even with no active dataset, so the movement keys do not reach the parent.
    e->accept();
}
