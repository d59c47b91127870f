#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

// What Oracle refuses and the embedded engine would store: a text longer than its column's
// declared length (in characters) or a number with more digits before the point than its
// column's precision and scale leave (once rounded to the scale, as Oracle rounds extra
// decimals). Each table gets two triggers made from its columns' declared types (PRAGMA
// table_xinfo), one before an insert and one before an update of those columns, that fail
// with Oracle's own wording:
//   ORA-12899: value too large for column "SCHEMA"."TABLE"."COLUMN" (maximum: n)
//   ORA-01438: value larger than specified precision allowed for this column
//              ("SCHEMA"."TABLE"."COLUMN")
// Triggers rather than a rebuilt table: they can be added to a table that holds rows.
// They use only the engine's own functions, so the file's rows stay guarded whoever opens it.
namespace OracleColumnLimits {

// (Re)creates the triggers of a table of the main database (the engine's name, as
// "QUIRA_FIS.HISTORICO"); a table without limited columns gets none.
void Install(sqlite3* db, const QString& table);
// The same for every table of the main database.
void InstallAll(sqlite3* db);
// The columns whose stored rows already break their limit, as "TABLE.COLUMN (n linhas)";
// empty when every row fits.
QStringList Violations(sqlite3* db);

// The SQL function ora_column_limits(table) that runs Install, for the dialect's CREATE
// TABLE and ALTER TABLE; callable from statements only, never from a view or trigger.
void RegisterFunction(sqlite3* db);
void UnregisterFunction(sqlite3* db);
inline constexpr const char* kFunction = "ora_column_limits";

} // namespace OracleColumnLimits
