#pragma once

class QWidget;

// Focus rules shared by forms and screens; they work with any QWidget.

// Whether the control can take the focus: it accepts focus, is enabled, and it and every
// parent up to its window are shown (the window itself may still be hidden).
bool CanFocus(const QWidget* control);

// Moves the focus to the control after `current` in the tab order of its window (from the
// last back to the first; backwards when forward is false). With no current control it
// starts at the window. Returns the control that got the focus, or null.
QWidget* SelectNext(QWidget* current, bool forward = true);

// Takes the focus away from every control of the window. The focused control finishes its
// edit first (its exit runs; a failure there passes on and the focus stays); afterwards the
// window has no focused control.
void DefocusControl(QWidget* window);
