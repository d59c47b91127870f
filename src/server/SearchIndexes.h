#pragma once

struct sqlite3;

// File schema version 6: the register's contains-searches ("Contendo" in the search
// dialogs) and its search box read trigram indexes of the description and of the code
// instead of the whole table (see OracleTrigramSearch); filled from the rows already there.
namespace SearchIndexes {
void Install(sqlite3* db);
}
