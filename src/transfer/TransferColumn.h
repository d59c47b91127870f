#pragma once

#include "platform/db/TFieldType.h"

#include <QString>
#include <vector>

// One column of a spreadsheet made from a list: the result column it reads, the title it
// carries, how wide the grid shows it, and how its values are written (unknown: as the
// column's declared type makes a field of it).
struct TTransferColumn {
    QString field;
    QString title;
    int widthPixels = 0;
    TFieldType type = TFieldType::ftUnknown;
};

using TTransferColumns = std::vector<TTransferColumn>;
