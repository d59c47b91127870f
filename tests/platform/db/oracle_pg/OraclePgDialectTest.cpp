/*
 * Checks how Oracle SQL and PL/SQL are turned into PostgreSQL's, first as text and then by what
 * the translated statements do on a live server. The setup builds a fresh database through a raw
 * libpq session, then opens a TDatabase on it under the name by which the queries find it.
 * Statements under test go through TQuery, while the raw session prepares data and reads effects,
 * so its view does not depend on the code being tested. One test leaves the component aside and
 * calls the translator directly. The expected values rest on the three rows, the zero counter and
 * the fixed clock that the setup creates anew for each test.
 */
#include "platform/db/postgres/oracle/OraclePgDialect.h"
#include "../../../support/PgCluster.h"
#include "../../../support/QStringPrinter.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/postgres/PgApi.h"
#include "platform/db/postgres/PostgresDriver.h"

#include <QFile>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>

// The same small register as the embedded engine's dialect test, on a throwaway server: a
// schema-qualified table with reversal links, a package of routines, and a database
// component that speaks Oracle's dialect to it. A second session of our own looks at the
// database past the layer.
class OraclePgDialectTest : public ::testing::Test {
protected:
    void SetUp() override {
        PG_CLUSTER_OR_SKIP(cluster);
        // SetUp() runs for each test in the same process, so both registrations have to bear being
        // repeated.
        PostgresDriver::Register();
        TOraclePgDialect::Register();
        // The same connection string serves the raw session and, further down, the component's
        // PATH, so both look at one database.
        conninfo_ = cluster->CreateDatabase();
        other_ = PgApi::Connect(conninfo_);
        QFile helpers(QStringLiteral(QUIRA_ORACLE_FUNCTIONS_SQL));
        // Without a fatal stop here an unreadable script would load as empty text, and the tests
        // would fail later on missing functions, far from the cause.
        ASSERT_TRUE(helpers.open(QIODevice::ReadOnly));
        const QByteArray text = helpers.readAll();
        PgApi::Exec(other_.get(), text);
        PgApi::Exec(other_.get(), text); // loading it again changes nothing
        // The rows form a chain: entry 1 reverses nothing, entry 2 reverses 1, and entry 3
        // reverses 2. One NULL reversal, one NULL date, one accented name and three different
        // kinds are what later tests count on, so a changed or added row alters many expectations.
        // Routines are named pkg$name because that is what the dialect makes of ACC.PKG.NAME.
        Run("CREATE SCHEMA acc;"
            "CREATE TABLE acc.entry (id numeric(9) PRIMARY KEY, code numeric(9), "
            "name varchar(40), kind char(1), reversal numeric(9), born timestamp(0));"
            "INSERT INTO acc.entry VALUES "
            "(1, 10, 'Caixa', 'D', NULL, '2024-01-05 00:00:00'),"
            "(2, 20, 'ESTORNO CAIXA', 'C', 1, '2024-01-05 10:30:00'),"
            "(3, 30, 'ação', 'A', 2, NULL);"
            "CREATE TABLE acc.counter (n integer); INSERT INTO acc.counter VALUES (0);"
            "CREATE FUNCTION acc.pkg$twice(numeric) RETURNS numeric LANGUAGE sql "
            "  AS 'SELECT 2 * $1';"
            "CREATE FUNCTION acc.pkg$answer() RETURNS integer LANGUAGE sql AS 'SELECT 42';"
            "CREATE FUNCTION acc.pkg$bump(integer) RETURNS void LANGUAGE sql "
            "  AS 'UPDATE acc.counter SET n = n + $1';"
            // Stand-ins for the suite's own server clock and role check: the clock a fixed
            // moment, the role check keeps what it was given.
            "CREATE FUNCTION quira.sysdate() RETURNS timestamp(0) LANGUAGE sql "
            "  AS $$SELECT timestamp '2024-03-01 12:00:00'$$;"
            "CREATE TABLE acc.roles (role text, password text);"
            "CREATE FUNCTION quira.set_role(text, text) RETURNS void LANGUAGE sql "
            "  AS 'INSERT INTO acc.roles VALUES ($1, $2)'");
        database_ = std::make_unique<TDatabase>();
        database_->SetDatabaseName(QStringLiteral("Data_Base"));
        // The component is to speak Oracle, yet ENGINE and PATH lead it to the PostgreSQL
        // database. They are set before Open(), which has to know where to connect.
        database_->Params().Add(QStringLiteral("ENGINE=POSTGRESQL"));
        database_->Params().Add(QStringLiteral("PATH=") + conninfo_);
        database_->SetDriverName(QStringLiteral("ORACLE"));
        database_->Open();
    }

    // The text reaches the server untranslated, so it has to be PostgreSQL's own, with routines in
    // their pkg$name spelling.
    void Run(const char* sql) { PgApi::Exec(other_.get(), sql); }
    // The first value a statement gives on the other session ("<null>" for NULL).
    QString Other(const char* sql) {
        // No row and a NULL value both read "<null>" here. A caller that must tell them apart asks
        // for count(*), which gives a row in either case.
        const PgApi::TResult res = PgApi::Exec(other_.get(), sql);
        if (PQntuples(res.get()) == 0 || PQgetisnull(res.get(), 0, 0)) return "<null>";
        // PQgetvalue points into the result, so the text is copied into a QString before res goes
        // out of scope.
        return QString::fromUtf8(PQgetvalue(res.get(), 0, 0));
    }

    // The query is returned neither opened nor executed: the caller binds parameters if there are
    // any, then chooses Open() for rows or ExecSQL() for an effect. The caller owns it, and a
    // temporary lives until the end of its full expression, which is enough for
    // Query(...)->ExecSQL().
    std::unique_ptr<TQuery> Query(const QString& sql) {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().SetText(sql);
        return q;
    }

    // The first column of every row, as text ("<null>" for NULL).
    QStringList Column(const QString& sql) {
        auto q = Query(sql);
        q->Open();
        QStringList out;
        // A statement without rows gives an empty list, while a row holding NULL gives a list with
        // one "<null>", so a comparison with the result also checks the number of rows.
        for (q->First(); !q->Eof(); q->Next())
            out << (q->Fields(0)->IsNull() ? QStringLiteral("<null>") : q->Fields(0)->AsString());
        return out;
    }

    // Runs even a SELECT through ExecSQL(), since only the failure matters, whether it comes from
    // the translation or from the server. A statement that unexpectedly succeeds gives "<no
    // error>" and so shows up as a mismatch.
    QString Error(const QString& sql) {
        try {
            Query(sql)->ExecSQL();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }

    // Members are destroyed in reverse order, so the component goes before the second session.
    QString conninfo_;
    PgApi::TConnHandle other_;
    std::unique_ptr<TDatabase> database_;
};

// The output is compared character by character, so even a change of spacing or letter case in the
// translator shows here. The translated statements are not run: ACC.SQ_ENTRY does not exist in
// this test, yet its translation is complete.
TEST_F(OraclePgDialectTest, TranslatesIntoTheServersNamesAndCalls) {
    // DECODE takes two NULLs as equal, hence IS NOT DISTINCT FROM where = would be unknown. A
    // literal '' becomes NULL; concat skips NULLs, and NULLIF turns an empty outcome back into
    // NULL. to_regclass gives NULL for a sequence that is missing, so coalesce then goes on to the
    // helper that reports it. Plain columns get an upper-case alias because PostgreSQL folds
    // unquoted names to lower case.
    struct Case {
        const char* oracle;
        // One entry for each server statement, in order, as a block can become several. Next to
        // the text stand the values that the translation adds, numbered after the caller's own:
        // with the password bound as ?1, the role becomes ?2 and the call reads set_role(?2, ?1).
        std::vector<TPgStatementText> server;
    } cases[] = {
        {"SELECT acc.pkg.answer A, Acc.Pkg.Twice(?1) B FROM DUAL",
         {{"SELECT acc.pkg$answer() \"A\", acc.pkg$twice(?1) \"B\" FROM (SELECT 'X'::varchar AS "
           "\"DUMMY\") dual",
           {}}}},
        {"select 'acc.entry', \"acc.entry\" from acc.entry e -- acc.entry /* x */",
         {{"select 'acc.entry', \"acc.entry\" from acc.entry e -- acc.entry /* x */", {}}}},
        {"select e.code, acc.entry.name from ACC . ENTRY e",
         {{"select e.code AS \"CODE\", acc.entry.name AS \"NAME\" from acc.entry e", {}}}},
        {"delete acc.entry where code = ?1", {{"delete FROM acc.entry where code = ?1", {}}}},
        {"SELECT ACC.SQ_ENTRY.NEXTVAL N, SYSDATE D FROM acc.entry",
         {{"SELECT nextval(coalesce(to_regclass('acc.sq_entry'), "
           "quira.ora_missing_sequence('ACC.SQ_ENTRY'))) \"N\", quira.sysdate() \"D\" "
           "FROM acc.entry",
           {}}}},
        {"BEGIN  ACC.PKG.ANSWER;  DELETE ACC.ENTRY;END;",
         {{"SELECT acc.pkg$answer()", {}}, {"DELETE FROM acc.entry", {}}}},
        {"BEGIN NULL; END;", {{"SELECT NULL WHERE false", {}}}},
        {"select decode(kind, 'D', 'Débito', decode(code, 20, 'x', 'y')) k, code from acc.entry",
         {{"select (CASE WHEN (kind) IS NOT DISTINCT FROM ('D') THEN ('Débito') ELSE ((CASE WHEN "
           "(code) IS NOT DISTINCT FROM (20) THEN ('x') ELSE ('y') END)) END) \"K\", code AS "
           "\"CODE\" from acc.entry",
           {}}}},
        {"select nvl(name, '') || '' n from acc.entry where name <> ''",
         {{"select NULLIF(concat(quira.ora_text(COALESCE(name, NULL)), quira.ora_text(NULL)), '') "
           "\"N\" from acc.entry where name <> NULL",
           {}}}},
        {"select upper(name), substr(name, -3), to_date(?1, 'DD/MM/YYYY') from acc.entry",
         {{"select quira.ora_upper(name), quira.ora_substr(name, -3), quira.ora_to_date(?1, "
           "'DD/MM/YYYY') from acc.entry",
           {}}}},
        // The role and its password travel as values after the caller's own.
        {"SET ROLE quira_user IDENTIFIED BY \"it's\"",
         {{"SELECT quira.set_role(?1, ?2)", {"QUIRA_USER", "it's"}}}},
        {"SET ROLE quira_user IDENTIFIED BY ?1",
         {{"SELECT quira.set_role(?2, ?1)", {"QUIRA_USER"}}}},
        {"CREATE SEQUENCE acc.sq_entry START WITH 100 INCREMENT BY 5 NOCACHE NOCYCLE",
         {{"CREATE SEQUENCE acc.sq_entry START WITH 100 INCREMENT BY 5 NO CYCLE", {}}}},
    };
    TOraclePgDialect dialect;
    for (const auto& c : cases) {
        // The connection is passed because the text alone cannot settle a dotted name:
        // acc.pkg.answer has to become a routine call, while acc.entry.name, of the same shape,
        // stays a column.
        const auto out = dialect.Translate(QString::fromUtf8(c.oracle), other_.get());
        // The sizes are checked with the fatal form because the loop below indexes both lists with
        // the same k.
        ASSERT_EQ(out.size(), c.server.size()) << c.oracle;
        for (size_t k = 0; k < out.size(); ++k) {
            EXPECT_EQ(out[k].sql, c.server[k].sql) << c.oracle;
            EXPECT_EQ(out[k].hiddenValues, c.server[k].hiddenValues) << c.oracle;
        }
    }
}

TEST_F(OraclePgDialectTest, OuterJoinKeepsRowsWithoutAMatchAtAnyDepth) {
    // The register's shape, with the grid's filter and order on its upper-case names.
    const QString sql = QStringLiteral(
        "SELECT * FROM (\n SELECT T.CODE, H.CODE REV_CODE, H.NAME REV_NAME\n"
        " FROM ACC.ENTRY T,\n      ACC.ENTRY H\nWHERE T.REVERSAL = H.ID(+)\n)\n"
        "/* Clausula WHERE */\nWHERE \"CODE\" > 0\n/* Clausula ORDER BY */\nORDER BY \"CODE\"");
    auto q = Query(sql);
    q->Open();
    QStringList rows;
    for (q->First(); !q->Eof(); q->Next())
        rows << q->FieldByName(QStringLiteral("CODE"))->AsString() + QLatin1Char('|') +
                    q->FieldByName(QStringLiteral("REV_CODE"))->AsString() + QLatin1Char('|') +
                    q->FieldByName(QStringLiteral("REV_NAME"))->AsString();
    // Entry 1 has no reversal and stays, with its H columns empty. Entry 2 points to id 1, which
    // has code 10, and entry 3 to id 2, which has code 20. An inner join would lose the first row.
    EXPECT_EQ(rows, (QStringList{"10||", "20|10|Caixa", "30|20|ESTORNO CAIXA"}));
    // The server would call this column code. The grid filters on "CODE" in quotes, so the
    // upper-case name has to come out of the subquery.
    EXPECT_EQ(q->Fields(0)->FieldName(), QStringLiteral("CODE"));

    // A (+) beside a constant belongs to the join condition and not to the filter. Code 10 has no
    // partner, code 20 finds entry 1 of kind D, and code 30 finds entry 2 of kind C, which does
    // not qualify, so it keeps its row with '-'. As a plain filter, h.kind = 'D' would leave only
    // code 20. The AND inside BETWEEN must not be taken for the end of a condition.
    EXPECT_EQ(Column(QStringLiteral(
                  "select t.code || ':' || nvl(h.kind, '-') from acc.entry t, acc.entry h "
                  "where h.id(+) = t.reversal and h.kind(+) = 'D' and t.code between 10 and 30 "
                  "order by t.code")),
              (QStringList{"10:-", "20:D", "30:-"}));
    // The join sits in a scalar subquery in the select list. All three entries are counted; an
    // inner join would count 2.
    EXPECT_EQ(
        Column(QStringLiteral(
            "select (select count(*) from acc.entry a, acc.entry b where a.reversal = b.id(+)) "
            "from dual")),
        QStringList{"3"});
}

// Values are read through the component as text, so a date appears in the layer's own format, with
// the time shown only when it is not midnight.
TEST_F(OraclePgDialectTest, OracleFunctionsBehaveAsOracle) {
    // SUBSTR takes position 0 as 1 and counts a negative one from the end. The huge arguments lie
    // beyond the integer types: 9.3e18 is just above the 64-bit limit of about 9.22e18, so a plain
    // cast would fail, where the whole rest "bc" is expected. TO_DATE lets one punctuation mark
    // stand for another, so '05/01/2024' fits 'DD-MM-YYYY'.
    struct Case {
        const char* expression;
        const char* result;
    } cases[] = {
        {"decode('C', 'D', 'Débito', 'C', 'Crédito', 'A', 'Ambos')", "Crédito"},
        {"decode('X', 'D', 'Débito', 'C', 'Crédito')", "<null>"},
        {"decode(0, 0, 'Não', 'Sim')", "Não"},
        {"decode(2, 0, 'Não', 'Sim')", "Sim"},
        {"decode(NULL, NULL, 'nulo', 'outro')", "nulo"},
        {"decode('', NULL, 'nulo', 'outro')", "nulo"},
        {"nvl(NULL, 0) + 1", "1"},
        {"nvl('', 'vazio')", "vazio"},
        {"'[' || rpad(' ', 3) || ']'", "[   ]"},
        {"rpad('abcdef', 3)", "abc"},
        {"lpad('7', 3, '0')", "007"},
        {"'a' || '' || 'b'", "ab"},
        {"substr('Descrição', 1, 5)", "Descr"},
        {"substr('Descrição', 0, 3)", "Des"},
        {"substr('Descrição', -3)", "ção"},
        {"substr('abc', 5)", "<null>"},
        {"substr('abc', 1e300)", "<null>"},
        {"substr('abc', 2, 1e300)", "bc"},
        {"substr('abc', 2, -1e300)", "<null>"},
        {"substr('abc', -2, 9.3e18)", "bc"},
        {"Upper('ção')", "ÇÃO"},
        {"upper(10.5) || lower(7) || substr(12345, 2, 3)", "10.57234"},
        {"lower('AÇÚCAR')", "açúcar"},
        {"to_date('05/01/2024', 'DD-MM-YYYY')", "05/01/2024"},
        {"to_date('5/1/2024 13:04:05', 'DD/MM/YYYY HH24:MI:SS')", "05/01/2024 13:04:05"},
        {"to_date('2024-02-29', 'YYYY-MM-DD')", "29/02/2024"},
        {"to_date('05 fev 2024 01:04 PM', 'DD MON YYYY HH:MI AM')", "05/02/2024 13:04:00"},
        {"to_date('ß05/01/2024', '\"ß\"DD/MM/YYYY')", "05/01/2024"},
        {"to_date('05/01/2024')", "05/01/2024"},
        {"SYSDATE", "01/03/2024 12:00:00"},
        {"case when 'Caixa' like 'caixa' then 'sim' else 'não' end", "não"},
        {"case when 'Caixa' like 'C_ix%' then 'sim' else 'não' end", "sim"},
        {"case when 'ação' like '_ç%' then 'sim' else 'não' end", "sim"},
        {"case when '50%' like '50!%' escape '!' then 'sim' else 'não' end", "sim"},
        {"case when '' is null then 'sim' else 'não' end", "sim"},
        {"case when 'a\\b' like 'a\\b' then 'sim' else 'não' end", "sim"},
        {"case when 'a\\b' like 'a' || '\\' || '%' then 'sim' else 'não' end", "sim"},
    };
    // The backslash cases are there because PostgreSQL's LIKE takes a backslash as its escape
    // character by default, while Oracle has none unless ESCAPE names it. Left alone, the pattern
    // 'a\b' would match only "ab".
    for (const auto& c : cases)
        EXPECT_EQ(
            Column(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(c.expression))),
            QStringList{QString::fromUtf8(c.result)})
            << c.expression;

    // LIKE minds the case of letters, so "ESTORNO CAIXA" is not found and only code 10 remains.
    EXPECT_EQ(
        Column(QStringLiteral("SELECT CODE FROM ACC.ENTRY WHERE NAME LIKE '%aixa%' ORDER BY CODE")),
        (QStringList{"10"}));
    EXPECT_EQ(Column(QStringLiteral("SELECT CODE FROM ACC.ENTRY WHERE Upper(NAME) LIKE '%AÇÃO%'")),
              QStringList{"30"});
    // A number compared as its text, as the search dialog does on any column.
    EXPECT_EQ(Column(QStringLiteral("SELECT * FROM (SELECT CODE, NAME FROM ACC.ENTRY) "
                                    "WHERE \"CODE\" LIKE '2%'")),
              QStringList{"20"});
    // TO_DATE without a time gives midnight. Entry 1 was born exactly then, while entry 2, at
    // 10:30 on the same day, is not equal to it but later, which the next check relies on. The
    // NULL date of entry 3 satisfies neither comparison.
    EXPECT_EQ(Column(QStringLiteral(
                  "SELECT CODE FROM ACC.ENTRY WHERE BORN = TO_DATE('05/01/2024', 'DD-MM-YYYY')")),
              QStringList{"10"});
    EXPECT_EQ(Column(QStringLiteral(
                  "SELECT CODE FROM ACC.ENTRY WHERE BORN > TO_DATE('05/01/2024', 'DD-MM-YYYY')")),
              QStringList{"20"});
}

TEST_F(OraclePgDialectTest, SequencesBlocksAndRolesRunAsOnOracle) {
    Query(QStringLiteral("CREATE SEQUENCE ACC.SQ_ENTRY START WITH 100 INCREMENT BY 5 NOCACHE"))
        ->ExecSQL();
    EXPECT_EQ(Column(QStringLiteral("SELECT ACC.SQ_ENTRY.NEXTVAL SEQUENCIAL FROM DUAL")),
              QStringList{"100"});
    // NEXTVAL is drawn once for each row. The single draw above took 100, so the three entries
    // take 105, 110 and 115.
    EXPECT_EQ(Column(QStringLiteral("SELECT acc.sq_entry.nextval FROM acc.entry")),
              (QStringList{"105", "110", "115"}));

    // The parameter is named twice but bound once. The block runs as two server statements and
    // each has to receive the 3, which takes the counter from 0 to 6.
    auto q = Query(QStringLiteral("BEGIN ACC.PKG.BUMP(:n); ACC.PKG.BUMP(:n); END;"));
    q->ParamByName(QStringLiteral("n")).SetAsInteger(3);
    q->ExecSQL();
    EXPECT_EQ(Other("SELECT n FROM acc.counter"), QStringLiteral("6"));
    // A call and a DELETE in one block, with Oracle's short form that omits FROM. The counter goes
    // from 6 to 7, and removing code 30 leaves two entries.
    Query(QStringLiteral("BEGIN\n  ACC.PKG.BUMP(1);\n  DELETE ACC.ENTRY WHERE CODE = 30;\nEND;"))
        ->ExecSQL();
    EXPECT_EQ(Other("SELECT n FROM acc.counter"), QStringLiteral("7"));
    EXPECT_EQ(Other("SELECT count(*) FROM acc.entry"), QStringLiteral("2"));

    // The routine gets the role and the password; the statement the server saw holds
    // neither.
    Query(QStringLiteral("SET ROLE quira_user IDENTIFIED BY \"s3cr3t'x\""))->ExecSQL();
    // The role was written without quotes and arrives in upper case, while the quoted password
    // keeps its case. The apostrophe in it would break a statement that spliced the password into
    // a literal unescaped.
    EXPECT_EQ(Other("SELECT role || '/' || password FROM acc.roles"),
              QStringLiteral("QUIRA_USER/s3cr3t'x"));
    EXPECT_EQ(Other("SELECT count(*) FROM pg_prepared_statements"), QStringLiteral("0"));
    // pg_stat_activity keeps the last statement of an idle session, so nothing else may run
    // through the component between SET ROLE and this look. The pid condition leaves out the
    // looking session, whose own text also matches the pattern.
    const QString seen = Other("SELECT string_agg(query, ' ') FROM pg_stat_activity "
                               "WHERE query LIKE '%set_role%' AND pid <> pg_backend_pid()");
    EXPECT_FALSE(seen.contains(QStringLiteral("s3cr3t"))) << seen.toStdString();
    EXPECT_FALSE(seen.contains(QStringLiteral("QUIRA_USER"))) << seen.toStdString();
}

TEST_F(OraclePgDialectTest, WhatCannotBeTranslatedOrConvertedFailsInOraclesWords) {
    // The messages are compared in full. Some failures come from the translation, such as the IF
    // in a block, and others from helper functions while the statement runs, such as the dates and
    // the missing sequence. In '05/13/2024' read as DD/MM the month is 13, and in '05/01/2024
    // 10:00' the time is left over once the format is used up.
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {"BEGIN ACC.PKG.BUMP(1); IF 1 = 1 THEN NULL; END IF; END;",
         "O adaptador Oracle não traduz a construção PL/SQL IF"},
        {"BEGIN ACC.PKG.BUMP(1); ACC.PKG.NOPE; END;",
         "PLS-00201: o identificador 'ACC.PKG.NOPE' deve ser declarado"},
        {"select 1 from acc.entry t, acc.entry h where t.reversal = h.id(+) or t.code = 1",
         "ORA-01719: o operador de junção externa (+) não é permitido no operando de OR ou IN"},
        {"select decode(1, 2) from dual",
         "ORA-00938: argumentos insuficientes para a função DECODE"},
        {"select to_date('31/02/2024', 'DD/MM/YYYY') from dual",
         "ORA-01847: o dia do mês deve estar entre 1 e o último dia do mês"},
        {"select to_date('05/13/2024', 'DD/MM/YYYY') from dual", "ORA-01843: mês inválido"},
        {"select to_date('05/01/2024 10:00', 'DD/MM/YYYY') from dual",
         "ORA-01830: a imagem do formato de data termina antes de converter toda a string de "
         "entrada"},
        {"select to_date('05/01/2024', 'ßDD/MM/YYYY') from dual",
         "ORA-01821: formato de data não reconhecido"},
        {"select ACC.SQ_NONE.NEXTVAL from dual", "ORA-02289: a sequência ACC.SQ_NONE não existe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Error(QString::fromUtf8(c.sql)), QString::fromUtf8(c.message)) << c.sql;
        // The first two blocks begin with a valid BUMP(1). A counter still at 0 shows that a block
        // which fails further on leaves no effect from its first part.
        EXPECT_EQ(Other("SELECT n FROM acc.counter"), QStringLiteral("0")) << c.sql;
    }
}

// The dialect keeps the connection's names between statements: a routine added afterwards
// is known to the very next text that calls it.
TEST_F(OraclePgDialectTest, RoutinesAddedAfterwardsAreKnownToTheNextStatement) {
    // This statement has to come first. It makes the dialect learn the names while the late
    // routines do not exist yet; without it the names might first be read after they were added,
    // and the test would show nothing.
    EXPECT_EQ(Column(QStringLiteral("SELECT acc.pkg.answer FROM DUAL")), QStringList{"42"});
    // The routines are created on the other session, so the component's connection does not see
    // the statement that adds them.
    Run("CREATE FUNCTION acc.pkg$late() RETURNS integer LANGUAGE sql AS 'SELECT 7';"
        "CREATE FUNCTION acc.pkg$late_bump(integer) RETURNS void LANGUAGE sql "
        "  AS 'UPDATE acc.counter SET n = n + $1'");
    EXPECT_EQ(Column(QStringLiteral("SELECT acc.pkg.late FROM DUAL")), QStringList{"7"});
    // A procedure call in a block is checked apart from a function in an expression, since the
    // name has to be found in both places. The counter starts at 0, so it ends at 5.
    Query(QStringLiteral("BEGIN ACC.PKG.LATE_BUMP(5); END;"))->ExecSQL();
    EXPECT_EQ(Other("SELECT n FROM acc.counter"), QStringLiteral("5"));
}

TEST_F(OraclePgDialectTest, NullsSortAsOnTheServerAndColumnsAreNamedAsOracleNamesThem) {
    // NULL sorts as the largest value: last when ascending, first when descending, unless NULLS
    // FIRST says otherwise. In the ordering by nvl(REVERSAL, 9) - 1, entry 1 gives 8, entry 3
    // gives 1 and entry 2 gives 0, so descending order is 1, 3, 2.
    struct Case {
        const char* sql;
        QStringList rows;
    } cases[] = {
        {"SELECT REVERSAL FROM ACC.ENTRY ORDER BY REVERSAL", {"1", "2", "<null>"}},
        {"SELECT REVERSAL FROM ACC.ENTRY ORDER BY REVERSAL DESC", {"<null>", "2", "1"}},
        {"SELECT REVERSAL FROM ACC.ENTRY ORDER BY REVERSAL NULLS FIRST", {"<null>", "1", "2"}},
        {"SELECT ID FROM ACC.ENTRY ORDER BY nvl(REVERSAL, 9) - 1 DESC, ID", {"1", "3", "2"}},
        {"SELECT REVERSAL FROM ACC.ENTRY UNION ALL SELECT 0 FROM DUAL ORDER BY 1",
         {"0", "1", "2", "<null>"}},
        // A column named in the select list, ordered by its name without quotes.
        {"SELECT nvl(REVERSAL, 0) r FROM ACC.ENTRY ORDER BY r DESC", {"2", "1", "0"}},
        {"SELECT e.reversal FROM ACC.ENTRY e ORDER BY reversal", {"1", "2", "<null>"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Column(QString::fromUtf8(c.sql)), c.rows) << c.sql;

    // An unquoted alias comes out in upper case, a qualified column takes the last part of its
    // name, and only the quoted alias keeps its own case.
    auto q = Query(QStringLiteral("SELECT decode(e.kind, 'D', 1, 0) d, e.code, e.name nome, "
                                  "count(*) n, 'x' \"Keep\" FROM acc.entry e "
                                  "GROUP BY e.kind, e.code, e.name ORDER BY e.code"));
    q->Open();
    QStringList names;
    for (int k = 0; k < q->FieldCount(); ++k)
        names << q->Fields(k)->FieldName();
    EXPECT_EQ(names, (QStringList{"D", "CODE", "NOME", "N", "Keep"}));
}

// Oracle names a subquery's columns in upper case, and an outer query reads them by those
// names written in any case; a name inside a nested subquery stays that subquery's own.
TEST_F(OraclePgDialectTest, AnOuterQueryReadsTheColumnsOfASubqueryByTheirNames) {
    // The EXISTS case finds entries 1 and 2, the ones that some other entry reverses; its inner
    // code belongs to e and not to T. The UNION ALL case counts codes 10, 20 and 30 and the id 3,
    // since ids 1 and 2 are not above 2, which makes 4. With SELECT * the subquery's text lists no
    // column names at all, yet the outer query still has to reach code and kind.
    struct Case {
        const char* sql;
        QStringList rows;
    } cases[] = {
        {"SELECT CODE FROM (SELECT code, decode(kind, 'D', 1, 0) Active FROM acc.entry) T "
         "WHERE active = 1",
         {"10"}},
        {"SELECT name FROM (SELECT name, decode(kind, 'A', 0, 1) ATIVO FROM acc.entry) T "
         "WHERE upper(NAME) LIKE '%CAIXA%' AND (ATIVO = 1 OR ATIVO IS NULL) ORDER BY Name",
         {"Caixa", "ESTORNO CAIXA"}},
        {"SELECT T.CODE FROM (SELECT e.code, e.reversal FROM acc.entry e) T "
         "WHERE t.Reversal IS NOT NULL ORDER BY T.code",
         {"20", "30"}},
        {"SELECT x FROM (SELECT CODE X FROM (SELECT code FROM acc.entry) WHERE code > 10) "
         "ORDER BY X DESC",
         {"30", "20"}},
        {"SELECT CODE FROM (SELECT code, id FROM acc.entry) T WHERE EXISTS "
         "(SELECT 1 FROM acc.entry e WHERE e.reversal = t.id AND code > 0) ORDER BY 1",
         {"10", "20"}},
        {"SELECT code FROM (SELECT * FROM acc.entry) WHERE kind = 'D'", {"10"}},
        // The same name for the subquery and for a table inside it or beside it.
        {"SELECT T.CODE FROM (SELECT t.code FROM acc.entry t WHERE t.kind = 'D') T "
         "WHERE EXISTS (SELECT 1 FROM acc.entry t WHERE t.code = 20)",
         {"10"}},
        {"SELECT count(*) FROM (SELECT code FROM acc.entry UNION ALL SELECT id FROM acc.entry) "
         "WHERE code > 2",
         {"4"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Column(QString::fromUtf8(c.sql)), c.rows) << c.sql;
}

// A table made with Oracle's column types keeps each value's kind, and ROWID finds a row
// again (on the server: its current place, read as text).
TEST_F(OraclePgDialectTest, OraclesColumnTypesAndRowidServeAsOnOracle) {
    // NUMBER, VARCHAR2, CLOB and RAW are not PostgreSQL types, so each has to be translated. DATE
    // exists on both sides but differs: Oracle's holds a time of day, which a PostgreSQL date
    // would drop.
    Query(QStringLiteral("CREATE TABLE ACC.NOTE (N NUMBER(9), S VARCHAR2(10), "
                         "D DATE, C CLOB, B RAW(16))"))
        ->ExecSQL();
    // The two rows differ only in N, so finding one of them again by ROWID cannot succeed through
    // its other values.
    for (int n : {1, 2}) {
        auto q =
            Query(QStringLiteral("INSERT INTO ACC.NOTE (N, S, D, C) VALUES "
                                 "(:n, 'x', TO_DATE('05/01/2024 10:30', 'DD/MM/YYYY HH24:MI'), "
                                 "'long')"));
        q->ParamByName(QStringLiteral("n")).SetAsInteger(n);
        q->ExecSQL();
    }
    // The alias n and the column N share a name once case is ignored, and the bare N in the
    // condition still has to mean the column.
    auto q = Query(QStringLiteral("SELECT ROWID, n.D, n.C FROM ACC.NOTE n WHERE N = 2"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->FieldName(), QStringLiteral("ROWID"));
    EXPECT_TRUE(IsDateTimeType(q->Fields(1)->DataType()));
    // The 10:30 has to survive storage, which it would not in a column without a time.
    EXPECT_EQ(q->Fields(1)->AsDateTime(), QDateTime(QDate(2024, 1, 5), QTime(10, 30)));
    EXPECT_EQ(q->Fields(2)->AsString(), QStringLiteral("long"));
    const QString rowId = q->Fields(0)->AsString();
    // The row's place is bound back as the text that was read. It serves only as long as the row
    // stays put: an UPDATE in PostgreSQL writes a new version elsewhere, so nothing may change the
    // row between the two queries.
    auto again = Query(QStringLiteral("SELECT N FROM ACC.NOTE WHERE ROWID = :r"));
    again->ParamByName(QStringLiteral("r")).SetAsString(rowId);
    again->Open();
    EXPECT_EQ(again->Fields(0)->AsString(), QStringLiteral("2"));
    EXPECT_EQ(again->RecordCount(), 1);
}
