#pragma once

#include "platform/db/oracle/OracleCatalog.h"

struct sqlite3;

// The names a connection of the embedded engine knows: the functions registered on it,
// its tables and views (the file's and the session's own temporary ones) and its database
// names (main, temp, attached files). The schema cookies of main and temp (read from the
// file, so another connection's change counts too) and the list of databases tell when
// tables may have changed. Without a connection it knows nothing, so nothing is rewritten.
class TSqliteOracleCatalog final : public TOracleCatalog {
public:
    explicit TSqliteOracleCatalog(sqlite3* db = nullptr) : TOracleCatalog(true), db_(db) {}

    // Reads this connection from now on; what another one held is forgotten.
    void Use(sqlite3* db);

protected:
    QByteArray Version() override;
    void LoadFunctions(QSet<QString>& into) override;
    void LoadObjects(QSet<QString>& tables, QSet<QString>& schemas) override;

private:
    sqlite3* db_;
};
