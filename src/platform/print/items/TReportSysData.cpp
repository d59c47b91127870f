/*
 * Builds its text from the print context on each call, so the page number follows the page being
 * produced. Dates go through FormatSettings, while times have a fixed 24-hour pattern.
 */
#include "TReportSysData.h"

#include "platform/base/FormatSettings.h"

QString TReportSysData::PrintText(const TPrintContext& context) const {
    const QDateTime& at = context.printTime;
    switch (kind_) {
    case TSysDataKind::sdDateTime:
        return text_ + FormatSettings::DateToStr(at.date()) + QLatin1Char(' ') +
               at.time().toString(QStringLiteral("HH:mm:ss"));
    case TSysDataKind::sdDate:
        return text_ + FormatSettings::DateToStr(at.date());
    case TSysDataKind::sdTime:
        return text_ + at.time().toString(QStringLiteral("HH:mm:ss"));
    case TSysDataKind::sdPageNumber:
        return text_ + QString::number(context.pageNumber);
    }
    // A kind outside the cases above prints the prefix alone.
    return text_;
}
