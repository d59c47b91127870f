/*
 * Fits an SQLite connection for Oracle SQL and takes the additions away again. Attach adds the
 * functions and a DUAL view where they are lacking and notes in two flags what it added, and
 * Detach removes only that. Translate uses a new translator for each text.
 */
#include "OracleDialect.h"

#include "OracleFunctions.h"
#include "OracleTranslator.h"

#include <sqlite3.h>

namespace {

bool HasTable(sqlite3* db, const char* name) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT 1 FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE UNION ALL "
                           "SELECT 1 FROM sqlite_temp_schema WHERE name = ?1 COLLATE NOCASE",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    // SQLite does not copy a static text; the name outlives the statement, which is finalized
    // before the return.
    sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return found;
}

} // namespace

void TOracleDialect::Attach(sqlite3* db) {
    // Functions already on the connection leave the flag false, so Detach does not take them from
    // whoever registered them.
    if (!OracleFunctions::Registered(db)) {
        OracleFunctions::Register(db);
        registered_ = true;
    }
    // A temporary view is seen by this connection alone and leaves the database's own schema
    // unchanged. If creating it fails, the flag stays false and no error is raised.
    if (!HasTable(db, "DUAL") && sqlite3_exec(db, "CREATE TEMP VIEW DUAL AS SELECT 'X' AS DUMMY",
                                              nullptr, nullptr, nullptr) == SQLITE_OK)
        createdDual_ = true;
}

void TOracleDialect::Detach(sqlite3* db) {
    if (registered_) OracleFunctions::Unregister(db);
    if (createdDual_) sqlite3_exec(db, "DROP VIEW IF EXISTS temp.DUAL", nullptr, nullptr, nullptr);
    // With the flags cleared, a second Detach removes nothing.
    registered_ = createdDual_ = false;
}

QStringList TOracleDialect::Translate(const QString& sql, sqlite3* db) {
    return TOracleTranslator(db).Translate(sql);
}
