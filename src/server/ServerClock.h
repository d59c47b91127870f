#pragma once

#include <QDateTime>

struct sqlite3;

// The server clock: the machine's clock plus an offset kept in the database, so that a
// host, a test or quira-db can put the server hours away from the workstation.
// An offset beyond a few years (or not a number) is refused with EDatabaseError, both when
// it is set and when a stored one is used.
namespace ServerClock {
double Offset(sqlite3* db);
void CheckOffset(double seconds);
void SetOffset(sqlite3* db, double seconds);
QDateTime Now(sqlite3* db);
} // namespace ServerClock
