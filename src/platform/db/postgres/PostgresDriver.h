#pragma once

// The engine "POSTGRESQL" of the driver registry: a database component connects with a
// connection string as its PATH (URI or key=value) or adopts a host's PGconn. Called once by
// a program that wants it; calling it again does no harm.
namespace PostgresDriver {
void Register();
} // namespace PostgresDriver
