#pragma once

#include "OracleCatalog.h"
#include "platform/db/sqlite/SqliteDialect.h"

// Oracle's SQL over the embedded engine, as the suite's statements are written.
class TOracleDialect final : public TSqliteDialect {
public:
    // Makes the dialect known by name to the engine's connections (see SqliteDialects).
    static void Register();

    QString Name() const override { return QStringLiteral("ORACLE"); }
    // Registers Oracle's functions unless some copy of this code already did (a host that
    // opened the connection keeps its own), and gives a database without DUAL a session
    // view of that name. Tables it creates or alters refuse what their declared types do
    // not hold (see OracleColumnLimits).
    void Attach(sqlite3* db) override;
    void Detach(sqlite3* db) override;
    QStringList Translate(const QString& sql, sqlite3* db) override;
    TSqliteTranslation TranslateForValues(const QString& sql, sqlite3* db) override;
    bool EmptyStringIsNull() const override { return true; }

private:
    // The names of the connection this dialect serves, kept between translations.
    TSqliteOracleCatalog catalog_;
    bool registered_ = false;
    bool registeredLimits_ = false;
    bool createdDual_ = false;
};
