#pragma once

#include <QString>

// The print layer's own texts: the preview's buttons and page label, the progress window of
// a print or a save, the save dialog and the output's failures.
enum class TPrintText {
    ZoomPage,
    ZoomPageHint,
    ZoomWidth,
    ZoomWidthHint,
    Zoom100Hint,
    ZoomOutHint,
    ZoomInHint,
    FirstHint,
    PriorHint,
    NextHint,
    LastHint,
    Print,
    PrintHint,
    Save,
    SaveHint,
    Close,
    CloseHint,
    PageOf,   // %1 page, %2 pages
    Printing, // what the progress window says is going on
    WritingPdf,
    ProgressPageOf, // %1 what, %2 page, %3 pages
    ProgressPage,   // %1 what, %2 page (the count not known yet)
    Cancel,
    SaveTitle,
    PdfFilter,
    DefaultFileName,
    UnknownError,
    PdfFailed, // %1 path, %2 why
    EmptyFileName,
    PdfNotStarted,
    PdfNotFinished,
    PrintFailed, // %1 where
    OnPrinter,   // %1 printer
    ToFile,      // %1 file
    PrinterRefusedPage
};

// Those texts in the session's language (the main language dispatcher's; Portuguese when
// there is none), like the boxes raised outside any translated form.
class TPrintTexts {
public:
    static QString Text(TPrintText which);
};
