#pragma once

#include "Driver.h"
#include "TFieldType.h"

#include <QString>

// What a field of a type makes of a stored cell, read from the cell's bytes without building
// a QVariant: the reads a grid, a report or a loop over every row make. Each gives exactly
// what the field's getter gives on the value TRowStore::ToVariant makes of the cell, and
// goes through that value for the rare cases that need the general conversions (dates, text
// read as a number).
namespace FieldCells {

// As TField::AsString.
QString String(const TCell& cell, TFieldType type);
// As TField::DisplayText.
QString DisplayText(const TCell& cell, TFieldType type);
// As TField::AsFloat and AsInteger, without the field's name in a failure's message.
double Float(const TCell& cell, TFieldType type);
qint64 Integer(const TCell& cell, TFieldType type);

inline bool IsFractionType(TFieldType type) {
    return type == TFieldType::ftFloat || type == TFieldType::ftCurrency ||
           type == TFieldType::ftBCD;
}

} // namespace FieldCells
