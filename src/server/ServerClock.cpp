#include "ServerClock.h"

#include "platform/db/EDatabaseError.h"

#include <sqlite3.h>

namespace ServerClock {

double Offset(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    double seconds = 0;
    if (sqlite3_prepare_v2(db,
                           "SELECT VALUE FROM \"QUIRA.SERVER_SETTING\" "
                           "WHERE NAME = 'CLOCK_OFFSET_SECONDS'",
                           -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        seconds = sqlite3_column_double(stmt, 0);
    sqlite3_finalize(stmt);
    return seconds;
}

void SetOffset(sqlite3* db, double seconds) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "INSERT INTO \"QUIRA.SERVER_SETTING\" (NAME, VALUE) "
                                "VALUES ('CLOCK_OFFSET_SECONDS', ?1) "
                                "ON CONFLICT (NAME) DO UPDATE SET VALUE = excluded.VALUE",
                                -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_double(stmt, 1, seconds);
        rc = sqlite3_step(stmt);
    }
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw EDatabaseError(message);
}

QDateTime Now(sqlite3* db) {
    return QDateTime::currentDateTime().addMSecs(qint64(Offset(db) * 1000.0));
}

} // namespace ServerClock
