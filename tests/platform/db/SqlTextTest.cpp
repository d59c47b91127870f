/*
 * Checks the text handling around statements, all in memory: parameter names are found in SQL and
 * replaced by numbered marks, values follow their names when a parameter list is rebuilt, quotes
 * are doubled, and a string list splits lines and looks up name=value pairs.
 */
#include "platform/base/Exception.h"
#include "platform/base/TStringList.h"
#include "platform/db/TParams.h"
#include "platform/db/sql/SqlLexer.h"

#include <gtest/gtest.h>

// Names that differ only in case share one entry and one number: :B and :b give the single name B
// and ?1 twice. The colons of :: and := start no parameter.
TEST(SqlParams, ParsedFromTextOutsideLiteralsAndComments) {
    struct Case {
        const char* sql;
        QStringList names;
        const char* engine;
    } cases[] = {
        {"select * from t where a = :empresa", {"empresa"}, "select * from t where a = ?1"},
        {"update t set c = :\"Código\" where id = :OLD_ID",
         {"Código", "OLD_ID"},
         "update t set c = ?1 where id = ?2"},
        {"select :1 from dual", {"1"}, "select ?1 from dual"},
        {"select ':x', \":y\" from t -- :z\n/* :w */ where a = :a",
         {"a"},
         "select ':x', \":y\" from t -- :z\n/* :w */ where a = ?1"},
        {"select a::text, :B, :b from t", {"B"}, "select a::text, ?1, ?1 from t"},
        {"begin x := 1; end;", {}, "begin x := 1; end;"},
        {"select 'it''s :no' from t where n = :n", {"n"}, "select 'it''s :no' from t where n = ?1"},
    };
    for (const auto& c : cases) {
        const TParsedSql parsed = ParseSqlParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.names, c.names) << c.sql;
        EXPECT_EQ(parsed.engineSql, QString::fromUtf8(c.engine)) << c.sql;
    }
}

TEST(SqlParams, RebuildKeepsValuesByNameWithoutRegardToCase) {
    TParams params;
    params.Rebuild({QStringLiteral("Empresa"), QStringLiteral("x")});
    params.ParamByName(QStringLiteral("EMPRESA")).SetAsFloat(3);
    // The 3 set on Empresa must follow its name from first place to second; x is dropped and y
    // starts unbound.
    params.Rebuild({QStringLiteral("y"), QStringLiteral("empresa")});
    EXPECT_EQ(params.Count(), 2);
    EXPECT_DOUBLE_EQ(params.ParamByName(QStringLiteral("empresa")).AsFloat(), 3);
    EXPECT_FALSE(params.ParamByName(QStringLiteral("y")).Bound());
    EXPECT_THROW(params.ParamByName(QStringLiteral("nope")), Exception);
}

TEST(SqlLexer, QuotingHelpersDoubleTheQuote) {
    EXPECT_EQ(QuoteIdentifier(QStringLiteral("Có\"digo")), QStringLiteral("\"Có\"\"digo\""));
    EXPECT_EQ(QuoteString(QStringLiteral("copo d'água")), QStringLiteral("'copo d''água'"));
}

TEST(StringList, LinesNamesAndValues) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&] { ++changes; };
    // Both line endings are accepted, and the final one adds no fourth item. Where a name repeats,
    // the first line wins, so Language gives 2.
    list.SetText(QStringLiteral("LANGUAGE=2\r\nlanguage=3\nUSER NAME=\n"));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Values(QStringLiteral("Language")), QStringLiteral("2"));
    EXPECT_EQ(list.Values(QStringLiteral("USER NAME")), QString());
    EXPECT_EQ(list.IndexOfName(QStringLiteral("missing")), -1);
    list.Add(QStringLiteral("a\nb")); // one item may hold a line break
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Text(), QStringLiteral("LANGUAGE=2\nlanguage=3\nUSER NAME=\na\nb\n"));
    list.Delete(0);
    EXPECT_EQ(list[0], QStringLiteral("language=3"));
    // SetText(), Add() and Delete() notify once each, however many lines the text has.
    EXPECT_EQ(changes, 3);
    EXPECT_THROW(list.Delete(9), Exception);
}
