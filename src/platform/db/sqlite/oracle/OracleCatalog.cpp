/*
 * Reads from a connection the names of its functions, tables, views and schemas, and a version
 * text by which a change of schema can be noticed. Use sets the connection first; without one,
 * Version is empty and the loaders add nothing.
 */
#include "OracleCatalog.h"

#include "platform/db/sqlite/SqliteStmt.h"

#include <sqlite3.h>

namespace {

void ReadNames(sqlite3* db, const char* sql, QSet<QString>& into) {
    TSqliteStmt stmt;
    // A query the engine cannot prepare adds no names and raises no error.
    if (stmt.Prepare(db, sql) != SQLITE_OK) return;
    while (stmt.StepRow()) {
        const QString text = stmt.ColumnText(0);
        if (!text.isNull()) into.insert(text);
    }
}

// Nothing stays prepared between translations: a host may close a connection it lent us
// with sqlite3_close, which refuses while any statement is left.
qint64 SchemaCookie(sqlite3* db, const char* sql) {
    TSqliteStmt stmt;
    // A cookie that cannot be read counts as -1.
    if (stmt.Prepare(db, sql) != SQLITE_OK || !stmt.StepRow()) return -1;
    return stmt.ColumnInt64(0);
}

} // namespace

void TSqliteOracleCatalog::Use(sqlite3* db) {
    // Calling again with the same handle keeps what is loaded; another handle resets it.
    if (db == db_) return;
    db_ = db;
    Reset();
}

QByteArray TSqliteOracleCatalog::Version() {
    if (!db_) return {};
    // Positions 0 and 1 are main and temp, so attached databases start at 2. Cookies 12 and 0 with
    // one database attached as "aux1" give "12 0 aux1"; attaching or detaching changes the text.
    QByteArray version = QByteArray::number(SchemaCookie(db_, "PRAGMA main.schema_version")) + ' ' +
                         QByteArray::number(SchemaCookie(db_, "PRAGMA temp.schema_version"));
    for (int i = 2; const char* name = sqlite3_db_name(db_, i); ++i)
        version += ' ' + QByteArray(name);
    return version;
}

void TSqliteOracleCatalog::LoadFunctions(QSet<QString>& into) {
    if (db_) ReadNames(db_, "SELECT name FROM pragma_function_list", into);
}

void TSqliteOracleCatalog::LoadObjects(QSet<QString>& tables, QSet<QString>& schemas) {
    if (!db_) return;
    ReadNames(db_,
              "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') UNION ALL "
              "SELECT name FROM sqlite_temp_schema WHERE type IN ('table', 'view')",
              tables);
    for (int i = 0; const char* name = sqlite3_db_name(db_, i); ++i)
        schemas.insert(QString::fromUtf8(name));
}
