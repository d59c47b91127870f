#pragma once

// The engine "QUIRA" of the driver registry: a database component whose parameters name
// ENGINE=QUIRA and PATH=... connects by itself to that suite database (a file, or a
// PostgreSQL server when PATH is a connection string), with the suite's session set up on
// its connection. Registers with it what the suite's programs speak through: the engines
// "SQLITE" and "POSTGRESQL" (a host's handle) and the dialect "ORACLE" on both. Called once
// by a program that wants them (no static initialiser: a static library would drop it).
namespace QuiraEngine {
void Register();
} // namespace QuiraEngine
