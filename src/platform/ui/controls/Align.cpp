/*
 * Docks child widgets to the edges of their container and gives the remainder to client controls.
 * SetAlign stores the alignment as a dynamic property on the control, then finds or creates the
 * container's single TAligner, which filters events of both and lays the children out again when
 * they change. Arrange works by shrinking one rectangle, so the order of its passes decides who
 * gets the corners.
 */
#include "Align.h"

#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {

const char* const kAlignProperty = "_quira_align";

// Watches a container and its aligned children and re-arranges them.
class TAligner : public QObject {
public:
    // The container is the QObject parent, so the aligner is destroyed with it and container_
    // needs no null check.
    explicit TAligner(QWidget* container) : QObject(container), container_(container) {
        setObjectName(QStringLiteral("qt_aligner"));
        container->installEventFilter(this);
    }

    static TAligner* For(QWidget* container) {
        // The class has no Q_OBJECT macro, so it is found by dynamic_cast and not by qobject_cast.
        for (QObject* child : container->children())
            if (auto* aligner = dynamic_cast<TAligner*>(child)) return aligner;
        return new TAligner(container);
    }

    void Watch(QWidget* child) {
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }

    void Arrange() {
        // setGeometry below sends resize events to the children, which come back through
        // eventFilter; without this flag they would start a nested layout.
        if (busy_) return;
        busy_ = true;
        QRect rest = container_->contentsRect();
        const QObjectList children = container_->children();
        auto place = [&](TAlign wanted) {
            for (QObject* object : children) {
                auto* w = qobject_cast<QWidget*>(object);
                // Hidden controls are skipped, so their space goes to the others.
                if (!w || w->isWindow() || w->isHidden() || GetAlign(w) != wanted) continue;
                switch (wanted) {
                case TAlign::alTop:
                    w->setGeometry(rest.left(), rest.top(), rest.width(), w->height());
                    rest.setTop(rest.top() + w->height());
                    break;
                case TAlign::alBottom:
                    // QRect::bottom() is top + height - 1, hence the + 1. In a rectangle 100 high
                    // from 0, a 20 high control lands at y 80 and the new bottom is 79.
                    w->setGeometry(rest.left(), rest.bottom() + 1 - w->height(), rest.width(),
                                   w->height());
                    rest.setBottom(rest.bottom() - w->height());
                    break;
                case TAlign::alLeft:
                    w->setGeometry(rest.left(), rest.top(), w->width(), rest.height());
                    rest.setLeft(rest.left() + w->width());
                    break;
                case TAlign::alRight:
                    w->setGeometry(rest.right() + 1 - w->width(), rest.top(), w->width(),
                                   rest.height());
                    rest.setRight(rest.right() - w->width());
                    break;
                case TAlign::alClient:
                    // Edge controls may use up more than the container has: 30 and 40 wide in 50
                    // leave -20, which becomes 0. The rectangle isn't reduced here, so several
                    // client controls overlap.
                    w->setGeometry(rest.left(), rest.top(), qMax(0, rest.width()),
                                   qMax(0, rest.height()));
                    break;
                case TAlign::alNone:
                    break;
                }
            }
        };
        place(TAlign::alTop);
        place(TAlign::alBottom);
        place(TAlign::alLeft);
        place(TAlign::alRight);
        place(TAlign::alClient);
        busy_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            // A control moved to another parent still has this filter installed; the parent test
            // ignores its events.
            if (watched == container_ || watched->parent() == container_) Arrange();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* container_;
    bool busy_ = false;
};

} // namespace

void SetAlign(QWidget* control, TAlign align) {
    control->setProperty(kAlignProperty, static_cast<int>(align));
    QWidget* container = control->parentWidget();
    // The property is already stored, so a later layout of a parent can still use it.
    if (!container || control->isWindow()) return;
    TAligner* aligner = TAligner::For(container);
    aligner->Watch(control);
    aligner->Arrange();
}

TAlign GetAlign(const QWidget* control) {
    const QVariant value = control->property(kAlignProperty);
    return value.isValid() ? static_cast<TAlign>(value.toInt()) : TAlign::alNone;
}

// Does nothing for a container that has no aligner yet, as one is created only by SetAlign.
void AlignControls(QWidget* container) {
    for (QObject* child : container->children())
        if (auto* aligner = dynamic_cast<TAligner*>(child)) aligner->Arrange();
}
