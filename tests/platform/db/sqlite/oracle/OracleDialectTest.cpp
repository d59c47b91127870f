/*
 * Runs SQL in Oracle's dialect against a SQLite database and checks both the rewritten text and
 * what it returns. The fixture builds a small file database, opens it under the ORACLE driver name
 * and registers C functions with dotted names in the role of package routines. Some tests call
 * Translate directly and compare the engine statements; others go through TQuery, so that
 * translation, execution and error reporting are tried together. Both ways share one sqlite3
 * handle, and a counter changed by one of the routines shows whether calls really ran.
 */
#include "platform/db/sqlite/oracle/OracleDialect.h"
#include "../../../../support/QStringPrinter.h"
#include "../../../../support/ScratchDb.h"
#include "../../../../support/TempFolder.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

// A routine of a package, as a server registers it on its connections.
void Twice(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Reading argv[0] needs no check because each registration of this function gives an argument
    // count of 1, and SQLite refuses a call with another count before it gets here.
    sqlite3_result_int64(ctx, 2 * sqlite3_value_int64(argv[0]));
}

// Takes no arguments, so Oracle text may name it without parentheses; the dialect has to recognise
// the name as a routine and add them.
void Answer(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int(ctx, 42);
}

// Sum of the arguments Bump has received in the current test. It outlives the fixture object,
// hence the reset in SetUp.
int counter = 0;
// Its effect is visible outside SQL, so a test can tell a call that ran from one that was only
// translated. It reads the first argument alone and can therefore be registered with more than
// one.
void Bump(sqlite3_context* ctx, int, sqlite3_value** argv) {
    counter += sqlite3_value_int(argv[0]);
    sqlite3_result_null(ctx);
}

} // namespace

// A plain database (no suite objects) spoken to in Oracle's dialect: a schema-qualified
// table, a register with reversal links and a routine package registered on the connection.
class OracleDialectTest : public ::testing::Test {
protected:
    // The order matters: the table is written before the database opens, the handle is read after
    // Open, and the routines are registered on that handle.
    void SetUp() override {
        path_ = folder_.Path(QStringLiteral("oracle.db"));
        // The table's name is a single quoted identifier with a dot in it, since SQLite would take
        // a plain ACC.ENTRY for a table ENTRY in an attached database ACC. REVERSAL holds the ID
        // of another row: row 3 points to 2, row 2 to 1, and row 1 to none, which gives the outer
        // joins a row without a match.
        ScratchDb::Exec(path_,
                        QStringLiteral("CREATE TABLE \"ACC.ENTRY\" (ID NUMBER(9) PRIMARY KEY, "
                                       "CODE NUMBER(9), NAME VARCHAR2(40), KIND CHAR(1), "
                                       "REVERSAL NUMBER(9), BORN DATE);"
                                       "INSERT INTO \"ACC.ENTRY\" VALUES "
                                       "(1, 10, 'Caixa', 'D', NULL, '2024-01-05 00:00:00'),"
                                       "(2, 20, 'ESTORNO CAIXA', 'C', 1, '2024-01-05 10:30:00'),"
                                       "(3, 30, 'ação', 'A', 2, NULL);"));
        database_ = ScratchDb::Alias(path_);
        // The file remains an ordinary SQLite database; the driver name is what selects Oracle's
        // dialect for its statements.
        database_->SetDriverName(QStringLiteral("ORACLE"));
        database_->Open();
        // Borrowed from database_: nothing here closes it, and it must not be used once the
        // database is closed.
        Db() = static_cast<sqlite3*>(database_->Handle());
        // The names are registered in upper case because the dialect raises unquoted names before
        // it looks them up. The number after the name is the argument count that SQLite enforces.
        sqlite3_create_function(Db(), "ACC.PKG.TWICE", 1, SQLITE_UTF8, nullptr, Twice, nullptr,
                                nullptr);
        sqlite3_create_function(Db(), "ACC.PKG.ANSWER", 0, SQLITE_UTF8, nullptr, Answer, nullptr,
                                nullptr);
        sqlite3_create_function(Db(), "ACC.PKG.BUMP", 1, SQLITE_UTF8, nullptr, Bump, nullptr,
                                nullptr);
        counter = 0;
    }

    // Returns a reference so that SetUp can fill the field through the same accessor the tests
    // read.
    sqlite3*& Db() { return db_; }

    // Only prepares the object. The caller picks Open for rows or ExecSQL for effects, and a
    // failure comes out of that call as an EDatabaseError.
    std::unique_ptr<TQuery> Query(const QString& sql) {
        auto q = std::make_unique<TQuery>();
        // This name is the query's only link to the fixture's database; no pointer is handed over.
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().SetText(sql);
        return q;
    }

    // The first column of every row, as text ("<null>" for NULL).
    QStringList Column(const QString& sql) {
        auto q = Query(sql);
        // An error is not caught here, so a failing statement fails the test instead of looking
        // like an empty result.
        q->Open();
        QStringList out;
        for (q->First(); !q->Eof(); q->Next())
            out << (q->Fields(0)->IsNull() ? QStringLiteral("<null>") : q->Fields(0)->AsString());
        return out;
    }

    // Uses ExecSQL even for a SELECT, so errors raised while rows are computed are caught as well
    // as those from translating. Exceptions of other types pass through.
    QString Error(const QString& sql) {
        try {
            Query(sql)->ExecSQL();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        // A statement that succeeds against expectation then fails the comparison with a readable
        // text.
        return QStringLiteral("<no error>");
    }

    // Declared before database_ and so destroyed after it: the connection is gone before the
    // folder that holds its file.
    TempFolder folder_;
    QString path_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<TDatabase> database_;
};

// Names are resolved against what the connection knows, which is why Translate gets its handle:
// acc.entry becomes the table "ACC.ENTRY" and acc.pkg.answer a call. A quoted "acc.entry" stays as
// written. The long select guards the alias rule: neither the END of a CASE nor a column whose
// name begins like DISTINCT may be taken for an alias.
TEST_F(OracleDialectTest, RewritesNamesCallsAndBlocksButNeverLiteralsOrComments) {
    struct Case {
        const char* oracle;
        // One entry per engine statement, so a block with two calls gives two. NULL statements
        // vanish beside others, but a block holding nothing else becomes a select without rows,
        // which leaves something to run.
        QStringList engine;
    } cases[] = {
        {"SELECT acc.pkg.answer A, Acc.Pkg.Twice(?1) B FROM DUAL",
         {"SELECT \"ACC.PKG.ANSWER\"() \"A\", \"ACC.PKG.TWICE\"(?1) \"B\" FROM DUAL"}},
        {"select 'acc.entry', \"acc.entry\" from acc.entry e -- acc.entry /* x */",
         {"select 'acc.entry', \"acc.entry\" from \"ACC.ENTRY\" e -- acc.entry /* x */"}},
        {"select e.code, acc.entry.name from acc . entry e", // column qualified by the table
         {"select e.code, \"ACC.ENTRY\".name from \"ACC.ENTRY\" e"}},
        {"delete acc.entry where code = ?1", {"delete FROM \"ACC.ENTRY\" where code = ?1"}},
        {"SELECT ACC.SQ_ENTRY.NEXTVAL N, SYSDATE D FROM DUAL",
         {"SELECT ora_nextval('ACC.SQ_ENTRY') \"N\", SYSDATE() \"D\" FROM DUAL"}},
        // Unquoted aliases name their columns in upper case, as on Oracle.
        {"select count(*) n, e.code, e.name as nome, 'x' \"Keep\", case when 1 = 1 then 2 end, "
         "distinct_x from acc.entry e",
         {"select count(*) \"N\", e.code, e.name as \"NOME\", 'x' \"Keep\", case when 1 = 1 then 2 "
          "end, "
          "distinct_x from \"ACC.ENTRY\" e"}},
        {"SELECT sysdate() FROM DUAL", {"SELECT sysdate() FROM DUAL"}},
        {"BEGIN ACC.PKG.BUMP(?1); END;", {"SELECT \"ACC.PKG.BUMP\"(?1)"}},
        {"BEGIN  ACC.PKG.ANSWER;  DELETE ACC.ENTRY;END;", // joined without blanks
         {"SELECT \"ACC.PKG.ANSWER\"()", "DELETE FROM \"ACC.ENTRY\""}},
        {"begin null; begin acc.pkg.bump(1); end; end;", {"SELECT \"ACC.PKG.BUMP\"(1)"}},
        {"BEGIN NULL; END;", {"SELECT NULL WHERE 0"}},
        {"CALL acc.pkg.bump(2)", {"SELECT \"ACC.PKG.BUMP\"(2)"}},
        {"select 1 from dual minus select 2 from dual",
         {"select 1 from dual EXCEPT select 2 from dual"}},
    };
    // The dialect object is new for each case, so no case can lean on names an earlier one left in
    // it.
    for (const auto& c : cases)
        EXPECT_EQ(TOracleDialect().Translate(QString::fromUtf8(c.oracle), Db()), c.engine)
            << c.oracle;
}

// The dialect keeps the connection's names between statements: what is added to the same
// connection afterwards (a table by a statement, a routine by the host, a table by another
// connection) is known to the very next new text.
TEST_F(OracleDialectTest, NamesAddedAfterwardsAreKnownToTheNextStatement) {
    // These two selects make the dialect learn the names first; without them the additions below
    // would not show whether a kept list is refreshed.
    EXPECT_EQ(Column(QStringLiteral("SELECT acc.pkg.answer FROM DUAL")), QStringList{"42"});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM acc.entry")), QStringList{"3"});

    Query(QStringLiteral("CREATE TABLE acc.later (X NUMBER(9))"))->ExecSQL();
    Query(QStringLiteral("INSERT INTO acc.later (X) VALUES (7)"))->ExecSQL();
    EXPECT_EQ(Column(QStringLiteral("SELECT l.x FROM acc.later l")), QStringList{"7"});

    // LATE runs the code of Twice, so 4 must give 8.
    sqlite3_create_function(Db(), "ACC.PKG.LATE", 1, SQLITE_UTF8, nullptr, Twice, nullptr, nullptr);
    EXPECT_EQ(Column(QStringLiteral("SELECT acc.pkg.late(4) FROM DUAL")), QStringList{"8"});
    // Called below without parentheses: an unknown name would be left as a column, so the result
    // 42 shows that the new routine was recognised.
    sqlite3_create_function(Db(), "ACC.PKG.BUMP_LATER", 0, SQLITE_UTF8, nullptr, Answer, nullptr,
                            nullptr);
    EXPECT_EQ(Column(QStringLiteral("SELECT acc.pkg.bump_later FROM DUAL")), QStringList{"42"});
    sqlite3_create_function(Db(), "ACC.PKG.BUMP_TOO", 1, SQLITE_UTF8, nullptr, Bump, nullptr,
                            nullptr);
    Query(QStringLiteral("BEGIN ACC.PKG.BUMP_TOO(5); END;"))->ExecSQL();
    // The counter started at 0, so 5 means the block's call ran exactly once.
    EXPECT_EQ(counter, 5);

    ScratchDb::Exec(path_, QStringLiteral("CREATE TABLE \"ACC.ELSEWHERE\" (Y NUMBER(9));"
                                          "INSERT INTO \"ACC.ELSEWHERE\" VALUES (9)"));
    EXPECT_EQ(Column(QStringLiteral("SELECT y FROM acc.elsewhere")), QStringList{"9"});
}

// Column T.REVERSAL looks for H.ID, and T rows without a partner must survive. In the second query
// only ID 1 has kind 'D': code 20 shows D, while 10 (no partner) and 30 (partner of kind 'C') show
// a dash. Had the kind been tested in the WHERE, both would be lost. The counting subquery gives 3
// where an inner join would give 2.
TEST_F(OracleDialectTest, OuterJoinKeepsRowsWithoutAMatchAtAnyDepth) {
    // The register's shape: a wrapped select whose inner block joins a table to itself.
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
    // Code 10 reverses nothing and keeps empty REV columns; 20 points to ID 1, which is code 10,
    // and 30 points to ID 2, which is code 20.
    EXPECT_EQ(rows, (QStringList{"10||", "20|10|Caixa", "30|20|ESTORNO CAIXA"}));

    // A constant condition on the outer table belongs to the join, not to the WHERE; other
    // conditions (BETWEEN's AND included) stay in the WHERE.
    EXPECT_EQ(Column(QStringLiteral(
                  "select t.code || ':' || nvl(h.kind, '-') from acc.entry t, acc.entry h "
                  "where h.id(+) = t.reversal and h.kind(+) = 'D' and t.code between 10 and 30 "
                  "order by t.code")),
              (QStringList{"10:-", "20:D", "30:-"}));
    // Subqueries in the select list and in the FROM list are rewritten too.
    EXPECT_EQ(
        Column(QStringLiteral(
            "select (select count(*) from acc.entry a, acc.entry b where a.reversal = b.id(+)) "
            "from dual")),
        QStringList{"3"});
}

// Several cases differ from what SQLite does by itself: nvl takes an empty string for NULL, decode
// treats two NULLs as equal, substr reads position 0 as 1, and LIKE tells upper from lower case.
// decode without a match and without a default gives NULL, and to_date accepts a slash where the
// mask has a dash.
TEST_F(OracleDialectTest, OracleFunctionsBehaveAsOracle) {
    struct Case {
        const char* expression;
        const char* result;
    } cases[] = {
        {"decode('C', 'D', 'Débito', 'C', 'Crédito', 'A', 'Ambos')", "Crédito"},
        {"decode('X', 'D', 'Débito', 'C', 'Crédito')", "<null>"},
        {"decode(0, 0, 'Não', 'Sim')", "Não"},
        {"decode(2, 0, 'Não', 'Sim')", "Sim"},
        {"decode(NULL, NULL, 'nulo', 'outro')", "nulo"},
        {"nvl(NULL, 0) + 1", "1"},
        {"nvl('', 'vazio')", "vazio"},
        {"'[' || rpad(' ', 3) || ']'", "[   ]"},
        {"rpad('abcdef', 3)", "abc"},
        {"lpad('7', 3, '0')", "007"},
        {"substr('Descrição', 1, 5)", "Descr"},
        {"substr('Descrição', 0, 3)", "Des"},
        {"substr('Descrição', -3)", "ção"},
        {"substr('abc', 5)", "<null>"},
        {"Upper('ção')", "ÇÃO"},
        {"lower('AÇÚCAR')", "açúcar"},
        // Dates come back as dates (shown in the short date format).
        {"to_date('05/01/2024', 'DD-MM-YYYY')", "05/01/2024"},
        {"to_date('5/1/2024 13:04:05', 'DD/MM/YYYY HH24:MI:SS')", "05/01/2024 13:04:05"},
        {"to_date('2024-02-29', 'YYYY-MM-DD')", "29/02/2024"},
        {"to_char(to_date('05/01/2024 13:04', 'DD/MM/YYYY HH24:MI'), 'DD/MM/YYYY HH:MI PM')",
         "05/01/2024 01:04 PM"},
        {"case when 'Caixa' like 'caixa' then 'sim' else 'não' end", "não"},
        {"case when 'Caixa' like 'C_ix%' then 'sim' else 'não' end", "sim"},
        {"case when 'ação' like '_ç%' then 'sim' else 'não' end", "sim"},
        {"case when '50%' like '50!%' escape '!' then 'sim' else 'não' end", "sim"},
    };
    // Only one arg() is applied, so percent signs inside an expression, as in 'C_ix%', are not
    // taken for place markers.
    for (const auto& c : cases)
        EXPECT_EQ(
            Column(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(c.expression))),
            QStringList{QString::fromUtf8(c.result)})
            << c.expression;

    // Case-sensitive LIKE and accented upper case on stored rows.
    EXPECT_EQ(
        Column(QStringLiteral("SELECT CODE FROM ACC.ENTRY WHERE NAME LIKE '%aixa%' ORDER BY CODE")),
        (QStringList{"10"}));
    // The stored name is 'ação' in lower case, so the match depends on Upper converting ç and ã
    // too.
    EXPECT_EQ(Column(QStringLiteral("SELECT CODE FROM ACC.ENTRY WHERE Upper(NAME) LIKE '%AÇÃO%'")),
              QStringList{"30"});
    // TO_DATE against a DATE column, as the filter builder writes it.
    EXPECT_EQ(Column(QStringLiteral(
                  "SELECT CODE FROM ACC.ENTRY WHERE BORN = TO_DATE('05/01/2024', 'DD-MM-YYYY')")),
              QStringList{"10"});
    // Row 2 was born at 10:30 on that day, which is later than the midnight TO_DATE gives: it is
    // found here and not by the equality above. Row 3 has no date and matches neither.
    EXPECT_EQ(Column(QStringLiteral(
                  "SELECT CODE FROM ACC.ENTRY WHERE BORN > TO_DATE('05/01/2024', 'DD-MM-YYYY')")),
              QStringList{"20"});
}

TEST_F(OracleDialectTest, SequencesGrowAndAMissingOneSaysSo) {
    // The error comes from running the statement, not from translating it: the translation test
    // turns the same name into ora_nextval although no such sequence exists there.
    EXPECT_EQ(Error(QStringLiteral("SELECT acc.sq_entry.nextval FROM dual")),
              QStringLiteral("ORA-02289: a sequência ACC.SQ_ENTRY não existe"));
    Query(QStringLiteral("CREATE SEQUENCE ACC.SQ_ENTRY START WITH 100 INCREMENT BY 5 NOCACHE"))
        ->ExecSQL();
    // The first value is the START WITH number itself, not that number plus the increment.
    EXPECT_EQ(Column(QStringLiteral("SELECT ACC.SQ_ENTRY.NEXTVAL SEQUENCIAL FROM DUAL")),
              QStringList{"100"});
    // NEXTVAL is taken once per row, so three rows continue after 100 in steps of 5.
    EXPECT_EQ(Column(QStringLiteral("SELECT acc.sq_entry.nextval FROM acc.entry")),
              (QStringList{"105", "110", "115"}));
    // Written in lower case on purpose: it names the same sequence as the upper-case one created
    // above, and so counts as a duplicate.
    EXPECT_EQ(Error(QStringLiteral("CREATE SEQUENCE acc.sq_entry")),
              QStringLiteral(
                  "ORA-00955: o nome ACC.SQ_ENTRY já está sendo usado por um objeto existente"));
    Query(QStringLiteral("DROP SEQUENCE acc.sq_entry"))->ExecSQL();
    EXPECT_EQ(Error(QStringLiteral("DROP SEQUENCE acc.sq_entry")),
              QStringLiteral("ORA-02289: a sequência ACC.SQ_ENTRY não existe"));
}

TEST_F(OracleDialectTest, BlocksRunTheirCallsInOrder) {
    // The parameter n is set once but occurs in two calls, which become separate engine
    // statements. Each must receive the value, so the counter reaches 3 + 3 = 6.
    auto q = Query(QStringLiteral("BEGIN ACC.PKG.BUMP(:n); ACC.PKG.BUMP(:n); END;"));
    q->ParamByName(QStringLiteral("n")).SetAsInteger(3);
    q->ExecSQL();
    EXPECT_EQ(counter, 6);
    Query(QStringLiteral("BEGIN\n  ACC.PKG.BUMP(1);\n  DELETE ACC.ENTRY WHERE CODE = 30;\nEND;"))
        ->ExecSQL();
    // 6 from the first block plus 1 from this one.
    EXPECT_EQ(counter, 7);
    // The block's DELETE, written without FROM, took code 30 and left the other two rows.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM ACC.ENTRY")), QStringList{"2"});
}

// Several blocks put a valid BUMP(1) before the part that fails. If statements ran as soon as each
// was translated, that call would already have changed the counter, so the whole block has to be
// translated before its first statement runs.
TEST_F(OracleDialectTest, WhatCannotBeTranslatedFailsNamingItAndRunsNothing) {
    struct Case {
        const char* sql;
        // Compared in full, so a change of wording breaks the case. The text about the number of
        // arguments is in SQLite's own words.
        const char* message;
    } cases[] = {
        {"BEGIN ACC.PKG.BUMP(1); IF 1 = 1 THEN NULL; END IF; END;",
         "O adaptador Oracle não traduz a construção PL/SQL IF"},
        {"DECLARE n NUMBER; BEGIN NULL; END;",
         "O adaptador Oracle não traduz a construção PL/SQL DECLARE"},
        {"BEGIN ACC.PKG.BUMP(1); x := 1; END;",
         "O adaptador Oracle não traduz a construção PL/SQL de atribuição (:=)"},
        {"BEGIN ACC.PKG.BUMP(1); ACC.PKG.NOPE; END;",
         "PLS-00201: o identificador 'ACC.PKG.NOPE' deve ser declarado"},
        {"BEGIN ACC.PKG.BUMP(1);", "Bloco PL/SQL sem END"},
        {"select 1 from acc.entry t, acc.entry h where t.reversal = h.id(+) or t.code = 1",
         "ORA-01719: o operador de junção externa (+) não é permitido no operando de OR ou IN"},
        {"select 1 from acc.entry t, acc.entry h where t.reversal(+) = h.id(+)",
         "ORA-01468: um predicado pode referenciar apenas uma tabela com junção externa"},
        {"select 1 from acc.entry t join acc.entry h on 1 = 1 where t.reversal = h.id(+)",
         "ORA-25156: a sintaxe de junção antiga (+) não pode ser usada com junções ANSI"},
        {"select 1 from acc.entry t, acc.entry h where t.reversal = id(+)",
         "O operador de junção externa (+) exige a coluna qualificada pelo nome ou apelido da "
         "tabela"},
        {"select acc.pkg.twice(1, 2) from dual",
         "wrong number of arguments to function ACC.PKG.TWICE()"},
        {"select to_date('31/02/2024', 'DD/MM/YYYY') from dual",
         "ORA-01847: o dia do mês deve estar entre 1 e o último dia do mês"},
        {"select to_date('05/13/2024', 'DD/MM/YYYY') from dual", "ORA-01843: mês inválido"},
        {"select to_date('05/01/2024 10:00', 'DD/MM/YYYY') from dual",
         "ORA-01830: a imagem do formato de data termina antes de converter toda a string de "
         "entrada"},
        {"SET ROLE QUIRA_USER IDENTIFIED BY segredo",
         "ORA-01919: a atribuição 'QUIRA_USER' não existe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Error(QString::fromUtf8(c.sql)), QString::fromUtf8(c.message)) << c.sql;
        // The counter is not reset between cases, so after a stray call the later cases fail too;
        // the first one reported is the one to look at.
        EXPECT_EQ(counter, 0) << c.sql;
    }
}

// Only the translated text is compared here. Nothing is run, so Bump merely lends the routine a
// body.
TEST_F(OracleDialectTest, SetRoleCallsTheRoutineWithoutShowingThePasswordToTheEngine) {
    auto translate = [&](const char* sql) {
        return TOracleDialect().Translate(QString::fromUtf8(sql), Db());
    };
    // SET ROLE turns into a call because this routine exists on the connection. In the failure
    // test, where it is not registered, such a statement ends in ORA-01919.
    sqlite3_create_function(Db(), "SYS.SET_ROLE", 2, SQLITE_UTF8, nullptr, Bump, nullptr, nullptr);
    // The double quotes around the password are dropped and it becomes a string literal, so its
    // apostrophe has to be doubled.
    EXPECT_EQ(translate("SET ROLE quira_user IDENTIFIED BY \"it's\""),
              QStringList{"SELECT \"SYS.SET_ROLE\"('QUIRA_USER', 'it''s')"});
    // The role name is raised to upper case while the unquoted password keeps its letters as
    // typed.
    EXPECT_EQ(translate("set role Quira_User identified by Segredo1"),
              QStringList{"SELECT \"SYS.SET_ROLE\"('QUIRA_USER', 'Segredo1')"});
    // A parameter stays a parameter, so the text holds no password and the value is bound later.
    EXPECT_EQ(translate("SET ROLE QUIRA_USER IDENTIFIED BY ?1"),
              QStringList{"SELECT \"SYS.SET_ROLE\"('QUIRA_USER', ?1)"});
}

// A module adopts a host's connection and lets it go again: it must leave no function of its
// own code behind, and must not take away functions the host registered itself.
TEST(OracleDialectAttach, DetachLeavesTheHostsConnectionAsItWas) {
    // Owns the connection for the whole test. Adopt gets only the raw pointer, so this must stay
    // alive beyond both adopting scopes.
    const SqliteApi::THandle connection =
        SqliteApi::Open(QStringLiteral(":memory:"), SqliteApi::kOpenCreate);
    sqlite3* host = connection.get();
    // What the host sees: the routine's result, or the engine's error.
    auto run = [&](const char* sql) { return ScratchDb::Value(host, sql); };
    // Tests two things at once: ora_upper has to exist, and 'A' LIKE 'a' gives 0 under Oracle's
    // rule but 1 under SQLite's default. ÇÃO0 therefore means that both are in place.
    const char* const probe = "SELECT ora_upper('ção') || ('A' LIKE 'a')";
    {
        // The adoption ends with this scope, and the checks after the closing brace look at what
        // it left on the connection.
        auto conn = TSqliteConnection::Adopt(host, QStringLiteral("ORACLE"));
        EXPECT_EQ(run(probe), QStringLiteral("ÇÃO0"));
        EXPECT_EQ(run("SELECT upper('ção')"),
                  QStringLiteral("çãO")); // the engine's own, a to z only
    }
    EXPECT_NE(run(probe), QStringLiteral("ÇÃO0"));              // nothing of ours is left
    EXPECT_EQ(run("SELECT 'A' LIKE 'a'"), QStringLiteral("1")); // LIKE as the host had it
    TOracleDialect hostDialect;
    // Now the functions are there before the adoption begins, so its end must leave them alone and
    // the probe still answers ÇÃO0.
    hostDialect.Attach(host); // the host registers them itself
    { auto conn = TSqliteConnection::Adopt(host, QStringLiteral("ORACLE")); }
    EXPECT_EQ(run(probe), QStringLiteral("ÇÃO0"));
}

TEST_F(OracleDialectTest, ATextHoldingANulIsRefusedBeforeAnythingRuns) {
    // The engine would read each text only up to the NUL: a DELETE without its WHERE.
    const QString nul(QChar(u'\0'));
    const QString statements[] = {
        QStringLiteral("DELETE FROM ACC.ENTRY") + nul + QStringLiteral(" WHERE ID = 3"),
        QStringLiteral("BEGIN DELETE FROM ACC.ENTRY") + nul + QStringLiteral(" WHERE ID = 3; END;"),
        QStringLiteral("UPDATE ACC.ENTRY SET NAME = 'x'") + nul + QStringLiteral(" WHERE ID = 3"),
        QStringLiteral("SELECT NAME FROM ACC.ENTRY WHERE ID = 3") + nul + QStringLiteral(" AND 0"),
    };
    for (const QString& sql : statements) {
        EXPECT_EQ(
            Error(sql),
            QStringLiteral("O comando SQL contém um caractere nulo (NUL) e não foi executado"))
            << sql.toStdString();
        // Open is a separate way in from the ExecSQL used by Error, and it must refuse the text as
        // well.
        auto q = Query(sql);
        EXPECT_THROW(q->Open(), EDatabaseError) << sql.toStdString();
    }
    // All three rows with their old names show that no DELETE or UPDATE took effect, not even the
    // part before the NUL.
    EXPECT_EQ(Column(QStringLiteral("SELECT NAME FROM ACC.ENTRY ORDER BY ID")),
              (QStringList{"Caixa", "ESTORNO CAIXA", "ação"}));
}

// In the second half, the views on rpad and to_char are created without complaint and refused only
// when read. The view on nvl, ora_upper and lower must go on working, so a function added to the
// dialect has to be placed on one side or the other.
TEST_F(OracleDialectTest, PaddingNeverLoopsAndStoredViewsCallOnlyHarmlessFunctions) {
    // An empty padding (an empty blob is no NULL to the engine) cannot fill anything.
    for (const char* e :
         {"rpad('a', 5, x'')", "lpad('a', 5, x'')", "rpad('a', 9, cast('' AS blob))"})
        EXPECT_EQ(Column(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(e))),
                  QStringList{QStringLiteral("<null>")})
            << e;

    // A view in a file from elsewhere runs on every connection that reads it: it may call
    // what is cheap and harmless, nothing else.
    ScratchDb::Exec(path_,
                    QStringLiteral("CREATE VIEW PADDED AS SELECT rpad(NAME, 30, x'') P FROM "
                                   "\"ACC.ENTRY\";"
                                   "CREATE VIEW DATED AS SELECT to_char(BORN, 'DD/MM/YYYY') B FROM "
                                   "\"ACC.ENTRY\";"
                                   "CREATE VIEW PLAIN AS SELECT ID, nvl(REVERSAL, 0) || "
                                   "ora_upper(lower(KIND)) RK FROM \"ACC.ENTRY\""));
    for (const char* view : {"PADDED", "DATED"})
        EXPECT_TRUE(Error(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(view)))
                        .startsWith(QStringLiteral("unsafe use of")))
            << view;
    // nvl(REVERSAL, 0) gives 0, 1 and 2, and KIND goes to lower case and back, which makes 0D, 1C
    // and 2A.
    EXPECT_EQ(Column(QStringLiteral("SELECT RK FROM PLAIN ORDER BY ID")),
              (QStringList{"0D", "1C", "2A"}));
}

// Positions in the upper-case copy do not fit the mask after such a letter: in '"ß"DD/MM/YYYY' the
// DD starts at index 3, but at index 4 in the copy. Mixing the two would cut elements and quoted
// words at the wrong place.
TEST_F(OracleDialectTest, DateMasksWithLettersThatGrowInUpperCaseReadTheirOwnText) {
    // ß is SS in upper case: one letter of the mask, two of its upper-case copy.
    struct Case {
        const char* expression;
        const char* result;
    } cases[] = {
        {"to_char(to_date('ß05/01/2024', '\"ß\"DD/MM/YYYY'), 'DD/MM/YYYY')", "05/01/2024"},
        {"to_char(to_date('05/01/2024', 'DD/MM/YYYY'), '\"Straße\" DD/MM/YYYY')",
         "Straße 05/01/2024"},
        {"to_char(to_date('05/01/2024', 'DD/MM/YYYY'), 'DD \"ßß\"-MM')", "05 ßß-01"},
    };
    // Quoted text must come out with its own letters: Straße, not STRASSE.
    for (const auto& c : cases)
        EXPECT_EQ(
            Column(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(c.expression))),
            QStringList{QString::fromUtf8(c.result)})
            << c.expression;
    // Outside quotes it is no element of a mask.
    for (const char* mask : {"ßDD/MM/YYYY", "DD/MM/YYYYß", "ßßßß"})
        EXPECT_TRUE(Error(QStringLiteral("SELECT to_date('05/01/2024', '%1') FROM DUAL")
                              .arg(QString::fromUtf8(mask)))
                        .startsWith(QStringLiteral("ORA-01821")))
            << mask;
}

// 1e300 and 9.3e18 exceed the largest 64-bit integer, about 9.22e18, and converting such a double
// directly is undefined in C++. The results are those of ordinary values on the same side: a start
// beyond either end gives NULL, a huge length reaches the end of the text, and a negative length
// gives NULL. So substr('abc', -2, 9.3e18) starts two from the end and gives bc.
TEST_F(OracleDialectTest, SubstrTakesPositionsAndLengthsBeyondTheIntegerRange) {
    struct Case {
        const char* expression;
        const char* result;
    } cases[] = {
        {"substr('abc', 1e300)", "<null>"},     {"substr('abc', -1e300)", "<null>"},
        {"substr('abc', 9.3e18)", "<null>"},    {"substr('abc', 2, 1e300)", "bc"},
        {"substr('abc', 2, -1e300)", "<null>"}, {"substr('abc', -2, 9.3e18)", "bc"},
        {"substr('abc', 0, 2)", "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            Column(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(c.expression))),
            QStringList{QString::fromUtf8(c.result)})
            << c.expression;
}

// Oracle sorts NULL as the largest value and SQLite as the smallest, so an ORDER BY passed on
// unchanged would put it at the wrong end. An explicit NULLS FIRST or LAST must win over the
// default.
TEST_F(OracleDialectTest, NullsSortAsOnTheServerUnlessTheStatementSaysOtherwise) {
    // REVERSAL: NULL for ID 1, 1 for ID 2, 2 for ID 3; BORN: NULL for ID 3.
    struct Case {
        const char* sql;
        // Expected in exactly this order. For nvl(REVERSAL, 9) - 1 the IDs 1, 2, 3 sort by 8, 0,
        // 1, so descending gives 1, 3, 2. ROW_NUMBER shows that a window's ORDER BY follows the
        // rule too: ID 1 has the NULL and is numbered 3.
        QStringList rows;
    } cases[] = {
        {"SELECT REVERSAL FROM ACC.ENTRY ORDER BY REVERSAL", {"1", "2", "<null>"}},
        {"SELECT REVERSAL FROM ACC.ENTRY ORDER BY REVERSAL ASC", {"1", "2", "<null>"}},
        {"SELECT REVERSAL FROM ACC.ENTRY ORDER BY REVERSAL DESC", {"<null>", "2", "1"}},
        {"SELECT REVERSAL FROM ACC.ENTRY ORDER BY REVERSAL NULLS FIRST", {"<null>", "1", "2"}},
        {"SELECT REVERSAL FROM ACC.ENTRY ORDER BY REVERSAL DESC NULLS LAST", {"2", "1", "<null>"}},
        {"SELECT ID FROM ACC.ENTRY ORDER BY BORN, ID", {"1", "2", "3"}},
        {"SELECT ID FROM ACC.ENTRY ORDER BY BORN DESC, ID", {"3", "2", "1"}},
        {"SELECT ID FROM ACC.ENTRY ORDER BY nvl(REVERSAL, 9) - 1 DESC, ID", {"1", "3", "2"}},
        {"SELECT ROW_NUMBER() OVER (ORDER BY REVERSAL) FROM ACC.ENTRY ORDER BY ID",
         {"3", "1", "2"}},
        {"SELECT REVERSAL FROM ACC.ENTRY UNION ALL SELECT 0 FROM DUAL ORDER BY 1",
         {"0", "1", "2", "<null>"}},
        {"SELECT ID FROM (SELECT ID, BORN FROM ACC.ENTRY ORDER BY BORN) WHERE ID > 1 "
         "ORDER BY BORN DESC",
         {"3", "2"}},
    };
    // Column writes NULL as <null>, which makes its place in the order visible to the comparison.
    for (const auto& c : cases)
        EXPECT_EQ(Column(QString::fromUtf8(c.sql)), c.rows) << c.sql;
}
