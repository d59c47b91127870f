/*
 * Supplies a fixed caption as the text that TReportText::Produce prints.
 */
#include "TReportLabel.h"

TReportLabel::TReportLabel(TReportBand* band) : TReportText(band) {}

QString TReportLabel::PrintText(const TPrintContext&) const {
    return caption_;
}
