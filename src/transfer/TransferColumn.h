#pragma once

#include "platform/base/ValueTexts.h"
#include "platform/db/TFieldType.h"

#include <QString>
#include <vector>

// One column of a spreadsheet made from a list: the result column it reads, the title it
// carries, how wide the grid shows it, and how its values are written (unknown: as the
// column's declared type makes a field of it; with words, as the words, in text cells).
struct TTransferColumn {
    QString field;
    QString title;
    int widthPixels = 0;
    TFieldType type = TFieldType::ftUnknown;
    TValueTexts words = {};
};

using TTransferColumns = std::vector<TTransferColumn>;
