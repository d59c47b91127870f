/*
 * Builds a ready-made page for other reports to derive from: the constructor sets paper, units and
 * font, then creates the header and footer bands with their items, which derived reports adjust
 * through the public pointers. The logo is the one item filled in at print time. Two print events
 * ask for it, and the image's tag limits them to a single load.
 */
#include "TF_Relatorio_Default5.h"

#include "data/U_QUIRA.h"
#include "platform/print/TReportBand.h"
#include "platform/print/items/TReportImage.h"
#include "platform/print/items/TReportLabel.h"
#include "platform/print/items/TReportLine.h"
#include "platform/print/items/TReportSysData.h"

#include <QImage>

namespace {
// A4 is 210 mm wide; less two margins of 10 mm that leaves 190 mm, and 190 / 25.4 * 96 is about
// 718. Change it together with the paper size or margins, since the right-hand items are placed
// from it.
constexpr double kBandWidth = 718; // printable width of the portrait page

// Stands in the logo frame until the first print replaces it, so that a company without
// a logo visibly leaves the frame empty rather than showing a stale picture.
QImage Placeholder() {
    // Matches the size of the QRImage1 frame set in the constructor.
    QImage image(145, 47, QImage::Format_RGB32);
    image.fill(QColor(0xE0, 0xE0, 0xE0));
    return image;
}
} // namespace

TF_Relatorio_Default5::TF_Relatorio_Default5(QObject* owner) : TReport(owner) {
    setObjectName(QStringLiteral("TF_Relatorio_Default5"));
    SetPaperSize(QSizeF(210, 297));
    SetOrientation(QPageLayout::Portrait);
    SetMarginsMm(QMarginsF(10, 10, 10, 10));
    // Chosen before any band or item exists, because the heights and bounds below are given in
    // these units.
    SetUnits(TReportUnits::ruUnits96);
    SetFont(QFont(QStringLiteral("Arial"), 10));
    SetReportTitle(QStringLiteral("Visualização"));
    PrinterSettings() = TPrinterSettings{};

    QRBand2 = AddBand(TBandType::btPageHeader, QStringLiteral("QRBand2"));
    QRBand2->SetHeight(56);
    QRBand2->BeforePrint = [this](TReportBand& band, bool& print) {
        QRBand2BeforePrint(band, print);
    };

    QRImage1 = QRBand2->Add<TReportImage>(QStringLiteral("QRImage1"));
    QRImage1->SetBounds(4, 2, 145, 47);
    QRImage1->SetStretch(true);
    QRImage1->SetPicture(Placeholder());

    QRLabel1 = QRBand2->Add<TReportLabel>(QStringLiteral("QRLabel1"));
    // Starts at 561 and ends at 718, flush with the right edge.
    QRLabel1->SetBounds(kBandWidth - 157, 26, 157, 23);
    QRLabel1->SetAlignment(TAlignment::taRightJustify);
    QRLabel1->SetAlignToBand(true);
    QRLabel1->SetFont(QFont(QStringLiteral("Arial"), 14));
    QRLabel1->SetCaption(QStringLiteral("Título do Relatório"));

    QRShape2 = QRBand2->Add<TReportLine>(QStringLiteral("QRShape2"));
    QRShape2->SetBounds(0, 49, kBandWidth, 5);

    QRBand4 = AddBand(TBandType::btPageFooter, QStringLiteral("QRBand4"));
    QRBand4->SetHeight(33);

    ShapeRodape = QRBand4->Add<TReportLine>(QStringLiteral("ShapeRodape"));
    ShapeRodape->SetBounds(0, 4, kBandWidth, 3);

    QRLabel4 = QRBand4->Add<TReportLabel>(QStringLiteral("QRLabel4"));
    QRLabel4->SetBounds(0, 8, 189, 17);
    QRLabel4->SetAlignment(TAlignment::taLeftJustify);
    QRLabel4->SetAlignToBand(true);
    QRLabel4->SetCaption(QStringLiteral(" QUIRA - Sistemas Corporativos"));

    QRLabel5 = QRBand4->Add<TReportLabel>(QStringLiteral("QRLabel5"));
    QRLabel5->SetBounds(388, 8, 56, 17);
    QRLabel5->SetCaption(QStringLiteral("Emissão:"));

    QRSysData1 = QRBand4->Add<TReportSysData>(QStringLiteral("QRSysData1"));
    QRSysData1->SetBounds(446, 8, 68, 17);
    QRSysData1->SetKind(TSysDataKind::sdDateTime);

    QRLabel6 = QRBand4->Add<TReportLabel>(QStringLiteral("QRLabel6"));
    QRLabel6->SetBounds(624, 8, 45, 17);
    QRLabel6->SetCaption(QStringLiteral("Página:"));

    QRSysData2 = QRBand4->Add<TReportSysData>(QStringLiteral("QRSysData2"));
    QRSysData2->SetBounds(kBandWidth - 46, 8, 46, 17);
    QRSysData2->SetKind(TSysDataKind::sdPageNumber);
    QRSysData2->SetAlignment(TAlignment::taRightJustify);
    QRSysData2->SetAlignToBand(true);

    // A derived report that assigns its own BeforePrint replaces this handler; the logo is then
    // still loaded by the page header's event.
    BeforePrint = [this](TReport& report) { QuickRepBeforePrint(report); };
}

void TF_Relatorio_Default5::QuickRepBeforePrint(TReport&) {
    CarregaLogotipo();
}

void TF_Relatorio_Default5::QRBand2BeforePrint(TReportBand&, bool&) {
    CarregaLogotipo();
}

void TF_Relatorio_Default5::CarregaLogotipo() {
    // While the image is switched off the tag stays 0, so the logo can still load if it is enabled
    // before a later page. A report that sets a non-zero tag itself keeps the picture it put
    // there.
    if (!QRImage1->Enabled() || QRImage1->Tag() != 0) return;
    // Marked before the attempt, so that a load that throws is not repeated on each page; the
    // frame then keeps the picture it had.
    QRImage1->SetTag(1);
    try {
        // A null image clears the frame.
        QRImage1->SetPicture(LogotipoEmpresa());
    } catch (...) {
        // The report prints on without a logo.
    }
}
