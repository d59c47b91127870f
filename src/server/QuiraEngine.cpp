#include "QuiraEngine.h"

#include "SuiteDatabase.h"
#include "SuiteTarget.h"
#include "platform/db/Driver.h"
#include "platform/db/postgres/PgConnection.h"
#include "platform/db/postgres/PostgresDriver.h"
#include "platform/db/postgres/oracle/OraclePgDialect.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/db/sqlite/SqliteDriver.h"
#include "platform/db/sqlite/oracle/OracleDialect.h"

namespace QuiraEngine {

namespace {

// A suite database on a server: the driver's connection, its session set up for the suite.
std::unique_ptr<IDriverConnection> ConnectServer(const QString& conninfo, const QString& dialect) {
    std::unique_ptr<TPgConnection> connection = TPgConnection::Open(conninfo, dialect);
    SuiteTarget::StartSession(connection->Conn());
    return connection;
}

} // namespace

void Register() {
    SqliteDriver::Register();
    TOracleDialect::Register();
    PostgresDriver::Register();
    TOraclePgDialect::Register();
    DriverRegistry::RegisterEngine(
        QStringLiteral("QUIRA"),
        [](const QString& path, const QString& dialect) -> std::unique_ptr<IDriverConnection> {
            if (SuiteTarget::IsPostgres(path)) return ConnectServer(path, dialect);
            return TSqliteConnection::Take(TSuiteDatabase::Open(path), dialect);
        },
        // A host's handle was opened through the server code and already carries it all.
        [](void* native, const QString& dialect) {
            return std::unique_ptr<IDriverConnection>(
                TSqliteConnection::Adopt(static_cast<sqlite3*>(native), dialect));
        });
}

} // namespace QuiraEngine
