/*
 * Ties a report's bands, data and page setup to the layout and the outputs. Bands are found among
 * the report's child objects, and sizes are kept in the report's units and converted to
 * millimetres on demand. Prepare collects the pages itself, while PDF and printer output pull them
 * one at a time from a layout run made for them.
 */
#include "TReport.h"

#include "platform/db/TDataSource.h"
#include "platform/print/TReportBand.h"
#include "platform/print/TReportLayout.h"
#include "platform/print/TReportOutput.h"
#include "platform/print/TReportPreview.h"
#include "platform/print/items/TReportItem.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace {
// A fresh run of the report's layout for each copy or output.
TReportOutput::TPageSource StartRun(TReport& report) {
    // The layout holds the run's position, so it is shared with the returned function and lives as
    // long as that does.
    auto layout = std::make_shared<TReportLayout>(report);
    return [layout](TReportPage& page) { return layout->NextPage(page); };
}
} // namespace

TReport::TReport(QObject* owner) : QObject(owner), font_(QStringLiteral("Arial"), 10) {}

TReport::~TReport() = default;

QSizeF TReport::PageSizeMm() const {
    return orientation_ == QPageLayout::Landscape ? paperSize_.transposed() : paperSize_;
}

double TReport::PrintableWidthMm() const {
    return PageSizeMm().width() - margins_.left() - margins_.right();
}

double TReport::ToMm(double value) const {
    return units_ == TReportUnits::ruUnits96 ? value * 25.4 / 96 : value;
}

double TReport::FromMm(double mm) const {
    return units_ == TReportUnits::ruUnits96 ? mm * 96 / 25.4 : mm;
}

void TReport::SetUnits(TReportUnits units) {
    if (units == units_) return;
    const TReportUnits old = units_;
    // ToMm and FromMm read units_, so it is switched to the old unit for the first step and the
    // new one for the second: 96 units become 25.4 mm and the printed size stays the same.
    auto convert = [&](double value) {
        units_ = old;
        const double mm = ToMm(value);
        units_ = units;
        return FromMm(mm);
    };
    for (TReportBand* band : Bands()) {
        band->SetHeight(convert(band->Height()));
        for (TReportItem* item : band->Items())
            item->SetBounds(convert(item->Left()), convert(item->Top()), convert(item->Width()),
                            convert(item->Height()));
    }
    // Needed for a report without bands, where convert never ran.
    units_ = units;
}

TDataSet* TReport::DataSet() const {
    // A data source wins over a data set given directly, even when the source has none.
    if (dataSource_) return dataSource_->DataSet();
    return dataSet_;
}

QList<TReportBand*> TReport::Bands() const {
    QList<TReportBand*> bands;
    for (QObject* child : children())
        if (auto* band = qobject_cast<TReportBand*>(child)) bands << band;
    return bands;
}

QList<TReportBand*> TReport::Bands(TBandType type) const {
    QList<TReportBand*> bands;
    for (TReportBand* band : Bands())
        if (band->BandType() == type) bands << band;
    return bands;
}

TReportBand* TReport::Band(TBandType type) const {
    const QList<TReportBand*> bands = Bands(type);
    return bands.isEmpty() ? nullptr : bands.first();
}

TReportBand* TReport::AddBand(TBandType type, const QString& name) {
    auto* band = new TReportBand(type, this);
    band->setObjectName(name);
    return band;
}

std::vector<TReportPage> TReport::Prepare() {
    std::vector<TReportPage> pages;
    TReportLayout layout(*this);
    TReportPage page;
    // The page is moved from on each turn, so NextPage has to fill it afresh.
    while (layout.NextPage(page))
        pages.push_back(std::move(page));
    return pages;
}

void TReport::ExportToPdf(const QString& path) {
    TReportOutput::WritePdf(*this, path, StartRun(*this));
}

void TReport::Print(QPrinter& printer) {
    // Passes a maker of runs and not a single run, since one that has reached its last page cannot
    // serve another copy.
    TReportOutput::Print(*this, printer, [this] { return StartRun(*this); });
}

void TReport::Print() {
    if (outputDevice_ == TOutputDevice::odPdfFile) {
        ExportToPdf(pdfFileName_);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Done before the dialog opens, so that it starts from the report's settings and the user's
    // choices there have the last word.
    TReportOutput::Configure(*this, printer);
    if (showPrintDialog_) {
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        // The page count is known only once the pages are laid out.
        dialog.setMinMax(1, 9999);
        if (dialog.exec() != QDialog::Accepted) return;
    }
    Print(printer);
}

void TReport::Preview() {
    TReportPreview preview(*this, QApplication::activeWindow());
    preview.exec();
}
