#pragma once

// SQL scripts compiled into the library (see CMakeLists.txt).
namespace EmbeddedSql {
// The suite's schemas, tables, views and functions (SuiteObjects.sql).
extern const char* const kSuiteObjectsSql;
// The Oracle dialect's helper functions; empty while the dialect ships none.
extern const char* const kOracleFunctionsSql;
} // namespace EmbeddedSql
