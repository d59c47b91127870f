#include "EnterNavigation.h"

#include "platform/ui/forms/Focus.h"
#include "platform/ui/grid/TDBGrid.h"

#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The control of that kind the focused widget belongs to (a grid's cell editor belongs to
// its grid), looking no further than the form.
template <class T> T* Enclosing(QWidget* focused, QWidget* form) {
    for (QWidget* w = focused; w && w != form; w = w->parentWidget())
        if (auto* found = qobject_cast<T*>(w)) return found;
    return nullptr;
}

} // namespace

void EnterNavigation(QWidget* form, QChar& key, bool memoKeepsEnter) {
    if (key != QChar(13)) return;
    QWidget* focused = form->focusWidget();
    if (TDBGrid* grid = Enclosing<TDBGrid>(focused, form)) {
        const int count = grid->FieldCount();
        if (count > 0) grid->SetSelectedIndex((grid->SelectedIndex() + 1) % count);
        return;
    }
    if (memoKeepsEnter &&
        (Enclosing<QPlainTextEdit>(focused, form) || Enclosing<QTextEdit>(focused, form)))
        return;
    key = QChar();
    SelectNext(focused ? focused : form);
}
