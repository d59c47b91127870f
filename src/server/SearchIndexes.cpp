/*
 * Sets up contains-search on the register by installing one trigram index for each of two columns,
 * description and code.
 */
#include "SearchIndexes.h"

#include "platform/db/sqlite/oracle/OracleTrigramSearch.h"

namespace SearchIndexes {

void Install(sqlite3* db) {
    const QString table = QStringLiteral("QUIRA_FIS.HISTORICO");
    OracleTrigramSearch::Install(db, table, QStringLiteral("DESCRICAO"));
    OracleTrigramSearch::Install(db, table, QStringLiteral("CODIGO_HISTORICO"));
}

} // namespace SearchIndexes
