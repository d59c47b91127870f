/*
 * Keeps child widgets in a row by watching them: childEvent installs the bar as event filter on
 * each new child, and a child's show, hide or resize then leads back to Arrange(), as do the bar's
 * own resize and show.
 */
#include "TToolBar.h"

#include "platform/ui/controls/TToolButton.h"

#include <QChildEvent>
#include <QPainter>

TToolBar::TToolBar(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAutoFillBackground(true);
    SetColor(Qt::white);
}

void TToolBar::SetColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void TToolBar::Arrange() {
    // Resizing a button below sends its resize event back through eventFilter, which would start a
    // second pass inside this one.
    if (arranging_) return;
    arranging_ = true;
    int x = 0;
    for (QObject* object : children()) {
        auto* w = qobject_cast<QWidget*>(object);
        // isHidden is the child's own state, so children are placed even while the bar itself is
        // not on show.
        if (!w || w->isWindow() || w->isHidden()) continue;
        if (qobject_cast<TToolButton*>(w)) w->resize(w->width(), buttonHeight_);
        w->move(x, 0);
        x += w->width();
    }
    arranging_ = false;
}

void TToolBar::childEvent(QChildEvent* e) {
    QWidget::childEvent(e);
    if (e->added() && e->child()->isWidgetType()) e->child()->installEventFilter(this);
    if (e->removed()) Arrange();
}

bool TToolBar::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Resize:
        if (watched->parent() == this) Arrange();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void TToolBar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Arrange();
}

void TToolBar::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Arrange();
}
