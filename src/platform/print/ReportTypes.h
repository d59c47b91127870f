#pragma once

#include "platform/base/TAlignment.h"

#include <QColor>
#include <QPrinter>

// Small value types shared by the report model, its layout and its output.

enum class TBandType {
    btPageHeader,   // top of every page
    btColumnHeader, // every page, right under the page header
    btDetail,       // once per row of the report's dataset
    btPageFooter,   // bottom of every page
    btSummary       // once, after the last detail
};

// Unit of every position and size a report's bands and items are given in.
enum class TReportUnits {
    ruUnits96, // 1/96 inch, the unit of screen designers and grid column widths
    ruMillimetres
};

// Text alignment inside an item's frame (TAlignment); with AlignToBand the frame itself
// moves to that edge (or the middle) of the band.

enum class TSysDataKind { sdDateTime, sdDate, sdTime, sdPageNumber };

enum class TOutputDevice {
    odPrinter, // the print dialog (unless switched off), then the chosen printer
    odPdfFile  // straight into the report's PDF file, no dialog
};

// What the print dialog starts with and what printing without a dialog uses.
struct TPrinterSettings {
    int Copies = 1;
    int FirstPage = 0; // 0 and 0: all pages
    int LastPage = 0;
    QPrinter::PaperSource Bin = QPrinter::Auto;
    QPrinter::DuplexMode Duplex = QPrinter::DuplexNone;
};

// Lines drawn along a band's edges.
struct TFrame {
    bool DrawTop = false;
    bool DrawBottom = false;
    bool DrawLeft = false;
    bool DrawRight = false;
    QColor Color = Qt::black;
    double WidthMm = 25.4 / 96; // one screen dot
};
