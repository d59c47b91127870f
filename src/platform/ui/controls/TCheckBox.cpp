#include "TCheckBox.h"

#include "platform/ui/app/Guard.h"

TCheckBox::TCheckBox(QWidget* parent, const QString& name, const QString& caption)
    : QCheckBox(caption, parent) {
    setObjectName(name);
    connect(this, &QAbstractButton::clicked, this, Guarded(this, [this] {
                if (TNotifyEvent handler = OnClick) handler(this);
            }));
}

void TCheckBox::SetChecked(bool on) {
    if (on == isChecked()) return;
    setChecked(on);
    if (TNotifyEvent handler = OnClick) handler(this);
}

void TCheckBox::focusInEvent(QFocusEvent* e) {
    QCheckBox::focusInEvent(e);
    HandleFocusIn(e);
}

void TCheckBox::focusOutEvent(QFocusEvent* e) {
    QCheckBox::focusOutEvent(e);
    HandleFocusOut(e);
}

void TCheckBox::keyPressEvent(QKeyEvent* e) {
    HandleKeyPress(e, [this](QKeyEvent* k) { QCheckBox::keyPressEvent(k); });
}
