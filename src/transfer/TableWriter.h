#pragma once

#include "TransferColumn.h"

#include <QDateTime>
#include <QString>
#include <memory>

// Writes a spreadsheet one row at a time into a file that only takes the target's name when
// Commit() is called: a writer destroyed before that leaves no file behind, and an existing
// file under that name stays as it was.
class TTableWriter {
public:
    virtual ~TTableWriter() = default;

    virtual void Begin(const TTransferColumns& columns) = 0;
    // Cells of the current row, left to right; shown is the text the grid shows.
    virtual void Null() = 0;
    virtual void Text(const QString& text) = 0;
    virtual void Number(double value, const QString& shown) = 0;
    virtual void Date(const QDateTime& value, const QString& shown) = 0;
    virtual void EndRow() = 0;
    virtual void Commit() = 0;

    // A writer for the file's format, told by its suffix (.csv or .xlsx); throws on another.
    static std::unique_ptr<TTableWriter> ForFile(const QString& path);
    // The formats ForFile knows, as suffixes without the dot.
    static bool KnownSuffix(const QString& path);
};
