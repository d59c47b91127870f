#pragma once

#include <QString>

struct sqlite3;

// Opens and creates the suite's database file. Every connection handed out is set up as
// the suite expects (foreign keys, a busy timeout, WAL journal, double-quoted strings off
// so that an unknown "name" is an error, as on Oracle) and carries the Oracle dialect's
// functions and the suite's routines with a session of its own. The caller closes it with
// sqlite3_close_v2 (or hands it to TSqliteConnection::Take).
class TSuiteDatabase {
public:
    // An existing suite database. A missing file, a file that is no suite database and one
    // that cannot be written are refused (EDatabaseError) and left as they were.
    static sqlite3* Open(const QString& path);
    // A new one; fails when the path exists. With demo data on request; the role
    // QUIRA_USER gets the password when one is given, and none otherwise. A failure
    // removes what was created.
    static sqlite3* Create(const QString& path, bool demo, const QString& rolePassword = {});
    // Brings an existing suite database of an older version up to this one, in one
    // transaction, as opening it does; false when it already is. A file that is no suite
    // database, or whose rows do not fit this version, is refused (EDatabaseError) and left
    // as it was.
    static bool Upgrade(const QString& path);
    // Opens the path, or creates it when missing.
    static sqlite3* OpenOrCreate(const QString& path, bool demo);
};
