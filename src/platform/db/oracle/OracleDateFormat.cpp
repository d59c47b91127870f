/*
 * Converts dates between text and Oracle format masks. ParseMask cuts a mask into parts that both
 * directions walk in order: Parse consumes the input with one cursor, fills in defaults, checks
 * ranges and returns ISO text, while Format takes ISO text and writes each part, with names in the
 * chosen language. Errors are thrown as EDatabaseError with an ORA- message, and no state is kept
 * between calls.
 */
#include "OracleDateFormat.h"

#include "platform/db/EDatabaseError.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <vector>

namespace {

// Several spellings can share an element: HH and HH12 both become Hour12, and AM, PM, A.M. and
// P.M. all become Meridian.
enum class TElement {
    Separator,
    Literal,
    Day,
    Month,
    MonthAbbr,
    MonthName,
    Year4,
    Year2,
    Round2,
    Hour24,
    Hour12,
    Minute,
    Second,
    Meridian,
    DayName,
    DayAbbr
};

struct TPart {
    TElement element;
    QString text;      // separators and literals; names: the mask's letters (their case)
    bool fill = false; // under FM: no padding blanks, no leading zeros
};

// Brazilian Portuguese names first (the session's language), English accepted on input.
const char* const kMonthAbbr[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                  "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
const char* const kMonthAbbrEn[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// MARÇO is not plain ASCII, so Parse decodes this list as UTF-8 while it compares the other three
// as Latin-1.
const char* const kMonthName[] = {"JANEIRO",  "FEVEREIRO", "MARÇO",    "ABRIL",
                                  "MAIO",     "JUNHO",     "JULHO",    "AGOSTO",
                                  "SETEMBRO", "OUTUBRO",   "NOVEMBRO", "DEZEMBRO"};
const char* const kMonthNameEn[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                    "MAY",       "JUNE",     "JULY",     "AUGUST",
                                    "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};

// Names that TO_CHAR writes, in each language a session may name (Sunday first).
struct TLanguageNames {
    const char* monthAbbr[12];
    const char* month[12];
    const char* dayAbbr[7];
    const char* day[7];
};
// Format indexes this table with int(language), so its rows must stay in the order of the
// TLanguage enumerators: Portuguese, English, Spanish.
const TLanguageNames kNames[] = {
    {{"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"},
     {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO", "JULHO", "AGOSTO", "SETEMBRO",
      "OUTUBRO", "NOVEMBRO", "DEZEMBRO"},
     {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"},
     {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA",
      "SÁBADO"}},
    {{"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"},
     {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER",
      "OCTOBER", "NOVEMBER", "DECEMBER"},
     {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"},
     {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"}},
    {{"ENE", "FEB", "MAR", "ABR", "MAY", "JUN", "JUL", "AGO", "SEP", "OCT", "NOV", "DIC"},
     {"ENERO", "FEBRERO", "MARZO", "ABRIL", "MAYO", "JUNIO", "JULIO", "AGOSTO", "SEPTIEMBRE",
      "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"},
     {"DOM", "LUN", "MAR", "MIÉ", "JUE", "VIE", "SÁB"},
     {"DOMINGO", "LUNES", "MARTES", "MIÉRCOLES", "JUEVES", "VIERNES", "SÁBADO"}},
};

// A name in the case the mask's letters ask for: mon, Mon (every word), MON.
QString InCase(const QString& upper, const QString& letters) {
    // The first two letters of the mask element decide: month gives março, Month gives Março and
    // MONTH gives MARÇO.
    if (letters.isEmpty() || letters[0].isLower()) return upper.toLower();
    if (letters.size() < 2 || letters[1].isUpper()) return upper;
    QString out = upper.toLower();
    // A letter that follows a non-letter starts a word, so the mask Day turns SEGUNDA-FEIRA into
    // Segunda-Feira.
    for (qsizetype i = 0; i < out.size(); ++i)
        if (i == 0 || !out[i - 1].isLetter()) out[i] = out[i].toUpper();
    return out;
}

// A name padded to the longest of its list, as Oracle writes it outside FM.
QString Padded(const QString& name, const char* const* list, int count, bool fill) {
    if (fill) return name;
    // The width is counted on decoded text, so Ç counts as one character. The longest Portuguese
    // month is FEVEREIRO with 9, so MAIO gets five blanks.
    qsizetype width = 0;
    for (int i = 0; i < count; ++i)
        width = std::max(width, QString::fromUtf8(list[i]).size());
    return name.leftJustified(width, QLatin1Char(' '));
}

// Because it is marked as not returning, a function such as Language can end in a call to it
// without a return value.
[[noreturn]] void Fail(const char* text) {
    throw EDatabaseError(QString::fromUtf8(text));
}

// Takes the first spelling that matches at the current position, so a longer one must be tested
// before its own prefix: HH24 and HH12 before HH, YYYY before YY, MONTH before MON. DDMMYYYY needs
// no separators and gives Day, Month, Year4.
std::vector<TPart> ParseMask(const QString& mask) {
    std::vector<TPart> parts;
    // One string for every index: an upper-cased copy can be longer than the mask (ß
    // becomes SS), so its positions are not the mask's.
    int i = 0;
    const int n = int(mask.size());
    bool fill = false;
    auto starts = [&](const char* word) {
        return QStringView(mask).mid(i).startsWith(QLatin1String(word), Qt::CaseInsensitive);
    };
    while (i < n) {
        const QChar c = mask[i];
        const size_t before = parts.size();
        if (c == QLatin1Char('"')) {
            const int close = mask.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0) Fail("ORA-01821: formato de data não reconhecido");
            // The text between the quotes is kept without them, and an empty pair gives an empty
            // literal that matches anywhere and writes nothing.
            parts.push_back({TElement::Literal, mask.mid(i + 1, close - i - 1)});
            i = close + 1;
        } else if (!c.isLetterOrNumber()) {
            parts.push_back({TElement::Separator, QString(mask[i])});
            ++i;
        } else if (starts("FM")) {
            fill = !fill; // each FM turns fill mode on or off for what follows
            i += 2;
        } else if (starts("FX")) {
            i += 2; // exact matching: reading is lenient anyway
        } else if (starts("DAY")) {
            // The mask's own letters are kept, not a fixed spelling, since InCase later reads the
            // wanted case from them.
            parts.push_back({TElement::DayName, mask.mid(i, 3)});
            i += 3;
        } else if (starts("DY")) {
            parts.push_back({TElement::DayAbbr, mask.mid(i, 2)});
            i += 2;
        } else if (starts("HH24")) {
            parts.push_back({TElement::Hour24, {}});
            i += 4;
        } else if (starts("HH12")) {
            parts.push_back({TElement::Hour12, {}});
            i += 4;
        } else if (starts("HH")) {
            parts.push_back({TElement::Hour12, {}});
            i += 2;
        } else if (starts("YYYY") || starts("RRRR")) {
            parts.push_back({TElement::Year4, {}});
            i += 4;
        } else if (starts("YY")) {
            parts.push_back({TElement::Year2, {}});
            i += 2;
        } else if (starts("RR")) {
            parts.push_back({TElement::Round2, {}});
            i += 2;
        } else if (starts("MONTH")) {
            parts.push_back({TElement::MonthName, mask.mid(i, 5)});
            i += 5;
        } else if (starts("MON")) {
            parts.push_back({TElement::MonthAbbr, mask.mid(i, 3)});
            i += 3;
        } else if (starts("MM")) {
            parts.push_back({TElement::Month, {}});
            i += 2;
        } else if (starts("MI")) {
            parts.push_back({TElement::Minute, {}});
            i += 2;
        } else if (starts("DD")) {
            parts.push_back({TElement::Day, {}});
            i += 2;
        } else if (starts("SS")) {
            parts.push_back({TElement::Second, {}});
            i += 2;
        } else if (starts("AM") || starts("PM")) {
            parts.push_back({TElement::Meridian, {}});
            i += 2;
        } else if (starts("A.M.") || starts("P.M.")) {
            parts.push_back({TElement::Meridian, {}});
            i += 4;
        } else {
            // Leftover letters end here too: YYY is taken as YY, and the last Y then matches no
            // element.
            Fail("ORA-01821: formato de data não reconhecido");
        }
        // FM and FX add no part, so without this test FM would mark the part before it, and a mask
        // that starts with FM would reach back() on an empty list.
        if (parts.size() > before) parts.back().fill = fill;
    }
    return parts;
}

int Width(TElement e) {
    switch (e) {
    case TElement::Year4:
        return 4;
    default:
        return 2;
    }
}

} // namespace

QString TOracleDateFormat::Parse(const QString& text, const QString& mask) {
    const std::vector<TPart> parts = ParseMask(mask);
    const QDate today = QDate::currentDate();
    // Oracle's defaults for what the mask leaves out: this year and month, the first day.
    int year = today.year(), month = today.month(), day = 1;
    // A mask without time elements gives midnight.
    int hour = 0, minute = 0, second = 0;
    bool hour12 = false, pm = false;
    const QString in = text;
    const int n = int(in.size());
    int i = 0;
    // The mask's separator is not compared with the input: any run of other characters is skipped,
    // even an empty one. Both 01-02-2024 and 01022024 fit DD/MM/YYYY.
    auto skipSeparators = [&] {
        while (i < n && !in[i].isLetterOrNumber())
            ++i;
    };
    // Reads one to width digits after optional blanks. The upper limit separates numbers that
    // touch, as in 01022024, and stopping early at a non-digit lets 5/3/2024 fit DD/MM/YYYY. With
    // at most four digits asked for, value cannot overflow.
    auto readNumber = [&](int width) {
        while (i < n && in[i] == QLatin1Char(' '))
            ++i;
        int value = 0, digits = 0;
        while (i < n && digits < width && in[i].isDigit()) {
            value = value * 10 + in[i].digitValue();
            ++i;
            ++digits;
        }
        if (digits == 0) {
            // Running out of input and meeting a wrong character are reported as different errors.
            if (i >= n)
                Fail("ORA-01840: valor de entrada não é longo o suficiente para o formato de data");
            Fail(
                "ORA-01858: foi encontrado um caractere não numérico onde se esperava um numérico");
        }
        return value;
    };
    // Returns an empty string when no letter stands at the cursor, which the month lookup then
    // rejects as an invalid month.
    auto readWord = [&] {
        int start = i;
        while (i < n && in[i].isLetter())
            ++i;
        return in.mid(start, i - start).toUpper();
    };
    for (const TPart& p : parts) {
        switch (p.element) {
        case TElement::Separator:
            skipSeparators();
            break;
        case TElement::Literal:
            // Input that ends too early makes mid() return a shorter string, so it fails here as
            // well.
            if (in.mid(i, p.text.size()).compare(p.text, Qt::CaseInsensitive) != 0)
                Fail("ORA-01861: o literal não corresponde à string de formato");
            i += int(p.text.size());
            break;
        case TElement::Day:
            day = readNumber(2);
            break;
        case TElement::Month:
            month = readNumber(2);
            if (month < 1 || month > 12) Fail("ORA-01843: mês inválido");
            break;
        case TElement::MonthAbbr:
        case TElement::MonthName: {
            const QString word = readWord();
            // Zero means not found, and the loop stops at the first match. Either month element
            // takes the full or the short name in both languages: MAR, MARÇO and MARCH all give 3.
            month = 0;
            for (int m = 0; m < 12 && month == 0; ++m) {
                if (word == QString::fromUtf8(kMonthName[m]) ||
                    word == QLatin1String(kMonthAbbr[m]) ||
                    word == QLatin1String(kMonthAbbrEn[m]) ||
                    word == QLatin1String(kMonthNameEn[m]))
                    month = m + 1;
            }
            if (month == 0) Fail("ORA-01843: mês inválido");
            break;
        }
        case TElement::Year4:
            year = readNumber(4);
            break;
        case TElement::Year2:
            // Stays in the current century: in any year from 2000 to 2099, an input of 99 gives
            // 2099.
            year = today.year() / 100 * 100 + readNumber(2);
            break;
        case TElement::Round2: {
            const int yy = readNumber(Width(p.element));
            // A fixed window that doesn't depend on today's date: 49 gives 2049 and 50 gives 1950.
            year = yy < 50 ? 2000 + yy : 1900 + yy;
            break;
        }
        case TElement::Hour24:
            hour = readNumber(2);
            break;
        case TElement::Hour12:
            hour = readNumber(2);
            hour12 = true;
            break;
        case TElement::Minute:
            minute = readNumber(2);
            break;
        case TElement::Second:
            second = readNumber(2);
            break;
        case TElement::DayName:
        case TElement::DayAbbr:
            readWord(); // the date itself says which day of the week it is
            if (i < n && in[i] == QLatin1Char('-')) readWord();
            break;
        case TElement::Meridian: {
            // The dots are optional whatever the mask uses, so PM, p.m. and P.M all pass. At the
            // end of the input the null character fails the test below.
            const QChar c = i < n ? in[i].toUpper() : QChar();
            if (c != QLatin1Char('A') && c != QLatin1Char('P'))
                Fail("ORA-01855: AM/A.M. ou PM/P.M. obrigatório");
            pm = c == QLatin1Char('P');
            ++i;
            if (i < n && in[i] == QLatin1Char('.')) ++i;
            if (i >= n || in[i].toUpper() != QLatin1Char('M'))
                Fail("ORA-01855: AM/A.M. ou PM/P.M. obrigatório");
            ++i;
            if (i < n && in[i] == QLatin1Char('.')) ++i;
            break;
        }
        }
    }
    // Trailing blanks are accepted, but other leftovers are an error: 01/02/2024 10:00 under
    // DD/MM/YYYY stops at the 1 of 10.
    while (i < n && in[i].isSpace())
        ++i;
    if (i < n)
        Fail("ORA-01830: a imagem do formato de data termina antes de converter toda a string de "
             "entrada");
    if (year < 1 || year > 9999)
        Fail("ORA-01841: o ano (completo) deve estar entre -4713 e +9999, e não ser 0");
    // Done after the loop because the meridian may come before or after the hour. The remainder
    // turns 12 into 0 first, so 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15. Without a
    // meridian the hour counts as AM.
    if (hour12) {
        if (hour < 1 || hour > 12) Fail("ORA-01849: a hora deve estar entre 1 e 12");
        hour = hour % 12 + (pm ? 12 : 0);
    }
    // Upper bounds are enough here, since readNumber takes only digits and cannot give a negative
    // number.
    if (hour > 23) Fail("ORA-01850: a hora deve estar entre 0 e 23");
    if (minute > 59) Fail("ORA-01851: os minutos devem estar entre 0 e 59");
    if (second > 59) Fail("ORA-01852: os segundos devem estar entre 0 e 59");
    // Year and month have passed their checks by now, so the first of the month is a valid date
    // and its length can be trusted: day 29 passes for February 2024 and fails for February 2023.
    if (day < 1 || day > QDate(year, month, 1).daysInMonth())
        Fail("ORA-01847: o dia do mês deve estar entre 1 e o último dia do mês");
    // The time is written even when the mask has none: 05/03/2024 under DD/MM/YYYY gives
    // 2024-03-05 00:00:00.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString TOracleDateFormat::Format(const QString& iso, const QString& mask, TLanguage language) {
    QString t = iso.trimmed();
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    QTime time(0, 0);
    // Positions are fixed: the date fills the first 10 characters and the time starts at 11. From
    // 19 characters on the seconds are read and anything after them is ignored, 16 to 18 give
    // hours and minutes, and a shorter text counts as midnight.
    if (t.size() >= 19)
        time = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
    else if (t.size() >= 16)
        time = QTime::fromString(t.mid(11, 5), QStringLiteral("HH:mm"));
    // A time that is present but malformed is an error too, not midnight.
    if (!date.isValid() || !time.isValid())
        Fail("ORA-01841: o ano (completo) deve estar entre -4713 e +9999, e não ser 0");
    const TLanguageNames& names = kNames[int(language)];
    QString out;
    for (const TPart& p : ParseMask(mask)) {
        // Depends on the part's own fill flag, as FM can start midway: 5 March 2024 under
        // DD/FMMM/YYYY gives 05/3/2024.
        auto two = [&](int v) {
            return p.fill ? QString::number(v)
                          : QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
        };
        // Qt numbers Monday 1 to Sunday 7, so the remainder moves Sunday to 0 and leaves the
        // others as they are.
        const int weekday = date.dayOfWeek() % 7; // Sunday first
        switch (p.element) {
        case TElement::Separator:
        case TElement::Literal:
            out += p.text;
            break;
        case TElement::Day:
            out += two(date.day());
            break;
        case TElement::Month:
            out += two(date.month());
            break;
        case TElement::MonthAbbr:
            // Needs no padding, since the abbreviations in the table are all three letters long.
            out += InCase(QString::fromUtf8(names.monthAbbr[date.month() - 1]), p.text);
            break;
        case TElement::MonthName:
            // Outside FM the Portuguese Março is followed by four blanks, before whatever the mask
            // has next.
            out += Padded(InCase(QString::fromUtf8(names.month[date.month() - 1]), p.text),
                          names.month, 12, p.fill);
            break;
        case TElement::DayAbbr:
            out += InCase(QString::fromUtf8(names.dayAbbr[weekday]), p.text);
            break;
        case TElement::DayName:
            // The Portuguese width comes from SEGUNDA-FEIRA, 13 characters, so Domingo gets six
            // blanks.
            out +=
                Padded(InCase(QString::fromUtf8(names.day[weekday]), p.text), names.day, 7, p.fill);
            break;
        case TElement::Year4:
            out += p.fill ? QString::number(date.year())
                          : QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            break;
        case TElement::Year2:
        case TElement::Round2:
            // The two elements differ only when reading. The year 2005 is written 05, or 5 under
            // FM.
            out += two(date.year() % 100);
            break;
        case TElement::Hour24:
            out += two(time.hour());
            break;
        case TElement::Hour12:
            // Hours 0 and 12 are both written as 12, and 13 becomes 01.
            out += two(time.hour() % 12 == 0 ? 12 : time.hour() % 12);
            break;
        case TElement::Minute:
            out += two(time.minute());
            break;
        case TElement::Second:
            out += two(time.second());
            break;
        case TElement::Meridian:
            // Noon counts as PM. The mask's dots and letter case are not carried over to the
            // output.
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        }
    }
    return out;
}

TOracleDateFormat::TLanguage TOracleDateFormat::Language(const QString& nls) {
    // 'NLS_DATE_LANGUAGE = American', the value perhaps in quotes.
    const qsizetype equals = nls.indexOf(QLatin1Char('='));
    const QString key = nls.left(equals).trimmed().toUpper();
    QString value = nls.mid(equals + 1).trimmed().toUpper();
    value.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    // A missing equals sign gives -1 and a leading one gives 0, and both fall through to the
    // error, as an unknown key or language does. NLS_DATE_LANGUAGE = 'American' arrives here as
    // AMERICAN and gives English.
    if (equals > 0 && key == QLatin1String("NLS_DATE_LANGUAGE")) {
        if (value == QLatin1String("AMERICAN") || value == QLatin1String("ENGLISH"))
            return TLanguage::English;
        if (value == QLatin1String("BRAZILIAN PORTUGUESE") || value == QLatin1String("PORTUGUESE"))
            return TLanguage::Portuguese;
        if (value == QLatin1String("SPANISH") || value == QLatin1String("LATIN AMERICAN SPANISH") ||
            value == QLatin1String("MEXICAN SPANISH"))
            return TLanguage::Spanish;
    }
    Fail("ORA-12702: string de parâmetro NLS inválida usada na função SQL");
}
