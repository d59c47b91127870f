#pragma once

#include <QString>

// A number as a display format asks, for grid footers and their kin. The format is text
// with digit placeholders: "0" (a digit, always), "#" (a digit when there is one), "." (the
// decimal point), "," anywhere among the whole digits (group them by thousands); quoted
// text ('...' or "...") and any other character stand as written. Up to three sections
// separated by ';' serve positive numbers, negative numbers (written without their sign)
// and zero. "Total:,0" gives "Total:1,234" for 1234. An empty format gives the plain number.
// Thousands are separated by ',' and decimals by '.', as the module writes numbers.
QString FormatFloat(const QString& format, double value);
