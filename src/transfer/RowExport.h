#pragma once

#include "TransferColumn.h"

#include <QString>
#include <QtGlobal>
#include <functional>

class IDriverStatement;

// Streams the rows of an executed statement into a spreadsheet file, row by row: the
// statement's own cursor is read once, nothing is kept. Each column takes the value of the
// result column its field names, written as a list's grid shows it (and, in a workbook,
// numbers and dates as such; a column's words as text).
//
// proceed is asked after every batch of rows with the number written so far; false stops
// the export and leaves no file (nor changes one that was there). Returns the number of
// rows written, or -1 when stopped.
qint64 ExportRows(IDriverStatement& statement, const TTransferColumns& columns, const QString& path,
                  const std::function<bool(qint64 rows)>& proceed = {});

// How many rows ExportRows writes between two calls of proceed.
constexpr int kExportBatch = 500;
