#pragma once

#include <Qt>

// Shows the hourglass (wait) cursor for as long as it lives, and puts the former cursor
// back on every way out of the scope, exceptions included.
class THourglass {
public:
    explicit THourglass(Qt::CursorShape shape = Qt::WaitCursor);
    ~THourglass();
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};
