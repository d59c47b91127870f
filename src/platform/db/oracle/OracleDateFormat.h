#pragma once

#include <QString>

// Oracle's date format models as TO_DATE and TO_CHAR use them: DD, MM, MON, MONTH, DY, DAY,
// YYYY, RRRR, YY, RR, HH24, HH/HH12, MI, SS, AM/PM, punctuation, "quoted text" and FM (no
// padding, no leading zeros). Dates travel as ISO text "YYYY-MM-DD HH:MM:SS", the form DATE
// columns hold. Names are written in the session's language (Brazilian Portuguese) unless a
// call names another; texts are read in Portuguese or English.
class TOracleDateFormat {
public:
    enum class TLanguage { Portuguese, English, Spanish };
    // The language of an NLS parameter text ('NLS_DATE_LANGUAGE = American'); throws
    // ORA-12702 for any other text.
    static TLanguage Language(const QString& nls);

    // Reads a text with the mask, as leniently as Oracle does about punctuation and
    // leading zeros. Throws EDatabaseError with Oracle's ORA- text when it does not fit.
    static QString Parse(const QString& text, const QString& mask);
    // Writes an ISO date-time with the mask; a text that is no date throws ORA-01841.
    static QString Format(const QString& iso, const QString& mask,
                          TLanguage language = TLanguage::Portuguese);
};
