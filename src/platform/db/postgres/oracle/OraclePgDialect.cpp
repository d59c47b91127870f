/*
 * Registers a factory that builds a new dialect object per call, and translates each statement by
 * first pointing the object's catalog at the calling connection, through which the translator
 * looks up names.
 */
#include "OraclePgDialect.h"

#include "OraclePgTranslator.h"

void TOraclePgDialect::Register() {
    PgDialects::Register(QStringLiteral("ORACLE"),
                         [] { return std::make_shared<TOraclePgDialect>(); });
}

std::vector<TPgStatementText> TOraclePgDialect::Translate(const QString& sql, PGconn* conn) {
    catalog_.Use(conn);
    std::vector<TPgStatementText> out;
    for (TOracleStatement& s : TPgOracleTranslator(catalog_).Translate(sql))
        out.push_back({std::move(s.sql), std::move(s.hiddenValues)});
    return out;
}
