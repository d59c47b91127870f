#pragma once

#include <QChar>

class QWidget;

// The Enter key of the framework's forms, for their key-press handlers. In a plain data
// grid Enter selects the next column (from the last back to the first) and goes on to the
// grid; in a memo, when memoKeepsEnter, it goes on unchanged to start a new line;
// anywhere else it is consumed and the focus moves to the next control in tab order.
// Other keys pass unchanged.
void EnterNavigation(QWidget* form, QChar& key, bool memoKeepsEnter);
