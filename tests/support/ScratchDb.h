#pragma once

#include "platform/db/EDatabaseError.h"
#include "platform/db/TDatabase.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteStmt.h"

#include <QString>
#include <memory>

// Scratch database files that a test fills through the engine directly, bypassing the layer
// under test, and the alias the system's queries name on such a file.
namespace ScratchDb {

// Runs statements on the file, creating it when it does not exist.
inline void Exec(const QString& path, const QString& sql) {
    const SqliteApi::THandle db = SqliteApi::Open(path, SqliteApi::kOpenCreate);
    SqliteApi::Exec(db.get(), sql);
}

// A database component named Data_Base that connects by itself to the file.
inline std::unique_ptr<TDatabase> Alias(const QString& path) {
    auto database = std::make_unique<TDatabase>();
    database->SetDatabaseName(QStringLiteral("Data_Base"));
    database->Params().Add(QStringLiteral("PATH=") + path);
    return database;
}

// The first value a statement gives on a raw connection, as a host reads it; the engine's
// error text when the statement does not compile.
inline QString Value(sqlite3* db, const char* sql) {
    TSqliteStmt stmt;
    try {
        stmt = TSqliteStmt(db, sql);
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    stmt.StepRow();
    return stmt.ColumnText(0);
}

} // namespace ScratchDb
