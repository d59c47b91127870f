#pragma once

// The engine "SQLITE" of the driver registry: a database component connects to a file by
// PATH or adopts a host's sqlite3 handle. Called once by a program that wants it (no static
// initialiser: a static library would drop it); calling it again does no harm.
namespace SqliteDriver {
void Register();
} // namespace SqliteDriver
