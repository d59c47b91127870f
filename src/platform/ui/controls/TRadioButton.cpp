#include "TRadioButton.h"

#include "platform/ui/app/Guard.h"

TRadioButton::TRadioButton(QWidget* parent, const QString& name, const QString& caption)
    : QRadioButton(caption, parent) {
    setObjectName(name);
    connect(this, &QAbstractButton::clicked, this, Guarded(this, [this](bool checked) {
                if (!checked) return;
                if (TNotifyEvent handler = OnClick) handler(this);
            }));
}

void TRadioButton::SetChecked(bool on) {
    if (on == isChecked()) return;
    setChecked(on);
    if (!on) return;
    if (TNotifyEvent handler = OnClick) handler(this);
}

void TRadioButton::focusInEvent(QFocusEvent* e) {
    QRadioButton::focusInEvent(e);
    HandleFocusIn(e);
}

void TRadioButton::focusOutEvent(QFocusEvent* e) {
    QRadioButton::focusOutEvent(e);
    HandleFocusOut(e);
}

void TRadioButton::keyPressEvent(QKeyEvent* e) {
    HandleKeyPress(e, [this](QKeyEvent* k) { QRadioButton::keyPressEvent(k); });
}
