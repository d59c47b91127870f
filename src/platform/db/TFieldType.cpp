/*
 * Turns a column's declared SQL type into the field kind and the limit that fields work with, and
 * sorts the kinds into numeric, date and large-object groups. The two declaration functions parse
 * the same text independently: one picks how values are held, the other how long or large they may
 * be. Both trim the text and ignore letter case. A declaration that gives no usable limit leaves
 * the TFieldLimit as constructed.
 */
#include "TFieldType.h"

#include <QRegularExpression>

QString FieldTypeName(TFieldType type) {
    switch (type) {
    case TFieldType::ftString:
        return QStringLiteral("String");
    case TFieldType::ftSmallint:
        return QStringLiteral("Smallint");
    case TFieldType::ftInteger:
        return QStringLiteral("Integer");
    case TFieldType::ftWord:
        return QStringLiteral("Word");
    case TFieldType::ftBoolean:
        return QStringLiteral("Boolean");
    case TFieldType::ftFloat:
        return QStringLiteral("Float");
    case TFieldType::ftCurrency:
        return QStringLiteral("Currency");
    case TFieldType::ftBCD:
        return QStringLiteral("BCD");
    case TFieldType::ftDate:
        return QStringLiteral("Date");
    case TFieldType::ftTime:
        return QStringLiteral("Time");
    case TFieldType::ftDateTime:
        return QStringLiteral("DateTime");
    case TFieldType::ftBlob:
        return QStringLiteral("Blob");
    case TFieldType::ftMemo:
        return QStringLiteral("Memo");
    case TFieldType::ftLargeint:
        return QStringLiteral("Largeint");
    case TFieldType::ftUnknown:
        // With no default label, a compiler can warn when a new kind is missing from this switch.
        break;
    }
    return QStringLiteral("Unknown");
}

// Boolean is not counted as numeric, so TField::Coerce treats it as text.
bool IsNumericType(TFieldType t) {
    switch (t) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftLargeint:
        return true;
    default:
        return false;
    }
}

bool IsDateTimeType(TFieldType t) {
    return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime;
}

bool IsBlobType(TFieldType t) {
    return t == TFieldType::ftBlob || t == TFieldType::ftMemo;
}

// The tests run from specific to loose and the first match wins, so their order matters. LONG is
// compared whole, which lets LONG RAW go on to the RAW test and become a blob. Date and timestamp
// declarations all give ftDateTime, and ftUnknown is returned only for an empty declaration.
TFieldType FieldTypeFromDeclaration(const QString& declared) {
    const QString d = declared.trimmed().toUpper();
    if (d.isEmpty()) return TFieldType::ftUnknown;
    if (d.startsWith(QLatin1String("DATE")) || d.startsWith(QLatin1String("TIMESTAMP")) ||
        d == QLatin1String("DATETIME"))
        return TFieldType::ftDateTime;
    if (d.contains(QLatin1String("CLOB")) || d == QLatin1String("LONG") ||
        d == QLatin1String("TEXT"))
        return TFieldType::ftMemo;
    if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("RAW")))
        return TFieldType::ftBlob;
    if (d.contains(QLatin1String("CHAR"))) return TFieldType::ftString;
    if (d.startsWith(QLatin1String("NUMBER")) || d.startsWith(QLatin1String("NUMERIC")) ||
        d.startsWith(QLatin1String("DECIMAL"))) {
        // NUMBER(p,0) with a small precision holds whole numbers; anything else floats.
        static const QRegularExpression re(
            QStringLiteral("^\\w+\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)$"));
        const auto m = re.match(d);
        // A missing scale counts as zero, so NUMBER(9) and NUMBER(9,0) both give ftInteger, while
        // NUMBER(12,2) floats. NUMBER alone or with a negative scale does not match the pattern
        // and floats too.
        if (m.hasMatch() && (m.captured(2).isEmpty() || m.captured(2).toInt() == 0)) {
            const int precision = m.captured(1).toInt();
            // Each step is the most digits that surely fit: 4 in 16 bits, 9 in 32 and 18 in 64.
            // NUMBER(19) could exceed a qint64, so it falls through to float.
            if (precision <= 4) return TFieldType::ftSmallint;
            if (precision <= 9) return TFieldType::ftInteger;
            if (precision <= 18) return TFieldType::ftLargeint;
        }
        return TFieldType::ftFloat;
    }
    if (d.contains(QLatin1String("INT"))) return TFieldType::ftInteger;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
        d.contains(QLatin1String("DOUB")))
        return TFieldType::ftFloat;
    return TFieldType::ftString;
}

TFieldLimit FieldLimitFromDeclaration(const QString& declared) {
    // NAME(n) or NAME(p, s), with Oracle's optional BYTE/CHAR after a length.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([A-Z][A-Z0-9 "
                       "]*?)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(-?\\d+)\\s*)?(?:BYTE|CHAR)?\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    TFieldLimit limit;
    const QString d = declared.trimmed().toUpper();
    const auto m = re.match(d);
    // Without a length in parentheses the whole declaration serves as the name, so a bare VARCHAR2
    // is still seen as text but gets no size.
    const QString name = m.hasMatch() ? m.captured(1).trimmed() : d;
    // Only these three names take a precision: FLOAT(126) or TIMESTAMP(6) matches the pattern but
    // sets no limit.
    const bool numeric = name == QLatin1String("NUMBER") || name == QLatin1String("NUMERIC") ||
                         name == QLatin1String("DECIMAL");
    const bool text = !numeric && name.contains(QLatin1String("CHAR"));
    if (text) {
        // Oracle's CHAR and NCHAR without a length hold one character.
        if (m.hasMatch())
            limit.size = m.captured(2).toInt();
        else if (name == QLatin1String("CHAR") || name == QLatin1String("NCHAR") ||
                 name == QLatin1String("CHARACTER"))
            limit.size = 1;
    } else if (numeric && m.hasMatch()) {
        const int precision = m.captured(2).toInt();
        // NUMBER(5) is read as NUMBER(5,0), which leaves all 5 digits before the point when
        // TField::Fits subtracts the scale.
        const int scale = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        // Negative scales and scales beyond the precision are left to the engine.
        if (precision >= 1 && precision <= 38 && scale >= 0 && scale <= precision) {
            limit.precision = precision;
            limit.scale = scale;
        }
    }
    return limit;
}
