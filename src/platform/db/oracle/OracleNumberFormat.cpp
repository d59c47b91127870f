/*
 * Converts doubles to Oracle-style number text and back by working on decimal digits rather than
 * on the binary value. A mask is read into a TMask first, which both Format and Parse consult.
 * Format rounds through Round, lays the digits over the mask from right to left, and only then
 * places the sign and the currency. Nothing is kept between calls; an unknown mask or an
 * unreadable number ends in an EDatabaseError with its ORA code.
 */
#include "OracleNumberFormat.h"

#include "platform/db/EDatabaseError.h"

#include <QRegularExpression>

#include <cmath>

namespace {

[[noreturn]] void BadMask() {
    throw EDatabaseError(QStringLiteral("ORA-01481: modelo de formato de número inválido"));
}

[[noreturn]] void BadNumber() {
    throw EDatabaseError(QStringLiteral("ORA-01722: número inválido"));
}

// What a mask asks for once it is read. The commas stay in the integer part because Format walks
// it position by position; the length of the fraction is the number of decimals.
struct TMask {
    bool fillMode = false;
    QString integer;  // '9', '0' and ',' of the integer part, left to right
    QString fraction; // '9' and '0' after the point
    bool point = false;
    bool dollar = false;
    enum { Default, LeadingS, TrailingS, TrailingMI } sign = Default;
    int width = 0; // the mask's positions, for the row of '#'
};

// Reads the mask from left to right, ignoring case. FM999G990D00 gives fillMode, integer
// "999,990", fraction "00" and width 10, since FM takes up no position.
TMask ReadMask(const QString& text) {
    TMask m;
    const QString s = text.toUpper();
    int i = 0;
    const int n = int(s.size());
    auto at = [&](const char* w) { return QStringView(s).mid(i).startsWith(QLatin1String(w)); };
    while (i < n) {
        const QChar c = s[i];
        if (at("FM")) {
            m.fillMode = true;
            i += 2;
            continue;
        }
        // MI is a sign only as the last two characters; elsewhere its M ends in BadMask.
        if (at("MI") && i + 2 == n) {
            m.sign = TMask::TrailingMI;
            i += 2;
            ++m.width;
            continue;
        }
        // A leading S may have only FM before it, hence index 2.
        if (c == QLatin1Char('S') && (i == 0 || (i == 2 && m.fillMode))) {
            m.sign = TMask::LeadingS;
        } else if (c == QLatin1Char('S') && i + 1 == n) {
            m.sign = TMask::TrailingS;
        } else if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            (m.point ? m.fraction : m.integer) += c;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('G')) {
            // A group separator needs a digit before it and cannot stand among the decimals.
            if (m.point || m.integer.isEmpty()) BadMask();
            m.integer += QLatin1Char(',');
        } else if (c == QLatin1Char('.') || c == QLatin1Char('D')) {
            if (m.point) BadMask();
            m.point = true;
        } else if (c == QLatin1Char('$')) {
            m.dollar = true;
        } else {
            BadMask();
        }
        ++m.width;
        ++i;
    }
    return m;
}

} // namespace

// Rounds on 15 significant digits. For 15.193 to 2 places the exponent is 1, keep is 4, kept is
// 1519 and the next digit is 3, so the result is 1519e-2 = 15.19.
double TOracleNumberFormat::Round(double value, int places, bool truncate) {
    if (!std::isfinite(value) || value == 0) return value;
    const bool negative = value < 0;
    const QString e = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde+XX
    const QString digits = e.left(1) + e.mid(2, 14);
    const int exponent = e.mid(e.indexOf(QLatin1Char('e')) + 1).toInt();
    const int keep = exponent + 1 + places; // leading digits kept
    if (keep >= digits.size()) return value;
    // The cut lies above the first digit by at least one place: 0.004 to 1 place has keep = -1 and
    // cannot round up.
    if (keep < 0) return 0;
    // With keep == 0 no digit is left, yet the first one can still round up: 0.06 to 1 place gives
    // 1e-1.
    qint64 kept = keep == 0 ? 0 : digits.left(keep).toLongLong();
    if (!truncate && digits[keep] >= QLatin1Char('5')) ++kept;
    // A carry needs no special case because kept is an integer: 9.99 to 1 place turns 99 into 100,
    // read as 100e-1 = 10.
    const double r = QStringLiteral("%1e%2").arg(kept).arg(exponent + 1 - keep).toDouble();
    return negative ? -r : r;
}

QString TOracleNumberFormat::Text(double value) {
    if (value == 0) return QStringLiteral("0");
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        const int magnitude = int(std::floor(std::log10(std::fabs(value))));
        // The exponent form is replaced by plain decimals that keep 15 significant digits:
        // 0.00001234 has magnitude -5 and so asks for 19 decimals.
        s = QString::number(value, 'f', std::max(0, 14 - magnitude));
    }
    // Zeros are cut only when there is a point; otherwise a large whole number would lose digits
    // that count.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
    if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
    return s;
}

QString TOracleNumberFormat::Format(double value, const QString& maskText) {
    const TMask m = ReadMask(maskText);
    const int decimals = int(m.fraction.size());
    // Rounding comes before the width check, so a carry is noticed: 999.6 under 999 becomes 1000
    // and gives "####".
    const double rounded = Round(value, decimals, false);
    // The sign is taken after rounding, so -0.001 with two decimals shows no minus.
    const bool negative = rounded < 0;
    const QString plain = QString::number(std::fabs(rounded), 'f', decimals);
    QString whole = plain.section(QLatin1Char('.'), 0, 0);
    const QString fraction = plain.section(QLatin1Char('.'), 1);
    if (whole == QLatin1String("0")) whole.clear();
    int positions = 0;
    for (QChar c : m.integer)
        positions += c != QLatin1Char(',');
    if (whole.size() > positions) return QString(m.width + 1, QLatin1Char('#'));

    // Zeros are written from the leftmost 0 of the mask on; a zero without decimals shows 0.
    const qsizetype firstZero = m.integer.indexOf(QLatin1Char('0'));
    QString integer;
    qsizetype digit = whole.size() - 1;
    // `digit` is the next digit of `whole` to place and drops below 0 when they run out. 1234.5
    // under 9G990D00 gives "1,234.50"; 5 leaves the comma's position blank.
    for (qsizetype p = m.integer.size() - 1; p >= 0; --p) {
        const bool forced = firstZero >= 0 && p >= firstZero;
        if (m.integer[p] == QLatin1Char(',')) {
            integer.prepend(digit >= 0 || forced ? QLatin1Char(',') : QLatin1Char(' '));
        } else if (digit >= 0) {
            integer.prepend(whole[digit--]);
        } else {
            integer.prepend(forced ? QLatin1Char('0') : QLatin1Char(' '));
        }
    }
    if (whole.isEmpty() && decimals == 0 && firstZero < 0 && !integer.isEmpty())
        integer[integer.size() - 1] = QLatin1Char('0');

    QString digits = fraction;
    // With FM, trailing zeros go only where the mask has a 9: a fraction of "50" under 99 becomes
    // "5", while "00" under 09 keeps its first zero.
    if (m.fillMode)
        while (!digits.isEmpty() && m.fraction[digits.size() - 1] == QLatin1Char('9') &&
               digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
    QString number = integer + (m.point ? QStringLiteral(".") : QString()) + digits;

    // The sign and the currency go just before the first character written.
    qsizetype first = 0;
    while (first < number.size() && number[first] == QLatin1Char(' '))
        ++first;
    QString before = m.dollar ? QStringLiteral("$") : QString();
    QString after;
    switch (m.sign) {
    case TMask::Default:
        before.prepend(negative ? QLatin1Char('-') : QLatin1Char(' '));
        break;
    case TMask::LeadingS:
        before.prepend(negative ? QLatin1Char('-') : QLatin1Char('+'));
        break;
    case TMask::TrailingS:
        after = negative ? QStringLiteral("-") : QStringLiteral("+");
        break;
    case TMask::TrailingMI:
        after = negative ? QStringLiteral("-") : QStringLiteral(" ");
        break;
    }
    number.insert(first, before);
    number += after;
    return m.fillMode ? number.trimmed() : number;
}

// The mask decides which symbols are stripped and whether a sign may trail; a null mask skips all
// of that, while an unknown one throws as in Format.
double TOracleNumberFormat::Parse(const QString& text, const QString& mask) {
    QString t = text.trimmed();
    if (!mask.isNull()) {
        const TMask m = ReadMask(mask);
        t.remove(QLatin1Char(','));
        if (m.dollar) t.remove(QLatin1Char('$'));
        if ((m.sign == TMask::TrailingMI || m.sign == TMask::TrailingS) &&
            (t.endsWith(QLatin1Char('-')) || t.endsWith(QLatin1Char('+')))) {
            // A trailing sign moves to the front: "12-" under 99MI becomes "-12".
            t = t.right(1) + t.left(t.size() - 1).trimmed();
            if (t.startsWith(QLatin1Char('+'))) t.remove(0, 1);
        }
    }
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!number.match(t).hasMatch()) BadNumber();
    return t.toDouble();
}
