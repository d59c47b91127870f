#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A spreadsheet as read from a file: the title row, then every other row as the texts of its
// cells (numbers as written, without a thousands separator), each with the line it came
// from in the file (CSV) or its row number (workbook).
struct TReadTable {
    QStringList titles;
    std::vector<QStringList> rows;
    std::vector<int> lines;
};

// Reads a .csv file (';' or ',' between fields, told by the title row; UTF-8 with or without
// a byte order mark, else Windows-1252) or the first sheet of a .xlsx workbook. Throws when
// the file cannot be read or has no title row.
TReadTable ReadTable(const QString& path);

// The same for a CSV file's bytes.
TReadTable ReadCsv(const QByteArray& bytes);
