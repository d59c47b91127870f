#pragma once

#include "platform/print/TReport.h"

class TReportBand;
class TReportImage;
class TReportLabel;
class TReportLine;
class TReportSysData;

// The common page of the module's printed reports: A4 with 10 mm margins, a page header
// with the current company's logo and the report's title, and a page footer with the
// product line, the printing date and time and the page number. Reports derive from it
// and add their own bands; they may move, resize or switch off these items.
//
// Positions and sizes are in units of 1/96 inch, as the page was drawn.
class TF_Relatorio_Default5 : public TReport {
    Q_OBJECT

public:
    explicit TF_Relatorio_Default5(QObject* owner = nullptr);

    // Page header.
    TReportBand* QRBand2 = nullptr;
    TReportImage* QRImage1 = nullptr; // the company logo, stretched to its frame
    TReportLabel* QRLabel1 = nullptr; // the report's title, at the band's right edge
    TReportLine* QRShape2 = nullptr;

    // Page footer.
    TReportBand* QRBand4 = nullptr;
    TReportLine* ShapeRodape = nullptr;
    TReportLabel* QRLabel4 = nullptr; // the product line
    TReportLabel* QRLabel5 = nullptr; // "Emissão:"
    TReportSysData* QRSysData1 = nullptr;
    TReportLabel* QRLabel6 = nullptr; // "Página:"
    TReportSysData* QRSysData2 = nullptr;

    // The run starts (preview, print or PDF).
    void QuickRepBeforePrint(TReport& Sender);
    // The page header is about to print, on every page.
    void QRBand2BeforePrint(TReportBand& Sender, bool& PrintBand);

private:
    // Puts the current company's logo into QRImage1, once per report object (the image's
    // tag marks it loaded); never fails.
    void CarregaLogotipo();
};
