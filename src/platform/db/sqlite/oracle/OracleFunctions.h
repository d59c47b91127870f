#pragma once

struct sqlite3;

// The Oracle functions that translated statements call, registered on a connection:
// NVL, DECODE, RPAD, LPAD, TO_DATE, TO_CHAR, SYSDATE (the machine's clock; a server may
// register its own), the sequence routines behind CREATE SEQUENCE, DROP SEQUENCE and
// NEXTVAL, and a case-sensitive LIKE. Oracle's SUBSTR, UPPER and LOWER (every letter, not
// only a to z) are ora_substr, ora_upper and ora_lower, to which the translation renames
// the calls: overriding the engine's own names could not be undone.
namespace OracleFunctions {
// Name of the table that holds the sequences of a database.
inline constexpr const char* kSequenceTable = "ORACLE_SEQUENCES";

// True when some copy of this code has registered the functions on the connection.
bool Registered(sqlite3* db);
void Register(sqlite3* db);
// Removes them again (a module that leaves a host's connection must not leave pointers
// into its own code behind) and gives LIKE back its usual letter-case rule.
void Unregister(sqlite3* db);
} // namespace OracleFunctions
