/*
 * Translates names between PostgreSQL's spelling and Oracle's, and fills the catalog's sets of
 * routines, tables and schemas from the connection last given to Use. Both loaders run the same
 * query through Read, asking for different kinds of rows, and put each name in Oracle's form into
 * the caller's set. Along the way they record the server's spelling in serverNames_, which
 * ServerName later looks up, so a routine or table resolves only after its loader has run.
 */
#include "OraclePgCatalog.h"

#include "platform/db/sql/SqlLexer.h"

#include <QRegularExpression>
#include <functional>
#include <libpq-fe.h>

namespace {

bool IsPlain(const QString& name, bool upper) {
    static const QRegularExpression lower(QStringLiteral("^[a-z_][a-z0-9_$]*$"));
    static const QRegularExpression upperCase(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
    return (upper ? upperCase : lower).match(name).hasMatch();
}

// Rows of (kind, schema, name): 's' schemas, 't' tables and views, 'f' functions.
void Read(PGconn* conn, const char* kinds,
          const std::function<void(char, const QString&, const QString&)>& take) {
    if (!conn) return;
    static const char* const sql =
        "SELECT 's', nspname, NULL FROM pg_catalog.pg_namespace "
        " WHERE 's' = ANY($1::text[]) AND nspname NOT LIKE 'pg\\_%' "
        "   AND nspname <> 'information_schema' "
        "UNION ALL "
        "SELECT 't', n.nspname, c.relname FROM pg_catalog.pg_class c "
        "  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        " WHERE 't' = ANY($1::text[]) AND c.relkind IN ('r', 'v', 'm', 'p', 'f') "
        "   AND n.nspname NOT LIKE 'pg\\_%' AND n.nspname <> 'information_schema' "
        "UNION ALL "
        "SELECT DISTINCT 'f', n.nspname, p.proname FROM pg_catalog.pg_proc p "
        "  JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
        " WHERE 'f' = ANY($1::text[]) AND n.nspname NOT LIKE 'pg\\_%' "
        "   AND n.nspname <> 'information_schema'";
    // The kinds arrive as an array literal such as {s,t}; each branch of the union tests its own
    // letter, so kinds not asked for yield no rows.
    const char* values[] = {kinds};
    PGresult* res = PQexecParams(conn, sql, 1, nullptr, values, nullptr, nullptr, 0);
    // A failed query delivers no rows and raises nothing: the caller's sets stay as they were.
    if (PQresultStatus(res) == PGRES_TUPLES_OK) {
        for (int r = 0; r < PQntuples(res); ++r)
            take(PQgetvalue(res, r, 0)[0], QString::fromUtf8(PQgetvalue(res, r, 1)),
                 QString::fromUtf8(PQgetvalue(res, r, 2)));
    }
    PQclear(res);
}

// A server name as a statement must write it.
QString Spelled(const QString& serverName) {
    return IsPlain(serverName, false) ? serverName : QuoteIdentifier(serverName);
}

} // namespace

QString OracleFormOf(const QString& serverName) {
    return IsPlain(serverName, false) ? serverName.toUpper() : serverName;
}

// EMP becomes emp, while Emp, being mixed case, is quoted to keep its case.
QString ServerFormOf(const QString& oracleName) {
    return IsPlain(oracleName, true) ? oracleName.toLower() : QuoteIdentifier(oracleName);
}

void TPgOracleCatalog::Use(PGconn* conn) {
    // Compared by pointer: giving the same connection again keeps the names already read.
    if (conn == conn_) return;
    conn_ = conn;
    serverNames_.clear();
    Reset();
}

void TPgOracleCatalog::LoadFunctions(QSet<QString>& into) {
    Read(conn_, "{f}", [&](char, const QString& schema, const QString& name) {
        // schema.package$routine is Oracle's SCHEMA.PACKAGE.ROUTINE.
        const qsizetype dollar = name.indexOf(QLatin1Char('$'));
        // Only the first $ splits, and only with text on both sides: hr.pay$calc$x gives
        // HR.PAY.CALC$X, while pay$ stays one name.
        QString oracle = OracleFormOf(schema) + QLatin1Char('.');
        if (dollar > 0 && dollar + 1 < name.size())
            oracle += OracleFormOf(name.left(dollar)) + QLatin1Char('.') +
                      OracleFormOf(name.mid(dollar + 1));
        else
            oracle += OracleFormOf(name);
        into.insert(oracle);
        serverNames_.insert(oracle, Spelled(schema) + QLatin1Char('.') + Spelled(name));
    });
}

void TPgOracleCatalog::LoadObjects(QSet<QString>& tables, QSet<QString>& schemas) {
    Read(conn_, "{s,t}", [&](char kind, const QString& schema, const QString& name) {
        // A schema row has a NULL name, read as empty text, so it must leave before the two-part
        // name is built.
        if (kind == 's') {
            schemas.insert(OracleFormOf(schema));
            return;
        }
        const QString oracle = OracleFormOf(schema) + QLatin1Char('.') + OracleFormOf(name);
        tables.insert(oracle);
        serverNames_.insert(oracle, Spelled(schema) + QLatin1Char('.') + Spelled(name));
    });
}
