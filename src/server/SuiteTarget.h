#pragma once

#include "platform/db/postgres/PgApi.h"

#include <QString>

// Where the suite's database is: a file of the embedded engine, or a PostgreSQL server named
// by a connection string (postgresql://... or postgres://..., or key=value settings).
namespace SuiteTarget {

bool IsPostgres(const QString& target);
// Whether a connection string carries a password of its own (in the URI's user part or as
// a password setting). A string that libpq cannot read carries none.
bool HasPassword(const QString& target);
// The target as it may be shown or logged: a connection string without its password.
QString Display(const QString& target);
// Sets up a new server connection's session for the suite; a database without the suite's
// objects is refused.
void StartSession(PGconn* conn);
// A connection to the server (UTF-8, a held row waited for at most the lock limit), its
// session set up for the suite. With create, the suite's objects are made or upgraded first
// (a superuser's work), and with demo the demo rows go into an empty register.
PgApi::TConnHandle OpenServer(const QString& conninfo, bool create, bool demo);
// Connects a server connection that was lost (a restart, the network) again, with the
// settings it was opened with and the same PGconn, and sets its new session up as
// OpenServer does; a connection that is not lost is left as it is. Throws when the server
// does not take it.
void Reconnect(PGconn* conn);

} // namespace SuiteTarget
