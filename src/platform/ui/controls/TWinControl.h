#pragma once

#include "platform/ui/app/UiTypes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <memory>

class QWidget;

// What the toolkit's focusable controls share, mixed into their Qt widget classes: enter
// and exit events (a control finishes its edit in DoExit), and key events seen before
// the widget's own key handling. Found from any QWidget with dynamic_cast.
class TWinControl {
public:
    TWinControl() = default;
    TWinControl(const TWinControl&) = delete;
    TWinControl& operator=(const TWinControl&) = delete;
    virtual ~TWinControl();

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

    // Runs OnEnter.
    virtual void DoEnter();
    // Runs OnExit. Controls bound to data write their pending edit first and override this.
    virtual void DoExit();

    QWidget* Widget();

    // The control that a focused widget belongs to (itself or an ancestor inside its window).
    static TWinControl* Of(QWidget* widget);

protected:
    // To be called from the widget's focusInEvent/focusOutEvent: switching windows or
    // opening a context menu is no enter or exit.
    void HandleFocusIn(QFocusEvent* e);
    void HandleFocusOut(QFocusEvent* e);
    // To be called from keyPressEvent with the widget's own handling as `base`.
    template <class Base> void HandleKeyPress(QKeyEvent* e, Base&& base);

private:
    QKeyEvent* RunKeys(QKeyEvent* e, std::unique_ptr<QKeyEvent>& changed);
    friend void DefocusControl(QWidget* window);
    bool exitDone_ = false;
    // Between a focus-in and the matching focus-out: a control that takes the focus back
    // inside its own exit makes Qt send a focus-out to a widget that never had it.
    bool focused_ = false;
};

template <class Base> void TWinControl::HandleKeyPress(QKeyEvent* e, Base&& base) {
    std::unique_ptr<QKeyEvent> changed;
    QKeyEvent* pass = RunKeys(e, changed);
    if (!pass) {
        e->accept();
        return;
    }
    base(pass);
    e->setAccepted(pass->isAccepted());
}

// A Qt widget class with the control's events wired in, so that each control does not
// write them out again: enter after the widget's own focus-in, exit after its focus-out,
// and the key handlers before the widget's own handling of a key (ControlKeyPress).
template <class Widget> class TControl : public Widget, public TWinControl {
public:
    using Widget::Widget;

protected:
    void focusInEvent(QFocusEvent* e) override {
        Widget::focusInEvent(e);
        HandleFocusIn(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        Widget::focusOutEvent(e);
        HandleFocusOut(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        HandleKeyPress(e, [this](QKeyEvent* k) { ControlKeyPress(k); });
    }
    // The control's own handling of a key that the key handlers let through.
    virtual void ControlKeyPress(QKeyEvent* k) { Widget::keyPressEvent(k); }
};
