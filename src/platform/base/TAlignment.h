#pragma once

#include <QtCore/qnamespace.h>

// Horizontal alignment of a text in its frame. One type for the window toolkit and the
// report engine, so that code using both (a listing laid out from a grid) compiles.
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// Qt's horizontal flag for the alignment.
inline Qt::Alignment ToQtAlignment(TAlignment alignment) {
    switch (alignment) {
    case TAlignment::taRightJustify:
        return Qt::AlignRight;
    case TAlignment::taCenter:
        return Qt::AlignHCenter;
    case TAlignment::taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}
