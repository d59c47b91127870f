#include "OracleCatalog.h"

#include "platform/db/sqlite/SqliteStmt.h"

#include <sqlite3.h>

namespace {

void ReadNames(sqlite3* db, const char* sql, QSet<QString>& into) {
    TSqliteStmt stmt;
    if (stmt.Prepare(db, sql) != SQLITE_OK) return;
    while (stmt.StepRow()) {
        const QString text = stmt.ColumnText(0);
        if (!text.isNull()) into.insert(text.toUpper());
    }
}

} // namespace

void TOracleCatalog::Load() {
    if (loaded_) return;
    loaded_ = true;
    if (!db_) return;
    ReadNames(db_, "SELECT name FROM pragma_function_list", functions_);
    ReadNames(db_,
              "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') UNION ALL "
              "SELECT name FROM sqlite_temp_schema WHERE type IN ('table', 'view')",
              tables_);
    ReadNames(db_, "SELECT name FROM pragma_database_list", databases_);
}

bool TOracleCatalog::IsFunction(const QString& name) {
    Load();
    return functions_.contains(name.toUpper());
}

bool TOracleCatalog::IsTable(const QString& name) {
    Load();
    return tables_.contains(name.toUpper());
}

bool TOracleCatalog::IsDatabase(const QString& name) {
    Load();
    return databases_.contains(name.toUpper());
}
