/*
 * Paints a view's summaries in boxes placed by the bounds of its columns. The view's
 * FooterInvalidated signal asks for a repaint, and the texts come from values worked out earlier.
 */
#include "TcxGridFooter.h"

#include "platform/ui/grid/TcxGridTableView.h"

#include <QPainter>

TcxGridFooter::TcxGridFooter(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void TcxGridFooter::SetView(TcxGridTableView* view) {
    // Without this the former view would go on triggering repaints.
    if (view_) disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (view_)
        connect(view_, &TcxGridTableView::FooterInvalidated, this, qOverload<>(&QWidget::update));
    update();
}

QSize TcxGridFooter::sizeHint() const {
    return {100, fontMetrics().height() + 10};
}

void TcxGridFooter::paintEvent(QPaintEvent*) {
    if (!view_) return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(rect().topLeft(), rect().topRight());
    // Column bounds are relative to the view's viewport, so they are shifted into the footer's
    // coordinates: a viewport at 21 and a footer at 1 in the parent give an offset of 20. The
    // parent must be an ancestor of both.
    const int offset = view_->viewport()->mapTo(parentWidget(), QPoint()).x() - x();
    p.setClipRect(QRect(offset, 0, view_->viewport()->width(), height()));
    for (int i = 0; i < view_->ColumnCount(); ++i) {
        TcxGridDBColumn* column = view_->Columns(i);
        const QRect bounds = view_->ColumnBounds(column);
        if (bounds.isEmpty()) continue;
        // Passing false keeps painting from fetching every row of the dataset.
        const QString text = view_->Summary().FooterTextOf(column, false);
        if (text.isEmpty()) continue;
        const QRect box(offset + bounds.left() + 2, 3, bounds.width() - 4, height() - 6);
        p.fillRect(box, palette().color(QPalette::Base).darker(102));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.topLeft(), box.bottomLeft());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomRight());
        p.setPen(palette().color(QPalette::Text));
        p.drawText(box.adjusted(4, 0, -4, 0),
                   int(ToQtAlignment(column->Alignment()) | Qt::AlignVCenter | Qt::TextSingleLine),
                   text);
    }
}
