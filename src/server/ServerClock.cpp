#include "ServerClock.h"

#include "platform/db/EDatabaseError.h"
#include "platform/db/sqlite/SqliteStmt.h"

#include <cmath>
#include <sqlite3.h>

namespace ServerClock {
namespace {

// Far enough for any test or time zone, near enough that every date stays a real one.
constexpr int kMaxYears = 5;
constexpr double kMaxSeconds = kMaxYears * 366 * 86400.0;

bool InRange(double seconds) {
    return std::isfinite(seconds) && std::fabs(seconds) <= kMaxSeconds;
}

} // namespace

double Offset(sqlite3* db) {
    TSqliteStmt stmt;
    if (stmt.Prepare(db, "SELECT VALUE FROM \"QUIRA.SERVER_SETTING\" "
                         "WHERE NAME = 'CLOCK_OFFSET_SECONDS'") == SQLITE_OK &&
        stmt.StepRow())
        return stmt.ColumnDouble(0);
    return 0;
}

void CheckOffset(double seconds) {
    if (!InRange(seconds))
        throw EDatabaseError(
            QStringLiteral("Deslocamento do relógio fora do limite: são aceitos até %1 anos "
                           "para mais ou para menos")
                .arg(kMaxYears));
}

void SetOffset(sqlite3* db, double seconds) {
    CheckOffset(seconds);
    TSqliteStmt stmt(db, "INSERT INTO \"QUIRA.SERVER_SETTING\" (NAME, VALUE) "
                         "VALUES ('CLOCK_OFFSET_SECONDS', ?1) "
                         "ON CONFLICT (NAME) DO UPDATE SET VALUE = excluded.VALUE");
    stmt.Bind(1, seconds);
    stmt.Run();
}

QDateTime Now(sqlite3* db) {
    const double offset = Offset(db);
    // A value written around SetOffset (by hand, or a foreign file) is refused, not used.
    if (!InRange(offset))
        throw EDatabaseError(
            QStringLiteral("O deslocamento do relógio guardado no banco de dados está fora do "
                           "limite (até %1 anos para mais ou para menos); corrija-o com "
                           "quira-db --clock-offset")
                .arg(kMaxYears));
    return QDateTime::currentDateTime().addMSecs(qint64(std::llround(offset * 1000.0)));
}

} // namespace ServerClock
