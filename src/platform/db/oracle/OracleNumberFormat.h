#pragma once

#include <QString>

// Oracle's numbers as text and back, as TO_CHAR, TO_NUMBER and ROUND/TRUNC see them, for an
// engine that holds numbers in binary: values go through their shortest decimal text (15
// significant digits), so 15.193 rounds as the decimal 15.193 it stands for. The session's
// numeric characters are '.' for the decimal point and ',' for groups.
class TOracleNumberFormat {
public:
    // A number written without a mask (Oracle's TM: no trailing zeros, no zero before the
    // point: .5, -.25).
    static QString Text(double value);
    // A number written with a number mask: 9 0 , G . D $ S MI and FM. Too many digits give
    // a row of '#'. Throws EDatabaseError (ORA-01481) for a mask it does not know.
    static QString Format(double value, const QString& mask);
    // A text read as a number, with a mask or without one (null mask). Throws EDatabaseError
    // (ORA-01722) for a text that is no number.
    static double Parse(const QString& text, const QString& mask = {});
    // value rounded (half away from zero) or cut to `places` decimals (negative: to tens,
    // hundreds, ...), in decimal.
    static double Round(double value, int places, bool truncate);
};
