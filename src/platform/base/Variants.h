#pragma once

#include <QDateTime>
#include <QVariant>

// Conversions of the tagged values (NULL, number, text, date-time, bytes) that fields,
// parameters and the common routines pass around. Failures raise EConvertError.
namespace Variants {

inline bool IsNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}
bool IsNumber(const QVariant& v);
bool IsDateTime(const QVariant& v);

// NULL gives empty text; numbers in plain decimal notation; dates in the short date format.
QString ToString(const QVariant& v);
// NULL gives 0; text must be a plain number.
double ToFloat(const QVariant& v);
// NULL gives 0; fractions are rounded to the nearest whole number.
qint64 ToInt64(const QVariant& v);
// NULL gives an invalid date-time; text in ISO form or in the short date format.
QDateTime ToDateTime(const QVariant& v);

// Equality as the database compares values: NULL equals only NULL; numbers by value.
bool SameValue(const QVariant& a, const QVariant& b);

} // namespace Variants
