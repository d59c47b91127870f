#pragma once

#include <QString>

typedef struct pg_conn PGconn;

// The suite's objects on a PostgreSQL server: schemas quira and quira_fis with the tables,
// the sequence, the package routines as functions (QUIRA.PKG_QUIRA.GET_EMPRESA is
// quira.pkg_quira$get_empresa()), the server clock quira.sysdate(), the role check
// quira.set_role(role, password) and the message table.
//
// Session state. The company and the restrictions are settings of the database session
// (set_config(..., false)): each server process has its own, and, being settings, they go
// back to their former values when the transaction that set them is rolled back (on the
// embedded engine they stay). The hand-over table
// quira.quira_session and the inconsistency table quira_fis.inconsistencia_contabilizacao
// are views over tables keyed by the session's name (its server process and that process's
// start, read by the owner's function quira.session_id(), which a client cannot forge): a
// session reads, inserts, changes and deletes only its own rows, and the rows of ended
// sessions go when a new session is set up.
//
// Inconsistencies across a rollback. Deleting a register entry that accounting entries use
// fails with CTB_ONLINE and the transaction is rolled back, yet grava_inconsistencia must
// still find what the check found. Everything a session writes, its settings included, is
// undone by that rollback, so the trigger writes the inconsistencies through a second
// connection to the same database (dblink, over the server's local socket, as the objects'
// owner): that connection commits at once, like an autonomous transaction, into a table
// only the owner's functions reach, under the failing session's name.
// grava_inconsistencia moves that session's rows into its inconsistency table and
// zera_inconsistencia drops them, each in the caller's transaction. The server must accept
// that local connection of the owner without a password (peer or trust for the local
// socket, or a .pgpass of the server's account); CreateOrUpgrade checks that it does.
// Should the second connection fail later, the delete is still refused with CTB_ONLINE and
// the reason is in the error's detail.
//
// The role password is a bcrypt hash (pgcrypto's crypt with gen_salt('bf')) of the
// password's SHA-256, so that all of a long password counts, in a table only the owner
// reads; the owner's function quira.check_role_password compares it for members of the
// role only, counting a login's wrong attempts from each client address apart, and
// quira.set_role then makes the role current with SET ROLE as the caller (PostgreSQL sets
// no role inside a function that runs as its owner), so the session's login must be a
// member of the role. Both values arrive as statement parameters, never in the text.
class TPgSuiteSchema {
public:
    // 2: quira.ora_missing_sequence, which the dialect's seq.NEXTVAL calls.
    // 4: every login reads the version; the role check counts per login and address.
    // 5: the register's NUMBER(p) columns are numeric(p), and the message table knows the
    //    refusals of values too large for their columns.
    // 6: indexes for the register's sorts (the description) and its contains-searches
    //    (trigrams of the description as each case mode compares it, from pg_trgm).
    // 7: the register's change history (AuditTrail.sql).
    // 8: the history's trigger at a lower cost (no settings changed per call inside it).
    // 9: the refusal of a row another user changed says to read the list again with F5
    //    (RefreshAdvice.sql).
    // 10: trigram indexes of the code's text and of the description in capitals without
    //    accents, as the register's search box compares them (SearchIndexes.sql).
    static constexpr int kVersion = 10;

    // Creates the objects, or brings those of an older version up to this one; running it
    // again changes nothing. One transaction; needs a superuser (it installs pgcrypto, dblink
    // and pg_trgm and owns the functions that use them). Throws EDatabaseError for a database of
    // a newer version and when the server refuses the owner's local connection.
    static void CreateOrUpgrade(PGconn* conn);
    // The version of the objects in the database; 0 when there are none.
    static int Version(PGconn* conn);
    // The demo rows of the embedded engine's demo database; the register must be empty.
    static void FillDemo(PGconn* conn);
    // Run on every new connection before the suite's statements.
    static void SetUpSession(PGconn* conn);
    // A new password for a role (an empty one leaves the role without a password).
    static void SetRolePassword(PGconn* conn, const QString& role, const QString& password);
    // Creates a workstation's login (or gives an existing one this password): a member of
    // the suite's role that does not inherit its rights, so that only SET ROLE with the
    // role's password opens the books. The password reaches the server hashed.
    static void AddLogin(PGconn* conn, const QString& login, const QString& password);
    // Puts the server clock that many seconds from the server's time (up to 5 years).
    static void SetClockOffset(PGconn* conn, double seconds);
};
