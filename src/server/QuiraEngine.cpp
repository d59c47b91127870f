#include "QuiraEngine.h"

#include "SuiteDatabase.h"
#include "platform/db/Driver.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/db/sqlite/SqliteDriver.h"
#include "platform/db/sqlite/oracle/OracleDialect.h"

namespace QuiraEngine {

void Register() {
    SqliteDriver::Register();
    TOracleDialect::Register();
    DriverRegistry::RegisterEngine(
        QStringLiteral("QUIRA"),
        [](const QString& path, const QString& dialect) {
            return std::unique_ptr<IDriverConnection>(
                TSqliteConnection::Take(TSuiteDatabase::Open(path), dialect));
        },
        // A host's handle was opened through the server code and already carries it all.
        [](void* native, const QString& dialect) {
            return std::unique_ptr<IDriverConnection>(
                TSqliteConnection::Adopt(static_cast<sqlite3*>(native), dialect));
        });
}

} // namespace QuiraEngine
