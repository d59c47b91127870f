/*
 * Converts dates, times and numbers to text and back. The short date format is the shared state:
 * ToQtDateFormat translates it for writing and ParseOrder takes the field order from it for
 * reading, so both directions follow a change at the next call. The Try functions report
 * unreadable text through their result, and the throwing ones are built on them. The ISO functions
 * use a fixed pattern and ignore the setting.
 */
#include "FormatSettings.h"

#include "Exception.h"

#include <QRegularExpression>
#include <cmath>

namespace FormatSettings {
namespace {

QString g_shortDateFormat = QStringLiteral("dd/mm/yyyy");

// Order of day, month and year in the short date format, and its separator.
struct DateOrder {
    char order[3] = {'d', 'm', 'y'};
    QChar separator = QLatin1Char('/');
};

DateOrder ParseOrder(const QString& format) {
    DateOrder result;
    int n = 0;
    QChar last;
    for (QChar c : format.toLower()) {
        if (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) {
            // Only the first letter of a run counts, so "yyyy-mm-dd" gives y, m, d. The limit on n
            // keeps the writes inside the three slots.
            if (c != last && n < 3) result.order[n++] = c.toLatin1();
        } else if (!c.isSpace()) {
            result.separator = c;
        }
        last = c;
    }
    return result;
}

// Translates the suite's date notation into Qt's (months are 'M' in Qt).
QString ToQtDateFormat(const QString& format) {
    // Letters are mapped one by one, so the run lengths survive: "dd/mm/yyyy" becomes
    // "dd/MM/yyyy". Left in lower case, the m would not mean a month to Qt.
    QString out;
    for (QChar c : format) {
        if (c == QLatin1Char('m'))
            out += QLatin1Char('M');
        else if (c == QLatin1Char('D'))
            out += QLatin1Char('d');
        else if (c == QLatin1Char('Y'))
            out += QLatin1Char('y');
        else
            out += c;
    }
    return out;
}

int ExpandYear(int year, int digits) {
    if (digits > 2) return year;
    // Two-digit years fall within fifty years of the current one.
    const int current = QDate::currentDate().year();
    // The window runs from 49 years back to 50 ahead. If the current year is 2030, 80 stays 2080,
    // while 81 gives 2081, past the limit, and becomes 1981. If it is 2060, 5 gives 2005, too far
    // back, and becomes 2105.
    int candidate = (current / 100) * 100 + year;
    if (candidate > current + 50) candidate -= 100;
    if (candidate <= current - 50) candidate += 100;
    return candidate;
}

} // namespace

QString ShortDateFormat() {
    return g_shortDateFormat;
}
void SetShortDateFormat(const QString& format) {
    g_shortDateFormat = format;
}
QString LongTimeFormat() {
    // DateTimeToStr spells out its own time pattern in Qt's notation, so a change here does not
    // reach it.
    return QStringLiteral("hh:nn:ss");
}

QString DateToStr(const QDate& date) {
    if (!date.isValid()) return {};
    return date.toString(ToQtDateFormat(g_shortDateFormat));
}

QString DateTimeToStr(const QDateTime& dt) {
    if (!dt.isValid()) return {};
    QString text = DateToStr(dt.date());
    // Midnight stands for "no time given"; TryStrToDateTime reads a date alone back as midnight,
    // so the pair agrees.
    if (dt.time() != QTime(0, 0))
        text += QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

QDateTime TryStrToDateTime(const QString& input) {
    const QString text = input.trimmed();
    // One non-digit of whatever kind separates the date parts, so "31-12-2030" is read under
    // "dd/mm/yyyy" too. The time is optional, and so are its seconds.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{1,4})\\D(\\d{1,4})\\D(\\d{1,4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return {};
    const DateOrder order = ParseOrder(g_shortDateFormat);
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString part = m.captured(i + 1);
        const int value = part.toInt();
        switch (order.order[i]) {
        case 'd':
            day = value;
            break;
        case 'm':
            month = value;
            break;
        default:
            // The number of digits typed decides, not the value: "30" is expanded, "0030" stays
            // the year 30.
            year = ExpandYear(value, int(part.size()));
            break;
        }
    }
    const QDate date(year, month, day);
    // The pattern checks only the shape; a 31 February or a month 13 is turned away here.
    if (!date.isValid()) return {};
    QTime time(0, 0);
    if (m.capturedLength(4) > 0) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0);
        if (!time.isValid()) return {};
    }
    return QDateTime(date, time);
}

QDateTime StrToDateTime(const QString& text) {
    QDateTime dt = TryStrToDateTime(text);
    if (!dt.isValid()) throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(text));
    return dt;
}

QString FloatToStr(double value) {
    // Negative zero also compares equal to 0, so it is written without a sign.
    if (value == 0) return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

bool TryStrToFloat(const QString& input, double& value) {
    static const QRegularExpression re(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString text = input.trimmed();
    if (!re.match(text).hasMatch()) return false;
    bool ok = false;
    // From here the caller's value is overwritten even if the result is false, for instance on
    // overflow; text the pattern refuses leaves it untouched.
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

double StrToFloat(const QString& text) {
    double value = 0;
    if (!TryStrToFloat(text, value))
        throw EConvertError(QStringLiteral("'%1' não é um número válido").arg(text));
    return value;
}

bool TryStrToInt64(const QString& input, qint64& value) {
    bool ok = false;
    // Base 10 is fixed, so "010" reads as 10 and "0x1F" fails. A failure, overflow included,
    // leaves 0 in value.
    value = input.trimmed().toLongLong(&ok, 10);
    return ok;
}

QString DateTimeToIso(const QDateTime& dt) {
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool LooksLikeIsoDateTime(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$"));
    // The limit of 26 characters leaves room for six fraction digits: 19 up to the seconds, the
    // point, and six more.
    return text.size() >= 10 && text.size() <= 26 && re.match(text).hasMatch();
}

QDateTime IsoToDateTime(const QString& text) {
    if (!LooksLikeIsoDateTime(text)) return {};
    QString t = text;
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return {};
    QTime time(0, 0);
    if (t.size() > 10) {
        const QString tp = t.mid(11);
        // Taking eight characters drops a fraction: "10:20:30.5" is read as 10:20:30. The shorter
        // "10:20" takes the pattern without seconds.
        time = QTime::fromString(tp.left(8), tp.size() >= 8 ? QStringLiteral("HH:mm:ss")
                                                            : QStringLiteral("HH:mm"));
        if (!time.isValid()) return {};
    }
    return QDateTime(date, time);
}

QLocale LanguageLocale(int language) {
    switch (language) {
    case 2:
        return QLocale(QLocale::Spanish, QLocale::Spain);
    case 3:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    default:
        return QLocale(QLocale::Portuguese, QLocale::Brazil);
    }
}

} // namespace FormatSettings
