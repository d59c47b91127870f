#pragma once

#include <QString>

// Oracle's date format models as TO_DATE and TO_CHAR use them: DD, MM, MON, MONTH, YYYY,
// RRRR, YY, RR, HH24, HH/HH12, MI, SS, AM/PM, punctuation and "quoted text". Dates travel
// as ISO text "YYYY-MM-DD HH:MM:SS", the form DATE columns hold.
class TOracleDateFormat {
public:
    // Reads a text with the mask, as leniently as Oracle does about punctuation and
    // leading zeros. Throws EDatabaseError with Oracle's ORA- text when it does not fit.
    static QString Parse(const QString& text, const QString& mask);
    // Writes an ISO date-time with the mask; a text that is no date throws ORA-01841.
    static QString Format(const QString& iso, const QString& mask);
};
