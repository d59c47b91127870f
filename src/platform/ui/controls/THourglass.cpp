/*
 * Pushes an override cursor on construction and pops it on destruction, so nested instances unwind
 * in order.
 */
#include "THourglass.h"

#include <QApplication>
#include <QCursor>

THourglass::THourglass(Qt::CursorShape shape) {
    QApplication::setOverrideCursor(QCursor(shape));
}

THourglass::~THourglass() {
    QApplication::restoreOverrideCursor();
}
