/*
 * Turns Qt focus and key events into the control's enter, exit and key handlers, with enter and
 * exit run through the guard.
 */
#include "TWinControl.h"

#include "platform/ui/app/Guard.h"
#include "platform/ui/controls/KeyEvents.h"

#include <QWidget>

TWinControl::~TWinControl() = default;

void TWinControl::DoEnter() {
    if (TNotifyEvent handler = OnEnter) handler(Widget());
}

void TWinControl::DoExit() {
    if (TNotifyEvent handler = OnExit) handler(Widget());
}

QWidget* TWinControl::Widget() {
    // TWinControl is no QWidget itself; the dynamic cast crosses to the widget base of the
    // complete object and gives null if there is none.
    return dynamic_cast<QWidget*>(this);
}

TWinControl* TWinControl::Of(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* control = dynamic_cast<TWinControl*>(w)) return control;
        if (w->isWindow()) break;
    }
    return nullptr;
}

static bool IsWindowSwitch(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

void TWinControl::HandleFocusIn(QFocusEvent* e) {
    // Set even on a window switch, so a control that got the focus along with its window still
    // runs its exit later.
    focused_ = true;
    if (IsWindowSwitch(e->reason())) return;
    Guard(Widget(), [this] { DoEnter(); });
}

void TWinControl::HandleFocusOut(QFocusEvent* e) {
    if (IsWindowSwitch(e->reason())) return;
    if (!focused_) return;
    focused_ = false;
    if (exitDone_) { // DefocusControl ran the exit already
        exitDone_ = false;
        return;
    }
    Guard(Widget(), [this] { DoExit(); });
}

QKeyEvent* TWinControl::RunKeys(QKeyEvent* e, std::unique_ptr<QKeyEvent>& changed) {
    return RunKeyHandlers(Widget(), e, OnKeyDown, OnKeyPress, changed);
}
