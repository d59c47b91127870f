/*
 * Paints pages pulled one at a time from a source onto a PDF writer or a printer, using the same
 * page painter and a scale from millimetres to device pixels. Configure copies the report's
 * settings to a printer. Print then takes the range and copies from the printer, so changes made
 * to them in between count, but sets the report's paper again.
 */
#include "TReportOutput.h"

#include "platform/base/Exception.h"
#include "platform/print/TPagePainter.h"
#include "platform/print/TPrintTexts.h"
#include "platform/print/TReport.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace {
double PixelsPerMm(const QPaintDevice& device) {
    return device.logicalDpiX() / 25.4;
}
} // namespace

QPageLayout TReportOutput::PageLayout(const TReport& report) {
    const QSizeF paper = report.PaperSize();
    // Close to a standard size (a report designed in inches on A4) means that size, so
    // that printers take it from the right tray.
    const QPageSize size(paper, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, report.Orientation(), QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void TReportOutput::WritePdf(const TReport& report, const QString& path, const TPageSource& pages) {
    auto fail = [&](const QString& why) {
        throw Exception(TPrintTexts::Text(TPrintText::PdfFailed).arg(path, why));
    };
    if (path.trimmed().isEmpty()) fail(TPrintTexts::Text(TPrintText::EmptyFileName));
    // QSaveFile writes to a temporary file until commit(), so leaving through fail() keeps an
    // existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) fail(file.errorString());
    {
        // The inner block ends the painter and the writer before commit() closes the file they
        // write to.
        QPdfWriter writer(&file);
        writer.setPageLayout(PageLayout(report));
        writer.setTitle(report.DocumentTitle());
        writer.setCreator(QStringLiteral("QUIRA"));
        QPainter painter;
        if (!painter.begin(&writer)) fail(TPrintTexts::Text(TPrintText::PdfNotStarted));
        const double scale = PixelsPerMm(writer);
        TReportPage page;
        for (bool first = true; pages(page); first = false) {
            // Beginning the painter has already opened the first page.
            if (!first) writer.newPage();
            TPagePainter::Paint(painter, page, scale);
        }
        if (!painter.end()) fail(TPrintTexts::Text(TPrintText::PdfNotFinished));
    }
    if (!file.commit()) fail(file.errorString());
}

void TReportOutput::Configure(const TReport& report, QPrinter& printer) {
    const TPrinterSettings& settings = report.PrinterSettings();
    printer.setPageLayout(PageLayout(report));
    printer.setFullPage(true);
    printer.setDocName(report.DocumentTitle());
    printer.setCopyCount(std::max(1, settings.Copies));
    if (settings.FirstPage > 0 || settings.LastPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        // A LastPage of 0 leaves the end open: FirstPage 3 alone gives 3 to 9999, LastPage 5 alone
        // gives 1 to 5.
        printer.setFromTo(std::max(1, settings.FirstPage),
                          settings.LastPage > 0 ? settings.LastPage : 9999);
    } else {
        printer.setPrintRange(QPrinter::AllPages);
    }
    printer.setPaperSource(settings.Bin);
    printer.setDuplex(settings.Duplex);
}

void TReportOutput::Print(const TReport& report, QPrinter& printer,
                          const std::function<TPageSource()>& run) {
    const bool ranged = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
    const int from = ranged ? printer.fromPage() : 1;
    const int to = ranged && printer.toPage() > 0 ? printer.toPage() : INT_MAX;
    // A printer that makes copies itself gets the pages once; otherwise three copies take three
    // runs.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    printer.setPageLayout(PageLayout(report));
    printer.setFullPage(true);

    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString where =
            printer.outputFileName().isEmpty()
                ? TPrintTexts::Text(TPrintText::OnPrinter).arg(printer.printerName())
                : TPrintTexts::Text(TPrintText::ToFile).arg(printer.outputFileName());
        throw Exception(TPrintTexts::Text(TPrintText::PrintFailed).arg(where));
    }
    const double scale = PixelsPerMm(printer);
    // Kept outside the copy loop, so that the second copy also begins with a new page.
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        const TPageSource pages = run();
        TReportPage page;
        while (pages(page)) {
            // Pages before the range are still laid out, since the source goes in order, but not
            // painted; the first page past it ends the run. Range 2 to 3 with two runs paints 2,
            // 3, 2, 3.
            if (page.number < from) continue;
            if (page.number > to) break;
            if (!first && !printer.newPage())
                throw Exception(TPrintTexts::Text(TPrintText::PrinterRefusedPage));
            first = false;
            TPagePainter::Paint(painter, page, scale);
        }
    }
    painter.end();
}
