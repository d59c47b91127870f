#pragma once

#include "OracleCatalog.h"
#include "platform/db/sql/SqlLexer.h"

#include <QStringList>
#include <vector>

struct sqlite3;

// Turns one text of Oracle SQL (parameters already written as ?N) into the engine's
// statements: PL/SQL blocks of calls and DML become one statement each; SET ROLE, CREATE
// and DROP SEQUENCE call the routines behind them; inside a statement, DELETE gets its
// FROM, (+) outer joins become LEFT JOINs, seq.NEXTVAL and SYSDATE become calls, dotted
// names of registered routines and of tables become the engine's quoted names, and
// routines called without parentheses get them, and unquoted column aliases come out in
// upper case, as Oracle names result columns. Literals and comments are never touched.
class TOracleTranslator {
public:
    explicit TOracleTranslator(sqlite3* db) : catalog_(db) {}

    QStringList Translate(const QString& sql);

private:
    using TTokens = std::vector<TSqlToken>;

    QStringList TranslateBlock(const TTokens& tokens, size_t begin);
    QString TranslateStatement(const TTokens& tokens);
    QString TranslateCall(const TTokens& tokens);
    QString TranslateSetRole(const TTokens& tokens);
    QStringList TranslateSequenceDdl(const TTokens& tokens);
    QString RewriteNames(const TTokens& tokens);
    static QString UpperCaseAliases(const QString& sql);

    TOracleCatalog catalog_;
};
