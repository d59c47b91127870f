#include "ServerClock.h"

#include "platform/db/sqlite/SqliteStmt.h"

#include <sqlite3.h>

namespace ServerClock {

double Offset(sqlite3* db) {
    TSqliteStmt stmt;
    if (stmt.Prepare(db, "SELECT VALUE FROM \"QUIRA.SERVER_SETTING\" "
                         "WHERE NAME = 'CLOCK_OFFSET_SECONDS'") == SQLITE_OK &&
        stmt.StepRow())
        return stmt.ColumnDouble(0);
    return 0;
}

void SetOffset(sqlite3* db, double seconds) {
    TSqliteStmt stmt(db, "INSERT INTO \"QUIRA.SERVER_SETTING\" (NAME, VALUE) "
                         "VALUES ('CLOCK_OFFSET_SECONDS', ?1) "
                         "ON CONFLICT (NAME) DO UPDATE SET VALUE = excluded.VALUE");
    stmt.Bind(1, seconds);
    stmt.Run();
}

QDateTime Now(sqlite3* db) {
    return QDateTime::currentDateTime().addMSecs(qint64(Offset(db) * 1000.0));
}

} // namespace ServerClock
