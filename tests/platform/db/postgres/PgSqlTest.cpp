/*
 * Pins down how SQL written with ?N parameters is turned into server text, and what the conversion
 * reports about it: the order of the parameters, whether the text only reads, and which routines
 * it calls. Everything works on strings, so no server is needed.
 */
#include "platform/db/postgres/PgSql.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* in;
    const char* out;
    // Entry k-1 holds the N of the ?N that became $k: {3, 1} means that $1 takes parameter 3 and
    // $2 takes parameter 1.
    std::vector<int> parameters;
    // False not only for plain writes but also for selects that lock rows or write INTO a table,
    // and for two statements in one text.
    bool readOnly;
};

} // namespace

// ?N becomes $k in order of first use; literals, quoted names, comments and dollar-quoted
// bodies keep their question marks; only plain queries may run inside the read transaction.
TEST(PgSqlTest, ServerTextRenumbersParametersAndTellsQueriesFromWrites) {
    const TextCase cases[] = {
        {"SELECT * FROM t WHERE a = ?1 AND b = ?2",
         "SELECT * FROM t WHERE a = $1 AND b = $2",
         {1, 2},
         true},
        {"SELECT ?3, ?1, ?3", "SELECT $1, $2, $1", {3, 1}, true},
        {"SELECT '?1', \"?2\", ?2 -- ?3\n/* ?4 */",
         "SELECT '?1', \"?2\", $1 -- ?3\n/* ?4 */",
         {2},
         true},
        {"SELECT $$ it's ?1 $$, $q$ ?2 $q$, ?5", "SELECT $$ it's ?1 $$, $q$ ?2 $q$, $1", {5}, true},
        {"  (SELECT 1) UNION SELECT 2", "  (SELECT 1) UNION SELECT 2", {}, true},
        {"WITH x AS (SELECT 1) SELECT * FROM x", "WITH x AS (SELECT 1) SELECT * FROM x", {}, true},
        {"SELECT * FROM t FOR UPDATE", "SELECT * FROM t FOR UPDATE", {}, false},
        {"SELECT * FROM t FOR SHARE", "SELECT * FROM t FOR SHARE", {}, false},
        {"SELECT 1 INTO copy", "SELECT 1 INTO copy", {}, false},
        {"WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d",
         "WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d",
         {},
         false},
        {"SELECT 1; SELECT 2", "SELECT 1; SELECT 2", {}, false},
        {"UPDATE t SET a = ?2 WHERE b = ?1", "UPDATE t SET a = $1 WHERE b = $2", {2, 1}, false},
        {"SELECT 'update', \"insert\" FROM t", "SELECT 'update', \"insert\" FROM t", {}, true},
        {"SET lock_timeout = 0", "SET lock_timeout = 0", {}, false},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.in);
        const PgSql::TServerText t = PgSql::ToServerText(QString::fromUtf8(c.in));
        EXPECT_EQ(t.sql, QByteArray(c.out));
        EXPECT_EQ(t.parameters, c.parameters);
        EXPECT_EQ(t.readOnly, c.readOnly);
    }
}

TEST(PgSqlTest, RoutinesCalledAndHighestParameter) {
    const PgSql::TServerText t = PgSql::ToServerText(
        "SELECT Quira.PKG$Get(?1), \"S\".\"F\"(x), upper(y), count(*) FROM t WHERE a IN (1) "
        "AND b = 'f(1)'");
    // Unquoted names are folded to lower case, quoted ones keep theirs. IN before a parenthesis is
    // listed like a call; f(1) inside the literal is not.
    EXPECT_EQ(t.functions, (QStringList{"quira.pkg$get", "S.F", "upper", "count", "in"}));
    // The 9 sits in a literal and the 40 in a comment, which leaves 12.
    EXPECT_EQ(PgSql::HighestParameter("SELECT ?2, '?9', ?12 /* ?40 */"), 12);
    // Zero means that the text has no parameters.
    EXPECT_EQ(PgSql::HighestParameter("SELECT 1"), 0);
}
