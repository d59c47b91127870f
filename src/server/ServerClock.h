#pragma once

#include <QDateTime>

struct sqlite3;

// The server clock: the machine's clock plus an offset kept in the database, so that a
// host, a test or quira-db can put the server hours away from the workstation.
namespace ServerClock {
double Offset(sqlite3* db);
void SetOffset(sqlite3* db, double seconds);
QDateTime Now(sqlite3* db);
} // namespace ServerClock
