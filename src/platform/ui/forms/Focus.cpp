/*
 * Decides whether a widget can take the focus, moves the focus along Qt's focus chain, and takes
 * it away once the control's exit has run.
 */
#include "Focus.h"

#include "platform/ui/controls/TWinControl.h"

#include <QWidget>

bool CanFocus(const QWidget* control) {
    if (!control || control->focusPolicy() == Qt::NoFocus || !control->isEnabled()) return false;
    // isHidden is used because isVisible would be false for every control of a window not yet
    // shown.
    for (const QWidget* w = control; w && !w->isWindow(); w = w->parentWidget())
        if (w->isHidden()) return false;
    return !control->isWindow();
}

static bool TakesTabFocus(const QWidget* w, const QWidget* window) {
    // A widget with a focus proxy is passed over, since setFocus on it would go to the proxy.
    return w->window() == window && !w->focusProxy() &&
           (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && CanFocus(w);
}

QWidget* SelectNext(QWidget* current, bool forward) {
    if (!current) return nullptr;
    QWidget* window = current->window();
    QWidget* start = current;
    QWidget* w = forward ? start->nextInFocusChain() : start->previousInFocusChain();
    // The chain is a ring, so the walk ends back at start, which is not itself a candidate.
    for (; w && w != start; w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (TakesTabFocus(w, window)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return w;
        }
    }
    return nullptr;
}

void DefocusControl(QWidget* window) {
    if (!window) return;
    QWidget* focused = window->window()->focusWidget();
    if (!focused) return;
    TWinControl* control = TWinControl::Of(focused);
    if (control) {
        control->DoExit();
        control->exitDone_ = true;
    }
    focused->clearFocus();
    if (control) { // no focus-out came when the window is inactive
        control->exitDone_ = false;
        control->focused_ = false;
    }
}
