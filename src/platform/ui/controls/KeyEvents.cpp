/*
 * Passes a key event through a key-down handler and then a key-press handler, either of which may
 * change or consume it. The first works on the key code and the second on the typed character, so
 * a change to one is converted into the other to keep code and text in step. An event that neither
 * changes comes back as the same object.
 */
#include "KeyEvents.h"

#include "platform/ui/app/Guard.h"

namespace {

int KeyOfChar(QChar ch, int fallback) {
    switch (ch.unicode()) {
    case '\r':
        return Qt::Key_Return;
    case 27:
        return Qt::Key_Escape;
    case '\b':
        return Qt::Key_Backspace;
    case '\t':
        return Qt::Key_Tab;
    default:
        break;
    }
    // Qt's codes for Latin letters are their upper-case code points, so 'a' gives 0x41, which is
    // Qt::Key_A.
    if (ch.unicode() >= 0x20 && ch.unicode() != 0x7f) return ch.toUpper().unicode();
    return fallback;
}

// The shift state is not consulted, so letters come out in lower case: key 0x41 gives "a".
QString TextOfKey(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    default:
        break;
    }
    if (key >= 0x20 && key <= 0xff) return QString(QChar(key)).toLower();
    return {};
}

} // namespace

QChar KeyChar(const QKeyEvent* e) {
    // Tab moves the focus before any handler sees it as a character.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return {};
    const QString text = e->text();
    return text.isEmpty() ? QChar() : text.at(0);
}

QKeyEvent* RunKeyHandlers(QObject* sender, QKeyEvent* e, const TKeyEvent& keyDown,
                          const TKeyPressEvent& keyPress, std::unique_ptr<QKeyEvent>& changed) {
    int key = e->key();
    QString text = e->text();
    if (keyDown) {
        TKeyEvent handler = keyDown; // the handler may replace itself
        // A key set to 0 consumes the event, and the key-press handler then does not run.
        if (!Guard(sender, [&] { handler(sender, key, e->modifiers()); }) || key == 0)
            return nullptr;
        // A new key without text, such as F5, leaves this empty, which skips the key-press handler
        // below.
        if (key != e->key()) text = TextOfKey(key);
    }
    if (keyPress) {
        QChar ch =
            text.isEmpty() || key == Qt::Key_Tab || key == Qt::Key_Backtab ? QChar() : text.at(0);
        if (!ch.isNull()) {
            const QChar typed = ch;
            TKeyPressEvent handler = keyPress;
            if (!Guard(sender, [&] { handler(sender, ch); }) || ch.isNull()) return nullptr;
            if (ch != typed) {
                text = QString(ch);
                key = KeyOfChar(ch, key);
            }
        }
    }
    if (key == e->key() && text == e->text()) return e;
    // `changed` owns the copy, so the returned pointer is valid only while the caller keeps that
    // holder.
    changed = std::make_unique<QKeyEvent>(e->type(), key, e->modifiers(), text, e->isAutoRepeat(),
                                          e->count());
    return changed.get();
}
