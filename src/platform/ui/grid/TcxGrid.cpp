/*
 * Stacks a grid's views over one shared footer and one shared horizontal scroll bar, and keeps one
 * view active. A view joins through AddView in its constructor and leaves through RemoveView in
 * its destructor. SetActiveView then points the footer and the scroll bar at the view being shown.
 */
#include "TcxGrid.h"

#include "platform/ui/controls/Align.h"
#include "platform/ui/grid/TcxGridFooter.h"
#include "platform/ui/grid/TcxGridTableView.h"

#include <QScrollBar>
#include <QVBoxLayout>

TcxGrid::TcxGrid(QWidget* parent, const QString& name) : QFrame(parent) {
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    footer_ = new TcxGridFooter(this);
    footer_->hide();
    scrollBar_ = new QScrollBar(Qt::Horizontal, this);
    scrollBar_->hide();
    layout->addWidget(footer_);
    layout->addWidget(scrollBar_);
    resize(300, 200);
}

TcxGrid::~TcxGrid() {
    // The views go while the grid and its footer are whole.
    const auto views = findChildren<TcxGridTableView*>(Qt::FindDirectChildrenOnly);
    for (TcxGridTableView* view : views)
        delete view;
}

void TcxGrid::SetAlign(TAlign align) {
    ::SetAlign(this, align);
}

void TcxGrid::AddView(TcxGridTableView* view) {
    view->setFrameShape(QFrame::NoFrame);
    // The grid's own scroll bar sits under the footer; the view's stays hidden.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Index 0 keeps views above the footer and the bar; stretch 1 gives them the spare height.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, view, 1);
    connect(view->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &TcxGrid::SyncScrollBar);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, scrollBar_,
            &QScrollBar::setValue);
    // The two bars drive each other without looping, since valueChanged is sent only when the
    // value really changes.
    connect(scrollBar_, &QScrollBar::valueChanged, view->horizontalScrollBar(),
            &QScrollBar::setValue);
    if (!view_)
        SetActiveView(view);
    else
        view->hide();
}

void TcxGrid::RemoveView(TcxGridTableView* view) {
    // Removing the active view leaves the grid with none; no other view takes its place.
    if (view_ == view) {
        view_ = nullptr;
        footer_->SetView(nullptr);
        footer_->hide();
    }
}

void TcxGrid::SetActiveView(TcxGridTableView* view) {
    if (view_ && view_ != view) view_->hide();
    view_ = view;
    if (view_) view_->show();
    footer_->SetView(view);
    UpdateFooter();
    SyncScrollBar();
}

void TcxGrid::UpdateFooter() {
    footer_->setVisible(view_ && view_->OptionsView().Footer());
    footer_->update();
}

void TcxGrid::SyncScrollBar() {
    if (!view_) return;
    QScrollBar* own = view_->horizontalScrollBar();
    // The range comes before the value, because setValue clamps to the range in force.
    scrollBar_->setRange(own->minimum(), own->maximum());
    scrollBar_->setPageStep(own->pageStep());
    scrollBar_->setSingleStep(own->singleStep());
    scrollBar_->setValue(own->value());
    scrollBar_->setVisible(own->maximum() > own->minimum() &&
                           !view_->OptionsView().ColumnAutoWidth());
}
