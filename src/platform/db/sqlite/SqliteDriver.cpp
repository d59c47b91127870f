/*
 * Registers two factories under the engine's name: one opens a path and owns the handle, the other
 * casts a host's native pointer and only borrows it.
 */
#include "SqliteDriver.h"

#include "SqliteConnection.h"

namespace SqliteDriver {

void Register() {
    DriverRegistry::RegisterEngine(
        QStringLiteral("SQLITE"),
        [](const QString& path, const QString& dialect) {
            return std::unique_ptr<IDriverConnection>(TSqliteConnection::Open(path, dialect));
        },
        [](void* native, const QString& dialect) {
            return std::unique_ptr<IDriverConnection>(
                TSqliteConnection::Adopt(static_cast<sqlite3*>(native), dialect));
        });
}

} // namespace SqliteDriver
