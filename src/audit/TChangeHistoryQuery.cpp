/*
 * Rewrites history rows into display text while they are fetched. OpenCursor finds the columns
 * concerned by name and declares them as strings; FetchRow then lets TQuery append the stored row,
 * takes it out and appends the reworded one in its place.
 */
#include "TChangeHistoryQuery.h"

#include "platform/base/FormatSettings.h"
#include "platform/db/TRowStore.h"

#include <string>

std::vector<TDataSet::TFieldDef> TChangeHistoryQuery::OpenCursor() {
    std::vector<TFieldDef> defs = TQuery::OpenCursor();
    // Found anew at each opening, since the SQL may have changed; -1 marks a column the SELECT
    // leaves out.
    when_ = operation_ = changes_ = -1;
    for (int c = 0; c < int(defs.size()); ++c) {
        int* shown = defs[size_t(c)].name == QLatin1String("DATA_HORA")    ? &when_
                     : defs[size_t(c)].name == QLatin1String("OPERACAO")   ? &operation_
                     : defs[size_t(c)].name == QLatin1String("ALTERACOES") ? &changes_
                                                                           : nullptr;
        if (!shown) continue;
        *shown = c;
        // These columns hold the texts the user reads.
        defs[size_t(c)].type = TFieldType::ftString;
        defs[size_t(c)].limit = {};
    }
    return defs;
}

bool TChangeHistoryQuery::FetchRow(TRowStore& store) {
    if (!TQuery::FetchRow(store)) return false;
    const uint32_t row = store.Count() - 1;
    const int columns = store.Columns();
    // The row as read, its texts copied out of the store before the row is put back.
    std::vector<TCell> cells(static_cast<size_t>(columns));
    // Owns the texts that the cells' byte views will point to once the stored row is dropped.
    std::vector<std::string> bytes(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        cells[size_t(c)] = store.Read(row, c);
        bytes[size_t(c)].assign(cells[size_t(c)].bytes);
    }
    auto text = [&](int c) { return QString::fromUtf8(bytes[size_t(c)]); };
    auto put = [&](int c, const QString& shown) {
        if (c < 0) return;
        cells[size_t(c)].type = TCellType::Text;
        bytes[size_t(c)] = shown.toStdString();
    };
    // A NULL time stays NULL. At UTC-3, a stored 15:00 is shown as 12:00.
    if (when_ >= 0 && cells[size_t(when_)].type != TCellType::Null) {
        // Stored in UTC.
        const QDateTime stored =
            TRowStore::ToVariant(cells[size_t(when_)], TFieldType::ftDateTime).toDateTime();
        put(when_, FormatSettings::DateTimeToStr(
                       QDateTime(stored.date(), stored.time(), Qt::UTC).toLocalTime()));
    }
    // Read before put replaces the code with its name, because Describe needs the code itself.
    const QString operation = operation_ >= 0 ? text(operation_).trimmed() : QString();
    if (changes_ >= 0)
        put(changes_, AuditChanges::Describe(text(changes_), operation, Columns, EntryCode));
    if (operation_ >= 0 && OperationText) put(operation_, OperationText(operation));
    // The views are set after the last put, as assigning a string can move its buffer.
    for (int c = 0; c < columns; ++c)
        cells[size_t(c)].bytes = bytes[size_t(c)];
    store.DropLast();
    store.AppendCells(cells, columns);
    return true;
}
