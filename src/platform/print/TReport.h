#pragma once

#include "platform/db/TDataSource.h"
#include "platform/print/ReportTypes.h"
#include "platform/print/TReportPage.h"

#include <QDateTime>
#include <QFont>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QSizeF>
#include <functional>
#include <vector>

class QPrinter;
class TReportBand;

// A banded report: page settings, bands of items, the dataset whose rows the detail band
// prints, and the ways out (preview, printer, PDF). Layouts derive from it or build one
// at run time; either way the report owns its bands and items.
class TReport : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ReportTitle READ ReportTitle WRITE SetReportTitle)

public:
    explicit TReport(QObject* owner = nullptr);
    ~TReport() override;

    // Paper as it stands in portrait, in millimetres (A4 unless set).
    QSizeF PaperSize() const { return paperSize_; }
    void SetPaperSize(const QSizeF& sizeMm) { paperSize_ = sizeMm; }
    QPageLayout::Orientation Orientation() const { return orientation_; }
    void SetOrientation(QPageLayout::Orientation orientation) { orientation_ = orientation; }
    // The page as oriented.
    QSizeF PageSizeMm() const;
    QMarginsF MarginsMm() const { return margins_; }
    void SetMarginsMm(const QMarginsF& margins) { margins_ = margins; }
    double PrintableWidthMm() const;

    // The unit of every band and item position and size. Switching converts them, so
    // that nothing moves on paper.
    TReportUnits Units() const { return units_; }
    void SetUnits(TReportUnits units);
    double ToMm(double value) const;
    double FromMm(double mm) const;

    // The font of every item that has none of its own.
    const QFont& Font() const { return font_; }
    void SetFont(const QFont& font) { font_ = font; }

    // The preview window's caption.
    const QString& ReportTitle() const { return title_; }
    void SetReportTitle(const QString& title) { title_ = title; }
    // The name the printed document goes by: the PDF's title and proposed file name, the
    // printer job's name. The report title when none is set.
    QString DocumentTitle() const { return documentTitle_.isEmpty() ? title_ : documentTitle_; }
    void SetDocumentTitle(const QString& title) { documentTitle_ = title; }

    // The rows of the detail band: a dataset, or the dataset behind a data source (set
    // either; a data source wins). Printing starts at the dataset's first row in its
    // current order and puts the current row back afterwards.
    TDataSet* DataSet() const;
    void SetDataSet(TDataSet* dataSet) { dataSet_ = dataSet; }
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source) { dataSource_ = source; }

    TPrinterSettings& PrinterSettings() { return printerSettings_; }
    const TPrinterSettings& PrinterSettings() const { return printerSettings_; }
    TOutputDevice OutputDevice() const { return outputDevice_; }
    void SetOutputDevice(TOutputDevice device) { outputDevice_ = device; }
    const QString& PdfFileName() const { return pdfFileName_; }
    void SetPdfFileName(const QString& path) { pdfFileName_ = path; }
    bool ShowPrintDialog() const { return showPrintDialog_; }
    void SetShowPrintDialog(bool on) { showPrintDialog_ = on; }

    // The date and time system data print; taken at the start of each run when not set.
    QDateTime PrintDateTime() const { return printDateTime_; }
    void SetPrintDateTime(const QDateTime& at) { printDateTime_ = at; }

    // Runs when a run (preview, print, PDF) starts, before the first page.
    std::function<void(TReport& report)> BeforePrint;

    QList<TReportBand*> Bands() const;
    QList<TReportBand*> Bands(TBandType type) const;
    // The first band of the kind, or null.
    TReportBand* Band(TBandType type) const;
    TReportBand* AddBand(TBandType type, const QString& name);

    // Lays out every page (the preview and tests read them).
    std::vector<TReportPage> Prepare();
    // Writes a PDF, laying out and writing one page at a time. A file that cannot be
    // written raises Exception naming it; an existing file is replaced only on success.
    void ExportToPdf(const QString& path);
    // To the output device: the PDF file, or the printer after the print dialog (unless
    // switched off); cancelling the dialog prints nothing.
    void Print();
    // To a printer as it is set up, without a dialog (its range and copies apply; the
    // paper and orientation are the report's).
    void Print(QPrinter& printer);
    // The preview window, modal; returns when the user closes it.
    void Preview();

private:
    QSizeF paperSize_{210, 297};
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    QMarginsF margins_{10, 10, 10, 10};
    TReportUnits units_ = TReportUnits::ruUnits96;
    QFont font_;
    QString title_;
    QString documentTitle_;
    QPointer<TDataSet> dataSet_;
    QPointer<TDataSource> dataSource_;
    TPrinterSettings printerSettings_;
    TOutputDevice outputDevice_ = TOutputDevice::odPrinter;
    QString pdfFileName_;
    bool showPrintDialog_ = true;
    QDateTime printDateTime_;
};
