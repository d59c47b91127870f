/*
 * Turns a number into text by a display format. FormatFloat cuts the format into sections and
 * picks one by the value's sign; Apply then parses that section into prefix, digit pattern and
 * suffix and fits the rounded absolute value into the pattern. Since Apply never writes a sign,
 * FormatFloat adds it afterwards.
 */
#include "FormatFloat.h"

#include "platform/base/FormatSettings.h"

#include <QStringList>
#include <cmath>

namespace {

// Splits on ';' outside quotes.
QStringList Sections(const QString& format) {
    // The list starts with one empty entry, so at(0) exists for every format. Quote marks stay in
    // the sections because Apply reads them again.
    QStringList out{QString()};
    QChar quote;
    for (const QChar ch : format) {
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
        } else if (ch == QLatin1Char(';')) {
            out.append(QString());
            continue;
        }
        out.last().append(ch);
    }
    return out;
}

bool IsPlaceholder(QChar ch) {
    return ch == QLatin1Char('0') || ch == QLatin1Char('#') || ch == QLatin1Char('.') ||
           ch == QLatin1Char(',');
}

QString Group(const QString& digits) {
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes in where the digits left are a multiple of three: for "1234" that is before
        // the 2, giving "1,234".
        if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

QString Apply(const QString& section, double value, bool* nonZero = nullptr) {
    // Literal text before and after the number; the number's pattern between.
    QString prefix, suffix, pattern;
    bool inNumber = false, afterNumber = false;
    QChar quote;
    for (const QChar ch : section) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            else
                (afterNumber || inNumber ? suffix : prefix) += ch;
            continue;
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
            if (inNumber) afterNumber = true;
            continue;
        }
        // The first other character or quote after the pattern ends it, and later placeholders are
        // plain text: "0 / 0" shows 5 as "5 / 0".
        if (IsPlaceholder(ch) && !afterNumber) {
            inNumber = true;
            pattern += ch;
        } else if (inNumber || afterNumber) {
            afterNumber = true;
            suffix += ch;
        } else {
            prefix += ch;
        }
    }
    if (pattern.isEmpty()) return prefix + suffix;

    const int point = int(pattern.indexOf(QLatin1Char('.')));
    const QString whole = point < 0 ? pattern : pattern.left(point);
    const QString fraction = point < 0 ? QString() : pattern.mid(point + 1);
    const bool grouping = whole.contains(QLatin1Char(','));
    const int minWhole = int(whole.count(QLatin1Char('0')));
    const int maxDecimals =
        int(fraction.count(QLatin1Char('0')) + fraction.count(QLatin1Char('#')));
    // Decimals are kept up to the last '0' of the pattern: "0.0#" shows 2 as "2.0" and 1.25 as
    // "1.25".
    int minDecimals = 0;
    for (int i = 0; i < fraction.size(); ++i)
        if (fraction.at(i) == QLatin1Char('0')) minDecimals = i + 1;

    const double scale = std::pow(10.0, maxDecimals);
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    // Tells the caller whether digits other than 0 remain: -0.004 under "0.00" rounds to 0 and
    // gets no minus.
    if (nonZero) *nonZero = rounded != 0;
    QString digits = QString::number(rounded, 'f', maxDecimals);
    QString intPart = digits, fracPart;
    if (const int dot = int(digits.indexOf(QLatin1Char('.'))); dot >= 0) {
        intPart = digits.left(dot);
        fracPart = digits.mid(dot + 1);
    }
    while (fracPart.size() > minDecimals && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    // Without a '0' among the whole digits a lone zero is dropped, so "#.##" shows 0.5 as ".5".
    if (intPart == QLatin1String("0") && minWhole == 0) intPart.clear();
    // Padding comes before grouping, so "0,000" shows 12 as "0,012".
    while (intPart.size() < minWhole)
        intPart.prepend(QLatin1Char('0'));
    QString number = grouping ? Group(intPart) : intPart;
    if (!fracPart.isEmpty()) number += QLatin1Char('.') + fracPart;
    if (number.isEmpty()) number = QStringLiteral("0");
    return prefix + number + suffix;
}

} // namespace

QString FormatFloat(const QString& format, double value) {
    if (format.isEmpty()) return FormatSettings::FloatToStr(value);
    const QStringList sections = Sections(format);
    // An empty section falls through to the first one.
    if (value == 0 && sections.size() > 2 && !sections.at(2).isEmpty())
        return Apply(sections.at(2), value);
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty())
        return Apply(sections.at(1), value);
    bool nonZero = false;
    const QString text = Apply(sections.at(0), value, &nonZero);
    // A negative number in the positive section carries its sign, unless it rounds to 0.
    return value < 0 && nonZero ? QLatin1Char('-') + text : text;
}
