#pragma once

#include "TransferColumn.h"

#include <QString>

class QWidget;
class TQuery;

// Exports a list as it is shown: asks for the file (a workbook or semicolon-separated text),
// then writes the rows the query's statement gives, with its current parameters (so the
// filter, the search and the sort the list has), under the columns given, while a progress
// window counts them; its Cancel stops the export and leaves no file. The query itself is
// not moved and keeps the rows it holds. suggestedName is the file name proposed.
void ExportList(QWidget* parent, TQuery& query, const TTransferColumns& columns, int language,
                const QString& suggestedName);

// The same without asking: exports to path with the progress window.
// Returns the number of rows written, or -1 when cancelled.
qint64 ExportListTo(QWidget* parent, TQuery& query, const TTransferColumns& columns, int language,
                    const QString& path);
