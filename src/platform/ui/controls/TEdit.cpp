/*
 * Adds change, click and double-click notifications and a character case to a line edit. The mouse
 * handlers run after Qt's own handling, so they see its result. Typed letters are converted before
 * QLineEdit receives them, so the text never shows the wrong case in between.
 */
#include "TEdit.h"

#include "platform/ui/app/Guard.h"

#include <QMouseEvent>

TEdit::TEdit(QWidget* parent, const QString& name) : TControl(parent) {
    setObjectName(name);
    connect(this, &QLineEdit::textChanged, this, Guarded(this, [this] {
                if (TNotifyEvent handler = OnChange) handler(this);
            }));
}

// Converts the present text at once, which runs OnChange if the text differs; ecNormal leaves it
// as it is.
void TEdit::SetCharCase(TCharCase charCase) {
    charCase_ = charCase;
    if (charCase == TCharCase::ecUpperCase) setText(text().toUpper());
    if (charCase == TCharCase::ecLowerCase) setText(text().toLower());
}

void TEdit::ControlKeyPress(QKeyEvent* k) {
    if (charCase_ == TCharCase::ecNormal || k->text().isEmpty()) {
        QLineEdit::keyPressEvent(k);
        return;
    }
    const QString text =
        charCase_ == TCharCase::ecUpperCase ? k->text().toUpper() : k->text().toLower();
    // The conversion needs a copy of the event: with ecUpperCase, a typed "a" reaches QLineEdit as
    // "A".
    QKeyEvent converted(k->type(), k->key(), k->modifiers(), text, k->isAutoRepeat(), k->count());
    QLineEdit::keyPressEvent(&converted);
    // The caller sees only k, so the outcome recorded on the copy must be carried back.
    k->setAccepted(converted.isAccepted());
}

void TEdit::mouseReleaseEvent(QMouseEvent* e) {
    QLineEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton)
        Guard(this, [this] {
            if (TNotifyEvent handler = OnClick) handler(this);
        });
}

void TEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    QLineEdit::mouseDoubleClickEvent(e);
    Guard(this, [this] {
        if (TNotifyEvent handler = OnDblClick) handler(this);
    });
}
