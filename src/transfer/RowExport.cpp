/*
 * Copies a statement's rows into a spreadsheet file. ExportRows first settles, for each column
 * asked for, its place in the result and its type, then reads row after row and lets WriteCell
 * choose the kind of cell the writer gets. Leaving before Commit, by a stop or an exception, drops
 * the writer and with it the unfinished file.
 */
#include "RowExport.h"

#include "TableWriter.h"
#include "platform/base/Exception.h"
#include "platform/base/Variants.h"
#include "platform/db/Driver.h"
#include "platform/db/FieldCells.h"
#include "platform/db/TRowStore.h"

namespace {

// An exact match anywhere wins over one that differs in case, hence two passes.
int ResultColumn(const IDriverStatement& statement, const QString& field) {
    for (int c = 0; c < statement.ColumnCount(); ++c)
        if (statement.ColumnName(c) == field) return c;
    for (int c = 0; c < statement.ColumnCount(); ++c)
        if (statement.ColumnName(c).compare(field, Qt::CaseInsensitive) == 0) return c;
    throw Exception(QStringLiteral("A lista não tem a coluna %1").arg(field));
}

void WriteCell(TTableWriter& writer, const TCell& cell, TFieldType type, const TValueTexts& words) {
    if (cell.type == TCellType::Null) return writer.Null();
    const QString shown = FieldCells::DisplayText(cell, type);
    // A value the list shows by a word goes out as that word.
    if (!words.IsEmpty()) return writer.Text(words.Shown(shown));
    // A computed column declares no type: its cells tell whether they are numbers.
    const bool number =
        IsNumericType(type) || (type == TFieldType::ftUnknown &&
                                (cell.type == TCellType::Integer || cell.type == TCellType::Float));
    if (number) return writer.Number(FieldCells::Float(cell, type), shown);
    if (IsDateTimeType(type))
        return writer.Date(Variants::ToDateTime(TRowStore::ToVariant(cell, type)), shown);
    writer.Text(shown);
}

} // namespace

qint64 ExportRows(IDriverStatement& statement, const TTransferColumns& columns, const QString& path,
                  const std::function<bool(qint64)>& proceed) {
    std::vector<int> source;
    std::vector<TFieldType> types;
    // Done before the writer exists, so an unknown column throws before a file is begun.
    for (const TTransferColumn& c : columns) {
        source.push_back(ResultColumn(statement, c.field));
        types.push_back(
            c.type != TFieldType::ftUnknown
                ? c.type
                : FieldTypeFromDeclaration(statement.ColumnDeclaredType(source.back())));
    }
    std::unique_ptr<TTableWriter> writer = TTableWriter::ForFile(path);
    writer->Begin(columns);
    std::vector<TCell> cells;
    qint64 rows = 0;
    // The statement already stands on its first row, so Next comes after the reading.
    for (bool more = statement.HasRow(); more; more = statement.Next()) {
        statement.ReadRow(cells);
        for (size_t c = 0; c < columns.size(); ++c)
            WriteCell(*writer, cells[size_t(source[c])], types[c], columns[c].words);
        writer->EndRow();
        if (++rows % kExportBatch == 0 && proceed && !proceed(rows)) return -1;
    }
    // Reports the rows after the last full batch: 1,200 rows ask at 500, 1,000 and 1,200.
    if (proceed && !proceed(rows)) return -1;
    writer->Commit();
    return rows;
}
