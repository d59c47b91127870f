#pragma once

#include <QString>

// What the spreadsheet windows say, in the interface language (1 Portuguese, 2 Spanish,
// 3 English; Portuguese for any other).
enum class TTransferText {
    ExportTitle,
    XlsxFilter,
    CsvFilter,
    Exporting, // %1 rows written, %2 in all
    Cancel,
    ImportTitle,
    ImportFilter,
    PreviewTitle,
    PreviewAllRight, // %1 lines
    PreviewRefused,  // %1 bad lines of %2
    Store,
    LineColumn,
    VerdictColumn,
    VerdictOk,
    Imported, // %1 entries
};

QString TransferText(TTransferText text, int language);
