/*
 * Builds the text of a menu item from its caption and shortcut and runs its handler. Triggering
 * the action goes through the guard to Click(), while MatchesKey() only tells whether a key fits
 * and leaves the click to its caller. Changes of caption or shortcut go through UpdateText(),
 * which also decides whether the item is a separator.
 */
#include "TMenuItem.h"

#include "platform/ui/app/Guard.h"
#include "platform/ui/controls/TPopupMenu.h"

#include <QKeyEvent>
#include <QKeySequence>

TMenuItem::TMenuItem(TPopupMenu* menu, const QString& name, const QString& caption,
                     QKeyCombination shortCut)
    : QAction(menu), caption_(caption), shortCut_(shortCut) {
    setObjectName(name);
    UpdateText();
    if (menu) menu->addAction(this);
    connect(this, &QAction::triggered, this, Guarded(this, [this] { Click(); }));
}

void TMenuItem::Click() {
    // Code can call Click() directly, without the check that QAction makes before it triggers.
    if (!isEnabled()) return;
    if (TNotifyEvent handler = OnClick) handler(this);
}

void TMenuItem::SetCaption(const QString& caption) {
    caption_ = caption;
    UpdateText();
}

void TMenuItem::SetShortCut(QKeyCombination shortCut) {
    shortCut_ = shortCut;
    UpdateText();
}

void TMenuItem::UpdateText() {
    setSeparator(IsLine());
    // The shortcut is shown after a tab; it is not registered with Qt.
    const QString keys = ShortCutText(shortCut_);
    setText(keys.isEmpty() ? caption_ : caption_ + QLatin1Char('\t') + keys);
}

static int NormalKey(int key) {
    return key == Qt::Key_Enter ? Qt::Key_Return : key;
}

bool TMenuItem::MatchesKey(const QKeyEvent* e) const {
    if (shortCut_.key() == Qt::Key_unknown || shortCut_.toCombined() == 0 || IsLine()) return false;
    // Leaves out the keypad modifier, which Qt sets for the keypad's Enter and which would
    // otherwise keep it from matching a Return shortcut.
    const Qt::KeyboardModifiers relevant =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return NormalKey(e->key()) == NormalKey(shortCut_.key()) &&
           (e->modifiers() & relevant) == (shortCut_.keyboardModifiers() & relevant);
}

QString TMenuItem::ShortCutText(QKeyCombination shortCut) {
    if (shortCut.toCombined() == 0) return {};
    QString text = QKeySequence(shortCut).toString(QKeySequence::PortableText);
    // Qt's portable name for the key is "Return", so "Alt+Return" becomes "Alt+Enter".
    text.replace(QLatin1String("Return"), QLatin1String("Enter"));
    return text;
}
