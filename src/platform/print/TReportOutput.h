#pragma once

#include "platform/print/TReportPage.h"

#include <QPageLayout>
#include <functional>

class QPrinter;
class TReport;

// Sends pages to a PDF file or a printer. Pages come from a source that fills the next
// one and returns false after the last, so that a long report is laid out, painted and
// dropped one page at a time.
class TReportOutput {
public:
    using TPageSource = std::function<bool(TReportPage& page)>;

    // The report's paper and orientation, without margins (pages place everything from
    // the paper's corner).
    static QPageLayout PageLayout(const TReport& report);

    // Raises Exception naming the file when it cannot be written; the file is replaced
    // only when every page was written.
    static void WritePdf(const TReport& report, const QString& path, const TPageSource& pages);

    // The report's paper, copies, page range, bin and duplex, as the print dialog starts.
    static void Configure(const TReport& report, QPrinter& printer);
    // Prints the pages the printer's range selects, on the report's paper as oriented
    // (the pages are laid out for it). When the printer cannot make copies itself, each
    // copy asks `run` for a fresh source.
    static void Print(const TReport& report, QPrinter& printer,
                      const std::function<TPageSource()>& run);
};
