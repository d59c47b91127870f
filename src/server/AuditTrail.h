#pragma once

#include <memory>

struct sqlite3;
class TServerSession;

// The register's change history on the embedded engine. Triggers on QUIRA_FIS.HISTORICO
// add one record to QUIRA_FIS.HISTORICO_ALTERACAO per insert, change (of at least one
// column) and delete, in the statement's own transaction: sequence, server time in UTC,
// the session's suite user, the login (the account running the program), workstation,
// program, operation (I, U, D), the entry's key and code, the changed columns as a JSON
// array of {"c": column, "o": old, "n": new} (texts or null), and the hash that links it
// to the record before (AuditHash). Other triggers refuse any change or delete of a
// record, whoever opens the file; the authorizer keeps the statements of a program from
// writing the table themselves or dropping or working around the triggers.
namespace AuditTrail {

// The table the records go to, and the triggers that write it.
inline constexpr const char* kTable = "QUIRA_FIS.HISTORICO_ALTERACAO";

// Table and triggers, in the caller's transaction (the routines must be registered).
void Create(sqlite3* db);
// One insert record per entry already in the register (in key order): the chain's start
// for a file made before the history existed.
void StartChain(sqlite3* db);
// The routines the triggers call: time, login, workstation, program and the hash (none
// changes the session, so a stored view or trigger may call them too), reading the suite
// user of this connection's session.
void RegisterRoutines(sqlite3* db, const std::shared_ptr<TServerSession>& session);
// Whether a statement from outside the server may do this (the authorizer's arguments).
bool Allowed(int action, const char* a, const char* b, const char* inside);

} // namespace AuditTrail
