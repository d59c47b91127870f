#pragma once

// The engine "QUIRA" of the driver registry: a database component whose parameters name
// ENGINE=QUIRA and PATH=... connects by itself to that suite database, with the suite's
// routines installed on its connection. Registers with it what the suite's programs speak
// through: the engine "SQLITE" (a host's handle) and the dialect "ORACLE". Called once by a
// program that wants them (no static initialiser: a static library would drop it).
namespace QuiraEngine {
void Register();
} // namespace QuiraEngine
