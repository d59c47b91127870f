#include "OracleDialect.h"

#include "OracleFunctions.h"
#include "OracleTranslator.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteStmt.h"

#include <sqlite3.h>

namespace {

bool HasTable(sqlite3* db, const char* name) {
    TSqliteStmt stmt;
    if (stmt.Prepare(db, "SELECT 1 FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE UNION ALL "
                         "SELECT 1 FROM sqlite_temp_schema WHERE name = ?1 COLLATE NOCASE") !=
        SQLITE_OK)
        return false;
    stmt.Bind(1, QString::fromUtf8(name));
    return stmt.StepRow();
}

} // namespace

void TOracleDialect::Register() {
    SqliteDialects::Register(QStringLiteral("ORACLE"),
                             [] { return std::make_shared<TOracleDialect>(); });
}

void TOracleDialect::Attach(sqlite3* db) {
    if (!OracleFunctions::Registered(db)) {
        OracleFunctions::Register(db);
        registered_ = true;
    }
    if (!HasTable(db, "DUAL") &&
        SqliteApi::TryExec(db, "CREATE TEMP VIEW DUAL AS SELECT 'X' AS DUMMY"))
        createdDual_ = true;
}

void TOracleDialect::Detach(sqlite3* db) {
    if (registered_) OracleFunctions::Unregister(db);
    if (createdDual_) SqliteApi::TryExec(db, "DROP VIEW IF EXISTS temp.DUAL");
    registered_ = createdDual_ = false;
    catalog_.Use(nullptr);
}

QStringList TOracleDialect::Translate(const QString& sql, sqlite3* db) {
    catalog_.Use(db);
    return TSqliteOracleTranslator(catalog_).TranslateToTexts(sql);
}
