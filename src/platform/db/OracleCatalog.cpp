/*
 * Tells whether a name is a function, a table or view, or an attached database of an SQLite
 * connection. The first question reads all three sets of names, and later ones are answered from
 * memory. Names are kept and looked up in upper case, so letter case does not matter.
 */
#include "OracleCatalog.h"

#include <sqlite3.h>

namespace {

void ReadNames(sqlite3* db, const char* sql, QSet<QString>& into) {
    sqlite3_stmt* stmt = nullptr;
    // A query that cannot be prepared adds no names and raises nothing.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // SQLite's text pointer is good only until the next step, so the name is copied here.
        if (text) into.insert(QString::fromUtf8(text).toUpper());
    }
    sqlite3_finalize(stmt);
}

} // namespace

void TOracleCatalog::Load() {
    if (loaded_) return;
    // Set before reading, so that a missing connection or a failed query is not tried again at
    // each question.
    loaded_ = true;
    if (!db_) return;
    ReadNames(db_, "SELECT name FROM pragma_function_list", functions_);
    // The temporary schema is read too, which is where TOracleDialect::Attach creates its DUAL
    // view.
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
