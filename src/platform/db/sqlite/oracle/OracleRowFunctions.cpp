/*
 * Implements Oracle's single-row functions as SQLite callbacks that work on the engine's own
 * values, with dates carried as ISO text. A call enters through a Guarded wrapper, which runs the
 * function and turns a thrown EDatabaseError into the statement's error. The function screens its
 * arguments for NULL, converts them with helpers such as TextOf, NumberOf and DateOf, and hands
 * its answer to a Result helper that applies Oracle's rules for empty text, overflow and year
 * range. One table pairs the SQL names with the wrappers, and Register and Unregister both walk
 * it, so a new entry is covered by both.
 */
#include "OracleRowFunctions.h"

#include "platform/db/EDatabaseError.h"
#include "platform/db/oracle/OracleNumberFormat.h"
#include "platform/db/sqlite/SqliteApi.h"

#include <QDateTime>
#include <QRegularExpression>
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <optional>

namespace OracleRowFunctions {
namespace {

using SqliteApi::Text;

// Throws instead of setting the result, so helpers several calls deep can abandon a function. It
// may only be reached from code running under Guarded, which catches this exception type.
[[noreturn]] void Fail(const QString& text) {
    throw EDatabaseError(text);
}

// Oracle has no empty text: '' is NULL.
bool IsNull(sqlite3_value* v) {
    // The byte count is tested only for text, so a number 0 is not NULL here, and a text of one
    // blank is not either.
    const int type = sqlite3_value_type(v);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

bool AnyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (IsNull(argv[i])) return true;
    return false;
}

// Looks at the storage type alone: the text '12' is not a number here, although NumberOf can still
// convert it. GREATEST, LEAST and TO_NUMBER choose their path by this difference.
bool IsNumber(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// A date as the engine holds it: ISO text, with or without the time.
std::optional<QDateTime> DateOf(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
    // The pattern admits just three lengths, 10, 16 and 19 characters, and the size tests below
    // depend on that to tell which time part is present. It is static so that it is built once and
    // not for each value.
    static const QRegularExpression iso(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2})?)?$"));
    const QString t = Text(v).trimmed();
    if (!iso.match(t).hasMatch()) return std::nullopt;
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    QTime time(0, 0);
    if (t.size() >= 19)
        time = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
    else if (t.size() >= 16)
        time = QTime::fromString(t.mid(11, 5), QStringLiteral("HH:mm"));
    // The pattern checks only the shape. '2024-02-30' matches it but is no day of the calendar, so
    // it ends here as "not a date" and callers such as RoundOrTrunc go on to treat it as a number.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // UTC has no daylight-saving jumps, so adding seconds in PlusDays or counting them between two
    // dates gives 86400 for each day.
    return QDateTime(date, time, Qt::UTC);
}

// For functions that accept nothing but a date. Arithmetic and RoundOrTrunc call DateOf directly
// because there a value that is no date is still a legitimate number.
QDateTime NeedDate(sqlite3_value* v) {
    const auto d = DateOf(v);
    if (!d)
        Fail(QStringLiteral(
            "ORA-01841: o ano (completo) deve estar entre -4713 e +9999, e não ser 0"));
    return *d;
}

// A number as Oracle converts a value to one (a text must read as a number).
double NumberOf(sqlite3_value* v) {
    if (IsNumber(v)) return sqlite3_value_double(v);
    return TOracleNumberFormat::Parse(Text(v));
}

// A binary result read back as the decimal of 15 digits it stands for, as Oracle's decimal
// arithmetic has it: 0.1 + 0.2 is 0.3.
double Decimal(double x) {
    return QString::number(x, 'g', 15).toDouble();
}

// Whole results go back as integers, so 6 / 3 yields 2 and not 2.0. The limit of 9e15 lies just
// below 2^53, up to which a double holds each integer exactly; larger results stay floating point.
// NaN and infinity become Oracle's overflow error, which lets callers compute first and leave the
// check to this step.
void ResultNumber(sqlite3_context* ctx, double x) {
    if (std::isnan(x) || std::isinf(x)) Fail(QStringLiteral("ORA-01426: estouro numérico"));
    if (x == std::trunc(x) && std::fabs(x) < 9e15)
        sqlite3_result_int64(ctx, qint64(x));
    else
        sqlite3_result_double(ctx, x);
}

// The way out for text results: it keeps the rule that an empty text is NULL, so a TRIM that
// removes everything returns NULL. A function that calls SqliteApi::ResultText directly bypasses
// that rule.
void ResultText(sqlite3_context* ctx, const QString& s) {
    if (s.isEmpty())
        sqlite3_result_null(ctx);
    else
        SqliteApi::ResultText(ctx, s);
}

// Writes the time even when it is midnight, so results have one fixed width and compare correctly
// as texts. The year limit also keeps them readable by DateOf, whose pattern takes exactly four
// digits.
void ResultDate(sqlite3_context* ctx, const QDateTime& d) {
    if (!d.isValid() || d.date().year() < 1 || d.date().year() > 9999)
        Fail(QStringLiteral(
            "ORA-01841: o ano (completo) deve estar entre -4713 e +9999, e não ser 0"));
    SqliteApi::ResultText(ctx, d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// A value as text, numbers as Oracle writes them.
QString TextOf(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return TOracleNumberFormat::Text(sqlite3_value_double(v));
    return Text(v);
}

// Cuts toward zero, so 2.9 becomes 2 and -2.9 becomes -2. The negated comparison also rejects NaN,
// for which a plain >= test would be false. Staying under 9e18 keeps the cast within 64 bits and
// lets callers take std::abs of the result.
qint64 IntegerOf(sqlite3_value* v) {
    const double x = std::trunc(NumberOf(v));
    if (!(std::fabs(x) < 9e18)) Fail(QStringLiteral("ORA-01426: estouro numérico"));
    return qint64(x);
}

using TFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

// Every function reports a failure as the statement's error, in Oracle's words.
template <TFunction F> void Guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // SQLite calls this from C code, through which a C++ exception must not pass. Only
    // EDatabaseError is caught, so failures in the functions have to be raised as that type.
    try {
        F(ctx, argc, argv);
    } catch (const EDatabaseError& e) {
        SqliteApi::ResultError(ctx, e.Message());
    }
}

// ---- text

void Concat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QString s;
    // A NULL operand is skipped and does not make the whole result NULL, unlike the engine's own
    // || operator: 'a' || NULL || 'b' gives 'ab'. Only when nothing is left does ResultText return
    // NULL.
    for (int i = 0; i < argc; ++i)
        if (!IsNull(argv[i])) s += TextOf(argv[i]);
    ResultText(ctx, s);
}

void Length(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    // Counts code points, not UTF-16 units: a character outside the basic plane takes two QChars
    // but adds one to the length.
    sqlite3_result_int64(ctx, TextOf(argv[0]).toUcs4().size());
}

// INSTR(text, sought [, position [, occurrence]]): a negative position counts from the end
// and searches backwards.
void Instr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    const QString s = TextOf(argv[0]), sought = TextOf(argv[1]);
    const qint64 position = argc > 2 ? IntegerOf(argv[2]) : 1;
    const qint64 occurrence = argc > 3 ? IntegerOf(argv[3]) : 1;
    if (occurrence < 1)
        Fail(QStringLiteral("ORA-01428: o argumento '%1' está fora da faixa").arg(occurrence));
    // Position 0 and a start beyond either end find nothing and give 0, not an error. This also
    // bounds position before it is used in the index arithmetic below.
    if (position == 0 || std::abs(position) > s.size()) return sqlite3_result_int(ctx, 0);
    qsizetype at = -1;
    if (position > 0) {
        // One before the zero-based start, since each round searches from at + 1. INSTR('banana',
        // 'an', 1, 2): at begins at -1, the rounds find 1 and then 3, and the result is 4. Moving
        // on by one character lets matches overlap.
        at = position - 2;
        for (qint64 k = 0; k < occurrence; ++k)
            if ((at = s.indexOf(sought, at + 1)) < 0) break;
    } else {
        // One past the backward start, since each round searches from at - 1. INSTR('banana',
        // 'an', -1): at begins at 6, lastIndexOf from 5 finds 3, and the result is 4. The test for
        // at <= 0 must come first, because lastIndexOf reads a negative start as counted from the
        // end.
        at = s.size() + position + 1;
        for (qint64 k = 0; k < occurrence; ++k)
            if (at <= 0 || (at = s.lastIndexOf(sought, at - 1)) < 0) {
                at = -1;
                break;
            }
    }
    // A failed search leaves at at -1 in both directions, so the same + 1 that makes the index
    // one-based also turns it into Oracle's 0.
    sqlite3_result_int64(ctx, at + 1);
}

void Initcap(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    // Everything is lowered first, then a character is raised when it opens the text or follows
    // something that is neither letter nor digit: 'ANA-maria 2b' becomes 'Ana-Maria 2b'.
    QString s = TextOf(argv[0]).toLower();
    for (qsizetype i = 0; i < s.size(); ++i)
        if (i == 0 || !s[i - 1].isLetterOrNumber()) s[i] = s[i].toUpper();
    ResultText(ctx, s);
}

// Treats set as a collection of single characters, not as a prefix or suffix: trimming 'xyxa' on
// the left with 'xy' leaves 'a'. The from < to bounds stop both loops when the whole text consists
// of such characters.
QString Trimmed(const QString& s, const QString& set, bool left, bool right) {
    qsizetype from = 0, to = s.size();
    while (left && from < to && set.contains(s[from]))
        ++from;
    while (right && to > from && set.contains(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

template <bool Left, bool Right> void Trim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    const QString set = argc > 1 ? TextOf(argv[1]) : QStringLiteral(" ");
    ResultText(ctx, Trimmed(TextOf(argv[0]), set, Left, Right));
}

// REPLACE(text, sought [, by]): a NULL sought changes nothing, a NULL replacement removes.
void Replace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    QString s = TextOf(argv[0]);
    // A NULL sought must be kept away from QString::replace, which would match an empty pattern
    // between the characters and insert the replacement there.
    if (!IsNull(argv[1]))
        s.replace(TextOf(argv[1]), argc > 2 && !IsNull(argv[2]) ? TextOf(argv[2]) : QString());
    ResultText(ctx, s);
}

// TRANSLATE(text, from, to): a character of `from` without a partner in `to` goes.
void Translate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    const QString s = TextOf(argv[0]), from = TextOf(argv[1]), to = TextOf(argv[2]);
    QString out;
    for (QChar c : s) {
        // The first place of a character in from decides, so a repeat there has no effect.
        // TRANSLATE('abc', 'ab', 'x') maps a to x, drops b because to has no second character, and
        // keeps c: 'xc'.
        const qsizetype k = from.indexOf(c);
        if (k < 0)
            out += c;
        else if (k < to.size())
            out += to[k];
    }
    ResultText(ctx, out);
}

// ASCII and CHR speak of the character's bytes in the database's character set (UTF-8).
void Ascii(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    const QString s = TextOf(argv[0]);
    // A character outside the basic plane is a surrogate pair, and both halves are needed to
    // encode it. The NULL test above rules out an empty text, so s[0] can be read.
    const QByteArray bytes = QString(s.left(s[0].isHighSurrogate() ? 2 : 1)).toUtf8();
    qint64 code = 0;
    // Reads the UTF-8 bytes as one big-endian number: é is C3 A9, hence 195 * 256 + 169 = 50089.
    // Chr undoes exactly this.
    for (char b : bytes)
        code = code * 256 + static_cast<unsigned char>(b);
    sqlite3_result_int64(ctx, code);
}

void Chr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    qint64 code = IntegerOf(argv[0]);
    if (code < 0 || code > 0xFFFFFFFFLL)
        Fail(QStringLiteral("ORA-01428: o argumento '%1' está fora da faixa").arg(code));
    QByteArray bytes;
    // Peels bytes off the low end and puts each in front: 50089 gives A9, then C3 before it, which
    // decodes to é. The loop runs at least once so that code 0 still produces one byte. The range
    // check above limits it to four.
    do {
        bytes.prepend(char(code & 0xFF));
        code >>= 8;
    } while (code > 0);
    const QString s = QString::fromUtf8(bytes);
    // A byte that starts no character of UTF-8 is, as on Oracle, no character at all.
    ResultText(ctx, s.contains(QChar::ReplacementCharacter) ? QString() : s);
}

// ---- numbers

void Mod(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        // Integers are handled without going through double, which would lose digits above 2^53. A
        // divisor of -1 is answered directly because the smallest 64-bit integer % -1 overflows.
        const qint64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
        return sqlite3_result_int64(ctx, b == 0 ? a : (b == -1 ? 0 : a % b));
    }
    const double a = NumberOf(argv[0]), b = NumberOf(argv[1]);
    // The remainder has the sign of the dividend; MOD(n, 0) is n.
    ResultNumber(ctx, b == 0 ? a : Decimal(std::fmod(a, b)));
}

// Takes the operation as a template argument, so each instance is a plain function whose address
// fits the table. NULL is settled here, and the operations below see only a converted number.
template <double (*Op)(double)> void Unary(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    ResultNumber(ctx, Op(NumberOf(argv[0])));
}

double Abs(double x) {
    return std::fabs(x);
}
double Ceil(double x) {
    return std::ceil(x);
}
double Floor(double x) {
    return std::floor(x);
}
double Sign(double x) {
    return x > 0 ? 1 : x < 0 ? -1 : 0;
}
double Sqrt(double x) {
    if (x < 0)
        Fail(QStringLiteral("ORA-01428: o argumento '%1' está fora da faixa")
                 .arg(TOracleNumberFormat::Text(x)));
    return std::sqrt(x);
}

void Power(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    const double base = NumberOf(argv[0]), exponent = NumberOf(argv[1]);
    // std::pow would return NaN for this case, which ResultNumber would report as an overflow.
    // Testing first gives the out-of-range error; a whole exponent is allowed, so POWER(-2, 3) is
    // -8.
    if (base < 0 && exponent != std::trunc(exponent))
        Fail(QStringLiteral("ORA-01428: o argumento '%1' está fora da faixa")
                 .arg(TOracleNumberFormat::Text(base)));
    ResultNumber(ctx, std::pow(base, exponent));
}

// GREATEST and LEAST compare as the first argument's type; any NULL gives NULL.
template <bool Greatest> void Extreme(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    // The first argument decides for all. GREATEST(9, '10') compares numbers and gives 10, while
    // GREATEST('9', 10) compares texts and gives '9'. In the numeric case a later text that cannot
    // be read as a number is an error.
    if (IsNumber(argv[0])) {
        double best = NumberOf(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const double x = NumberOf(argv[i]);
            if (Greatest ? x > best : x < best) best = x;
        }
        return ResultNumber(ctx, best);
    }
    QString best = TextOf(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const QString x = TextOf(argv[i]);
        // Byte order of UTF-8, as Oracle compares texts in binary.
        const int c = x.toUtf8().compare(best.toUtf8());
        if (Greatest ? c > 0 : c < 0) best = x;
    }
    ResultText(ctx, best);
}

void ToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    // A number without a format goes back untouched, so a large integer is not squeezed through a
    // double.
    if (IsNumber(argv[0]) && argc == 1) return sqlite3_result_value(ctx, argv[0]);
    ResultNumber(
        ctx, TOracleNumberFormat::Parse(TextOf(argv[0]), argc > 1 ? TextOf(argv[1]) : QString()));
}

// ---- dates

// A date rounded or cut to a unit: DD (the default), MM, YYYY and their other names.
QDateTime DateTo(const QDateTime& d, const QString& unit, bool round) {
    const QString u = unit.trimmed().toUpper();
    const QDate day = d.date();
    QDate out;
    if (u == u"DD" || u == u"DDD" || u == u"J") {
        // With round set, noon is the turning point for a day, the 16th for a month and July for a
        // year. 2024-02-16 by MM becomes 2024-03-01, while the 15th goes back to 2024-02-01.
        // Without it the unit's first day at midnight results.
        out = round && d.time().hour() >= 12 ? day.addDays(1) : day;
    } else if (u == u"MM" || u == u"MON" || u == u"MONTH" || u == u"RM") {
        out = QDate(day.year(), day.month(), 1);
        if (round && day.day() >= 16) out = out.addMonths(1);
    } else if (u == u"YYYY" || u == u"YEAR" || u == u"SYYYY" || u == u"SYEAR" || u == u"YYY" ||
               u == u"YY" || u == u"Y") {
        out = QDate(day.year(), 1, 1);
        if (round && day.month() >= 7) out = out.addYears(1);
    } else {
        Fail(QStringLiteral("ORA-01821: formato de data não reconhecido"));
    }
    return QDateTime(out, QTime(0, 0), Qt::UTC);
}

// ROUND and TRUNC of a number (with digits) or of a date (with a unit).
template <bool Round> void RoundOrTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (IsNull(argv[0]) || (argc > 1 && IsNull(argv[1]))) return sqlite3_result_null(ctx);
    // The date reading must be tried first: a date arrives as text, and NumberOf would fail on it.
    // The second argument is therefore a unit name or a count of digits depending on the first.
    if (const auto date = DateOf(argv[0]))
        return ResultDate(ctx,
                          DateTo(*date, argc > 1 ? TextOf(argv[1]) : QStringLiteral("DD"), Round));
    const qint64 places = argc > 1 ? IntegerOf(argv[1]) : 0;
    const double x = NumberOf(argv[0]);
    // Rounding an integer to zero or more decimals changes nothing, so it is returned as it came
    // and keeps digits a double could lose. Negative places still need the work: ROUND(1250, -2)
    // has to alter it.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && places >= 0)
        return sqlite3_result_value(ctx, argv[0]);
    ResultNumber(ctx,
                 TOracleNumberFormat::Round(x, int(std::clamp<qint64>(places, -400, 400)), !Round));
}

QDateTime AddMonths(const QDateTime& d, qint64 months) {
    const QDate day = d.date();
    // Moves from the first of the month, which exists in each month, and picks the day afterwards.
    // Adding 1 month to 2024-01-31 gives 2024-02-29, and adding 1 to that gives 2024-03-31,
    // because the last day stays the last day.
    QDate target = QDate(day.year(), day.month(), 1).addMonths(int(months));
    // The last day of a month, or a day the other month lacks, lands on its last day.
    const bool last = day.day() == day.daysInMonth();
    target = QDate(target.year(), target.month(),
                   last ? target.daysInMonth() : std::min(day.day(), target.daysInMonth()));
    return QDateTime(target, d.time(), Qt::UTC);
}

void AddMonthsFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    const qint64 months = IntegerOf(argv[1]);
    // 120000 months are 10000 years, more than the permitted range spans, so a larger shift cannot
    // end on a valid date. The limit also makes the cast to int in AddMonths lossless.
    if (std::abs(months) > 120000)
        Fail(QStringLiteral("ORA-01841: o ano (completo) deve estar "
                            "entre -4713 e +9999, e não ser 0"));
    ResultDate(ctx, AddMonths(NeedDate(argv[0]), months));
}

void LastDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    const QDateTime d = NeedDate(argv[0]);
    ResultDate(ctx, QDateTime(QDate(d.date().year(), d.date().month(), d.date().daysInMonth()),
                              d.time(), Qt::UTC));
}

// Whole months when both days are the same or both are the last of their months; otherwise
// the rest counted in months of 31 days, the time of day included.
void MonthsBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    const QDateTime a = NeedDate(argv[0]), b = NeedDate(argv[1]);
    const QDate x = a.date(), y = b.date();
    const double months = (x.year() - y.year()) * 12.0 + (x.month() - y.month());
    if (x.day() == y.day() || (x.day() == x.daysInMonth() && y.day() == y.daysInMonth()))
        return ResultNumber(ctx, months);
    // Days and time of day may each be negative and are simply summed. From 2024-01-01 to
    // 2024-02-02 at midnight the result is 1 + 86400 / (31 * 86400), about 1.032.
    const double seconds = (x.day() - y.day()) * 86400.0 + b.time().secsTo(a.time());
    ResultNumber(ctx, months + seconds / (31.0 * 86400.0));
}

void Extract(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[1])) return sqlite3_result_null(ctx);
    const QDateTime d = NeedDate(argv[1]);
    const QString field = TextOf(argv[0]);
    const int value = field == u"YEAR"     ? d.date().year()
                      : field == u"MONTH"  ? d.date().month()
                      : field == u"DAY"    ? d.date().day()
                      : field == u"HOUR"   ? d.time().hour()
                      : field == u"MINUTE" ? d.time().minute()
                                           : d.time().second();
    sqlite3_result_int(ctx, value);
}

QDateTime PlusDays(const QDateTime& d, double days) {
    // Rounds to the nearest second, since a fraction such as 1/24 is not exact in binary: its
    // product with 86400 must count as 3600 seconds, not 3599.
    return d.addSecs(qint64(std::llround(days * 86400.0)));
}

// + and -: a number of days added to a date, or the days between two dates; numbers as the
// engine adds them.
template <bool Add> void Arithmetic(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    // Both sides are tested as dates before any number conversion, and the four combinations are
    // then settled in turn. A text in ISO form thus counts as a date even if it came from an
    // ordinary text column.
    const auto a = DateOf(argv[0]), b = DateOf(argv[1]);
    if (a && b) {
        if (Add) Fail(QStringLiteral("ORA-00975: data + data não é permitido"));
        // The quotient of seconds and 86400 is rounded to 12 decimals: six hours give 0.25, and
        // eight hours 0.333333333333.
        return ResultNumber(ctx, TOracleNumberFormat::Round(b->secsTo(*a) / 86400.0, 12, false));
    }
    if (a) return ResultDate(ctx, PlusDays(*a, Add ? NumberOf(argv[1]) : -NumberOf(argv[1])));
    if (b) {
        if (!Add)
            Fail(QStringLiteral("ORA-00932: tipos de dados inconsistentes: esperava NUMBER, "
                                "obteve DATE"));
        return ResultDate(ctx, PlusDays(*b, NumberOf(argv[0])));
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const qint64 x = sqlite3_value_int64(argv[0]), y = sqlite3_value_int64(argv[1]);
        qint64 r = 0;
        // The builtins return true on overflow. In that case the code falls through to the double
        // path below, so the sum loses exactness but does not wrap round.
        if (!(Add ? __builtin_add_overflow(x, y, &r) : __builtin_sub_overflow(x, y, &r)))
            return sqlite3_result_int64(ctx, r);
    }
    const double x = NumberOf(argv[0]), y = NumberOf(argv[1]);
    ResultNumber(ctx, Decimal(Add ? x + y : x - y));
}

void Divide(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    // Both operands become doubles, so 1 / 2 is 0.5, where the engine's own division of two
    // integers would give 0.
    const double x = NumberOf(argv[0]), y = NumberOf(argv[1]);
    if (y == 0) Fail(QStringLiteral("ORA-01476: o divisor é igual a zero"));
    ResultNumber(ctx, x / y);
}

struct TEntry {
    const char* name;
    int args;
    TFunction function;
};

// SQLite keeps a separate function for each pair of name and argument count, hence one entry per
// permitted count; -1 accepts any number. Calls with another count are refused by the engine,
// which is why the fixed-count functions index argv without looking at argc.
const TEntry kFunctions[] = {
    {"ora_concat", -1, Guarded<Concat>},
    {"ora_length", 1, Guarded<Length>},
    {"ora_instr", 2, Guarded<Instr>},
    {"ora_instr", 3, Guarded<Instr>},
    {"ora_instr", 4, Guarded<Instr>},
    {"ora_initcap", 1, Guarded<Initcap>},
    {"ora_ltrim", 1, Guarded<Trim<true, false>>},
    {"ora_ltrim", 2, Guarded<Trim<true, false>>},
    {"ora_rtrim", 1, Guarded<Trim<false, true>>},
    {"ora_rtrim", 2, Guarded<Trim<false, true>>},
    {"ora_trim", 1, Guarded<Trim<true, true>>},
    {"ora_replace", 2, Guarded<Replace>},
    {"ora_replace", 3, Guarded<Replace>},
    {"ora_translate", 3, Guarded<Translate>},
    {"ora_ascii", 1, Guarded<Ascii>},
    {"ora_chr", 1, Guarded<Chr>},
    {"ora_round", 1, Guarded<RoundOrTrunc<true>>},
    {"ora_round", 2, Guarded<RoundOrTrunc<true>>},
    {"ora_trunc", 1, Guarded<RoundOrTrunc<false>>},
    {"ora_trunc", 2, Guarded<RoundOrTrunc<false>>},
    {"ora_mod", 2, Guarded<Mod>},
    {"ora_abs", 1, Guarded<Unary<Abs>>},
    {"ora_ceil", 1, Guarded<Unary<Ceil>>},
    {"ora_floor", 1, Guarded<Unary<Floor>>},
    {"ora_sign", 1, Guarded<Unary<Sign>>},
    {"ora_sqrt", 1, Guarded<Unary<Sqrt>>},
    {"ora_power", 2, Guarded<Power>},
    {"ora_greatest", -1, Guarded<Extreme<true>>},
    {"ora_least", -1, Guarded<Extreme<false>>},
    {"ora_to_number", 1, Guarded<ToNumber>},
    {"ora_to_number", 2, Guarded<ToNumber>},
    {"ora_add_months", 2, Guarded<AddMonthsFn>},
    {"ora_last_day", 1, Guarded<LastDay>},
    {"ora_months_between", 2, Guarded<MonthsBetween>},
    {"ora_extract", 2, Guarded<Extract>},
    {"ora_add", 2, Guarded<Arithmetic<true>>},
    {"ora_sub", 2, Guarded<Arithmetic<false>>},
    {"ora_div", 2, Guarded<Divide>},
};

} // namespace

void Register(sqlite3* db) {
    // DETERMINISTIC allows the engine to reuse a result for equal arguments, so a function that
    // reads the clock or other changing state must not join this table. A failure throws at once
    // and leaves the entries before it registered.
    for (const TEntry& e : kFunctions)
        if (sqlite3_create_function_v2(db, e.name, e.args,
                                       SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       nullptr, e.function, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EDatabaseError(SqliteApi::ErrorText(db));
}

void Unregister(sqlite3* db) {
    // Null callbacks delete a function. Name, argument count and encoding must match the
    // registration, so they come from the same table. Result codes are ignored, and the loop goes
    // on to the remaining entries.
    for (const TEntry& e : kFunctions)
        sqlite3_create_function_v2(db, e.name, e.args, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
}

} // namespace OracleRowFunctions
