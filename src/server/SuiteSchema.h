#pragma once

#include <QString>

struct sqlite3;

// The suite's objects in the embedded engine. Oracle's schemas QUIRA and QUIRA_FIS live in
// one file: an object's engine name is its dotted upper-case name ("QUIRA_FIS.HISTORICO"),
// which the Oracle dialect finds from the name as the system writes it.
class TSuiteSchema {
public:
    // Marks a suite database in the file's header (application id "QUIR").
    static constexpr int kApplicationId = 0x51554952;
    // 2: refusals that say what to change (the reversal in use, codes that are no number).
    // 3: the columns' declared lengths and precisions are enforced (OracleColumnLimits).
    // 4: indexes for the register's sorts and contains-searches.
    // 5: the register's change history (AuditTrail).
    static constexpr int kAuditVersion = 5;
    // 6: the refusal of a row another user changed says to read the list again with F5, in
    //    the three languages (RefreshAdvice).
    static constexpr int kRefreshAdviceVersion = 6;
    // 7: trigram indexes for the contains-searches and the search box (SearchIndexes).
    static constexpr int kSearchIndexVersion = 7;
    static constexpr int kVersion = kSearchIndexVersion;

    // Tables, sequence, trigger and the message table of a new database (inside the
    // caller's transaction; the dialect's functions must be registered).
    static void Create(sqlite3* db);
    // The session's private tables; run on every connection.
    static void CreateSessionTables(sqlite3* db);
    // Throws EDatabaseError unless the file is a suite database of this or an older version.
    static void Check(sqlite3* db, const QString& path);
    // Whether the file is a suite database of an older version of the schema.
    static bool IsOlder(sqlite3* db);
    // Brings a database of an older version up to this one, in its own transaction (the
    // server's routines must be installed, as the new triggers call them); refused, naming
    // the columns and how many rows, when stored rows do not fit the columns' limits.
    static void Upgrade(sqlite3* db, const QString& path);
};
