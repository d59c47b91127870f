#pragma once

struct sqlite3;

// Oracle's single-row functions on the embedded engine, as ora_name (the translation renames
// the calls): text (CONCAT and ||, LENGTH, INSTR, INITCAP, LTRIM, RTRIM, TRIM, REPLACE,
// TRANSLATE, ASCII, CHR), numbers (ROUND, TRUNC, MOD, ABS, CEIL, FLOOR, POWER, SIGN, SQRT,
// GREATEST, LEAST, TO_NUMBER, an exact division), dates (ADD_MONTHS, LAST_DAY,
// MONTHS_BETWEEN, EXTRACT, ROUND and TRUNC of a date) and + and - that add days to a date or
// count the days between two. Dates are ISO texts; no text result is ever empty (Oracle's
// empty text is NULL). All are deterministic and harmless in views and triggers.
namespace OracleRowFunctions {
void Register(sqlite3* db);
void Unregister(sqlite3* db);
} // namespace OracleRowFunctions
