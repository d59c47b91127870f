#pragma once

// SQL scripts compiled into the library (see CMakeLists.txt).
namespace EmbeddedSql {
// The suite's schemas, tables, views and functions (SuiteObjects.sql).
extern const char* const kSuiteObjectsSql;
// The register's change history (AuditTrail.sql), run after the suite's objects.
extern const char* const kAuditTrailSql;
// The refusal of a row changed by another user says to press F5 (RefreshAdvice.sql).
extern const char* const kRefreshAdviceSql;
// The trigram indexes of the register's search box (SearchIndexes.sql).
extern const char* const kSearchIndexesSql;
// The Oracle dialect's helper functions; empty while the dialect ships none.
extern const char* const kOracleFunctionsSql;
} // namespace EmbeddedSql
