/*
 * Registers the POSTGRESQL engine with two factories, one opening a connection from a connection
 * string, the other adopting a native handle, which must point to a PGconn.
 */
#include "PostgresDriver.h"

#include "PgConnection.h"

namespace PostgresDriver {

void Register() {
    DriverRegistry::RegisterEngine(
        QStringLiteral("POSTGRESQL"),
        [](const QString& conninfo, const QString& dialect) {
            return std::unique_ptr<IDriverConnection>(TPgConnection::Open(conninfo, dialect));
        },
        [](void* native, const QString& dialect) {
            return std::unique_ptr<IDriverConnection>(
                TPgConnection::Adopt(static_cast<PGconn*>(native), dialect));
        });
}

} // namespace PostgresDriver
