/*
 * Each conversion tests for null first, then reads directly the types it knows by type id, and
 * sends the rest through ToString to the FormatSettings parsers. Numbers and dates turn into each
 * other as days counted from 30/12/1899, so ToFloat and ToDateTime must keep the same day zero and
 * the same 86400000 milliseconds a day. SameValue builds on these conversions to compare values of
 * different types.
 */
#include "Variants.h"

#include "Exception.h"
#include "FormatSettings.h"

#include <cmath>

namespace Variants {

// A flag counts as a number, so SameValue finds true equal to 1.
bool IsNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool IsDateTime(const QVariant& v) {
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

QString ToString(const QVariant& v) {
    if (IsNull(v)) return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatSettings::FloatToStr(v.toDouble());
    case QMetaType::QDateTime:
        return FormatSettings::DateTimeToStr(v.toDateTime());
    case QMetaType::QDate:
        return FormatSettings::DateToStr(v.toDate());
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    case QMetaType::Bool:
        // Digits instead of Qt's "true" and "false", so that a flag's text can be read back as a
        // number.
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

double ToFloat(const QVariant& v) {
    if (IsNull(v)) return 0;
    if (IsNumber(v)) return v.toDouble();
    if (IsDateTime(v)) {
        // Days since the suite's day zero (30/12/1899), time of day as the fraction.
        const QDateTime dt = v.toDateTime();
        static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
        // 31/12/1899 18:00 is one day and three quarters after day zero and gives 1.75.
        return double(zero.msecsTo(dt)) / 86400000.0;
    }
    return FormatSettings::StrToFloat(ToString(v));
}

qint64 ToInt64(const QVariant& v) {
    if (IsNull(v)) return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::Bool:
        // Read as integers without passing through a double, which is exact for whole numbers only
        // up to 2^53.
        return v.toLongLong();
    default:
        break;
    }
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (IsNumber(v)) return std::llround(v.toDouble());
    const QString text = ToString(v);
    qint64 n = 0;
    if (FormatSettings::TryStrToInt64(text, n)) return n;
    throw EConvertError(QStringLiteral("'%1' não é um número inteiro válido").arg(text));
}

QDateTime ToDateTime(const QVariant& v) {
    if (IsNull(v)) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (IsNumber(v)) {
        static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
        // The inverse of ToFloat: 1.75 gives 31/12/1899 18:00. Rounding to whole milliseconds
        // absorbs the binary error of the fraction.
        return zero.addMSecs(qint64(std::llround(v.toDouble() * 86400000.0)));
    }
    const QString text = ToString(v);
    const QDateTime iso = FormatSettings::IsoToDateTime(text);
    if (iso.isValid()) return iso;
    return FormatSettings::StrToDateTime(text);
}

bool SameValue(const QVariant& a, const QVariant& b) {
    const bool na = IsNull(a), nb = IsNull(b);
    if (na || nb) return na == nb;
    if (IsNumber(a) && IsNumber(b)) return a.toDouble() == b.toDouble();
    // One date is enough to compare as moments: the number 1.75 equals 31/12/1899 18:00, and a
    // text is parsed as a date.
    if (IsDateTime(a) || IsDateTime(b)) return ToDateTime(a) == ToDateTime(b);
    // A number against a text compares as text, so 1 equals "1" but not "01".
    return ToString(a) == ToString(b);
}

} // namespace Variants
