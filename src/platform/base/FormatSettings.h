#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Module-wide formats. Start-up sets the short date format; every conversion between a
// date and its text that names no format of its own goes through here.
namespace FormatSettings {

// The short date format in the suite's notation: d, dd, m, mm, yy, yyyy and a separator
// ("dd/mm/yyyy").
QString ShortDateFormat();
void SetShortDateFormat(const QString& format);

// Time part used when a date-time with a time of day is shown.
QString LongTimeFormat(); // "hh:nn:ss"

// Date to text in the short date format.
QString DateToStr(const QDate& date);
// Date-time to text: the short date, followed by the time when it is not midnight.
QString DateTimeToStr(const QDateTime& dt);
// Text in the short date format (optionally followed by a time) to a date-time; throws
// EConvertError naming the text when it cannot be read.
QDateTime StrToDateTime(const QString& text);
// As StrToDateTime, without throwing; returns an invalid date-time instead.
QDateTime TryStrToDateTime(const QString& text);

// Numbers: the decimal separator is '.', as the database writes them.
QString FloatToStr(double value);
// Plain decimal number text ("-12", "3.5"); throws EConvertError when it is not one.
double StrToFloat(const QString& text);
bool TryStrToFloat(const QString& text, double& value);
bool TryStrToInt64(const QString& text, qint64& value);

// How an interface language (1 Portuguese, 2 Spanish, 3 English; Portuguese for any other)
// writes the numbers people read in its texts, counts of rows with their thousands: Brazil's
// Portuguese, Spain's Spanish, English. Not the process's own locale, which the session's
// language does not set.
QLocale LanguageLocale(int language);

// Storage form of a date-time in the embedded database: ISO-8601 text.
QString DateTimeToIso(const QDateTime& dt);
QDateTime IsoToDateTime(const QString& text); // invalid when not ISO
bool LooksLikeIsoDateTime(const QString& text);

} // namespace FormatSettings
