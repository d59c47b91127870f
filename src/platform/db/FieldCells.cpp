/*
 * Reads a cell by two keys: how the engine stored it and the type of the field that shows it.
 * Numbers and plain text are converted straight from the cell, while dates and text wanted as a
 * number take the longer way through TRowStore::ToVariant and Variants. The results must stay
 * equal to those of the field's getters, so a change to one side needs the same change on the
 * other.
 */
#include "FieldCells.h"

#include "TRowStore.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Variants.h"

#include <cmath>

namespace FieldCells {

QString String(const TCell& cell, TFieldType type) {
    switch (cell.type) {
    case TCellType::Null:
        return {};
    case TCellType::Integer:
        // SQLite-style whole numbers can sit in a fraction column; its value is a float and is
        // written as one.
        return IsFractionType(type) ? FormatSettings::FloatToStr(double(cell.integer))
                                    : QString::number(cell.integer);
    case TCellType::Float:
        return FormatSettings::FloatToStr(cell.real);
    case TCellType::Text:
        // A date column's text is shown as a date.
        if (IsDateTimeType(type)) return Variants::ToString(TRowStore::ToVariant(cell, type));
        [[fallthrough]];
    case TCellType::Blob:
        break;
    }
    // Decoding copies the bytes, so the string outlives the cell's view, which ends at the next
    // move.
    return QString::fromUtf8(cell.bytes.data(), qsizetype(cell.bytes.size()));
}

QString DisplayText(const TCell& cell, TFieldType type) {
    if (cell.type == TCellType::Null) return {};
    // The field's type decides here, not the cell's: text stored in a blob column also shows
    // "(BLOB)". A null has already given empty text.
    if (type == TFieldType::ftBlob) return QStringLiteral("(BLOB)");
    return String(cell, type);
}

double Float(const TCell& cell, TFieldType type) {
    switch (cell.type) {
    case TCellType::Null:
        return 0;
    case TCellType::Integer:
        return double(cell.integer);
    case TCellType::Float:
        return cell.real;
    default:
        return Variants::ToFloat(TRowStore::ToVariant(cell, type));
    }
}

qint64 Integer(const TCell& cell, TFieldType type) {
    switch (cell.type) {
    case TCellType::Null:
        return 0;
    // Past 2^53 the double loses digits: 9007199254740993 comes back as 9007199254740992.
    case TCellType::Integer:
        // A fraction column's value is a float, rounded as any float is.
        return IsFractionType(type) ? std::llround(double(cell.integer)) : cell.integer;
    case TCellType::Float:
        return std::llround(cell.real);
    default:
        return Variants::ToInt64(TRowStore::ToVariant(cell, type));
    }
}

} // namespace FieldCells
