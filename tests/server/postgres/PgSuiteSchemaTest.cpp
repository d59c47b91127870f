// Creating and upgrading the suite's objects on PostgreSQL, and what they hold compared with
// the embedded engine's database: the demo rows and the texts shown for errors.
#include "../../support/TempFolder.h"
#include "PgTestDb.h"
#include "platform/db/EDatabaseError.h"
#include "server/SuiteDatabase.h"

#include <sqlite3.h>

namespace {

// Everything CreateOrUpgrade decides, without the server's object ids: relations, columns,
// constraints, functions (body, owner's rights, settings), triggers, indexes, grants, the
// message rows, the sequence and the version.
const char* const kFingerprint = R"sql(
WITH ns AS (SELECT oid FROM pg_namespace WHERE nspname IN ('quira', 'quira_fis'))
SELECT x FROM (
  SELECT 'rel ' || c.oid::regclass || ' ' || c.relkind::text || ' ' || coalesce(c.relacl::text, '')
    || ' ' || coalesce(array_to_string(c.reloptions, ','), '')
    FROM pg_class c WHERE c.relnamespace IN (SELECT oid FROM ns)
  UNION ALL
  SELECT 'col ' || a.attrelid::regclass || ' ' || a.attname || ' '
    || format_type(a.atttypid, a.atttypmod) || ' ' || a.attnotnull
    FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid
   WHERE c.relnamespace IN (SELECT oid FROM ns) AND a.attnum > 0 AND NOT a.attisdropped
  UNION ALL
  SELECT 'con ' || conrelid::regclass || ' ' || conname || ' ' || pg_get_constraintdef(oid)
    FROM pg_constraint WHERE connamespace IN (SELECT oid FROM ns)
  UNION ALL
  SELECT 'fn ' || p.oid::regprocedure || ' ' || md5(p.prosrc) || ' ' || p.prosecdef || ' '
    || coalesce(array_to_string(p.proconfig, ','), '') || ' ' || coalesce(p.proacl::text, '')
    FROM pg_proc p WHERE p.pronamespace IN (SELECT oid FROM ns)
  UNION ALL
  SELECT 'trg ' || t.tgrelid::regclass || ' ' || t.tgname || ' ' || t.tgfoid::regproc
    FROM pg_trigger t WHERE NOT t.tgisinternal
  UNION ALL
  SELECT 'idx ' || pg_get_indexdef(i.indexrelid)
    FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid
   WHERE c.relnamespace IN (SELECT oid FROM ns)
  UNION ALL
  SELECT 'msg ' || id || ' ' || md5(padrao || mensagem) FROM quira.mensagem_erro
  UNION ALL
  SELECT 'seq ' || last_value || ' ' || is_called FROM quira_fis.sq_historico
  UNION ALL
  SELECT 'ver ' || version FROM quira.schema_version
) f(x) ORDER BY x
)sql";

// Each test starts from a database of its own and puts the suite's objects there itself, so it can
// check CreateOrUpgrade from the first step. PgSuiteFixture, by contrast, hands out copies of a
// database already filled.
class PgSchemaTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so the bodies use
    // cluster_ and conn_ without a null check. A connection that cannot be made throws in
    // PgConnect, which fails the test instead of skipping it.
    void SetUp() override {
        cluster_ = PgCluster::Shared();
        if (!cluster_) GTEST_SKIP() << PgCluster::MissingReason().toStdString();
        conn_ = PgConnect(cluster_->CreateDatabase());
    }

    // The query sorts its lines, so two results are equal whatever order the objects were made in.
    // It reads the messages, the sequence and the version straight from their relations: before
    // these exist the query fails, and PgRows then records a test failure and gives an empty list.
    QStringList Fingerprint() { return PgRows(conn_.get(), QString::fromUtf8(kFingerprint)); }

    // Borrowed from PgCluster::Shared and not deleted here, while conn_ is owned and closed by
    // PgConnDeleter along with the fixture.
    PgCluster* cluster_ = nullptr;
    PgConn conn_;
};

// The embedded engine's demo database, opened raw, with its own routines installed.
struct SqliteDemo {
    // Takes over the handle that Create returns, and the destructor closes it. The folder of the
    // path has to outlive this object, so the tests declare their TempFolder first and it is
    // destroyed last.
    explicit SqliteDemo(const QString& path, const QString& rolePassword = {})
        : db(TSuiteDatabase::Create(path, true, rolePassword)) {}
    ~SqliteDemo() { sqlite3_close_v2(db); }

    // Rows as PgRun gives them; a failure gives the engine's error text.
    PgOutcome Run(const QString& sql, const QVariantList& values = {}) {
        PgOutcome out;
        sqlite3_stmt* stmt = nullptr;
        // No tail pointer is passed, so just the first statement of the text is run, unlike PgRun
        // without values. When preparing fails, stmt stays null and there is nothing to finalize.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            // SQLite has a single text for an error, so both fields get it; on the server they
            // differ, the full text adding to the primary message.
            out.error = out.full = QString::fromUtf8(sqlite3_errmsg(db));
            return out;
        }
        // SQLITE_STATIC makes SQLite read the bound bytes in place, so these arrays have to live
        // until the statement is finalized.
        std::vector<QByteArray> texts;
        texts.reserve(size_t(values.size()));
        for (qsizetype i = 0; i < values.size(); ++i) {
            texts.push_back(values[i].toString().toUtf8());
            // SQLite numbers parameters from 1: values[0] goes to ?1. Values are bound as text,
            // whatever type the QVariant holds.
            sqlite3_bind_text(stmt, int(i + 1), texts.back().constData(), -1, SQLITE_STATIC);
        }
        int rc;
        // A statement that returns no rows, such as a DELETE, leaves the loop at once with
        // SQLITE_DONE. An error in mid-read ends it too, and the rows read so far stay in the
        // outcome.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList columns;
            // The type is asked before the text, because sqlite3_column_text may convert the value
            // and the type is undefined after that. NULL becomes "<null>" as in PgRun, so that a
            // row of 1, NULL and X reads "1|<null>|X" on both engines and can be compared as a
            // string.
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                columns << (sqlite3_column_type(stmt, c) == SQLITE_NULL
                                ? QStringLiteral("<null>")
                                : QString::fromUtf8(
                                      reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
            out.rows << columns.join(QLatin1Char('|'));
        }
        out.ok = rc == SQLITE_DONE;
        // Read before the finalize, while the failed step is still the last call on this handle.
        if (!out.ok) out.error = out.full = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        return out;
    }

    sqlite3* db;
};

} // namespace

TEST_F(PgSchemaTest, CreatingTwiceChangesNothingAndKeepsTheRows) {
    TPgSuiteSchema::CreateOrUpgrade(conn_.get());
    EXPECT_EQ(TPgSuiteSchema::Version(conn_.get()), TPgSuiteSchema::kVersion);
    // The demo rows go in before the first fingerprint because that includes the sequence's
    // position: a second CreateOrUpgrade that reset the sequence would then show as a difference.
    TPgSuiteSchema::FillDemo(conn_.get());
    const QStringList first = Fingerprint();
    // The fingerprint does not cover the register's rows, so they get a hash of their own. h::text
    // takes in the whole row, and the ORDER BY keeps the hash steady, since string_agg has no
    // fixed order without it.
    const QString rows =
        PgValue(conn_.get(), QStringLiteral("SELECT md5(string_agg(h::text, ',' ORDER BY "
                                            "id_historico)) FROM quira_fis.historico h"));
    // A failed query gives an empty list, and two empty lists would pass the comparison below.
    ASSERT_FALSE(first.isEmpty());

    TPgSuiteSchema::CreateOrUpgrade(conn_.get());
    EXPECT_EQ(Fingerprint(), first);
    EXPECT_EQ(PgValue(conn_.get(), QStringLiteral("SELECT md5(string_agg(h::text, ',' ORDER BY "
                                                  "id_historico)) FROM quira_fis.historico h")),
              rows);
    // Demo rows go only into an empty register.
    EXPECT_THROW(TPgSuiteSchema::FillDemo(conn_.get()), EDatabaseError);
}

TEST_F(PgSchemaTest, AnOlderVersionIsBroughtUpToDateAndANewerOneRefused) {
    TPgSuiteSchema::CreateOrUpgrade(conn_.get());
    // The freshly created objects are the target: the upgrade has to arrive at exactly this list
    // from the damaged state made next.
    const QStringList current = Fingerprint();

    // What a database of an earlier version lacks: constraints, a routine, the check on
    // deleting used entries, a session view, a message, the indexes of the register's sorts
    // and contains-searches (and the trigram extension they need), the change history; and
    // the register's codes and keys were integers, which take a tenth digit. It holds an
    // entry written before the history existed.
    PgRows(conn_.get(),
           QStringLiteral("DROP TRIGGER trg_historico_alteracao ON quira_fis.historico;"
                          "DROP TABLE quira_fis.historico_alteracao;"
                          "DROP FUNCTION quira_fis.audit_record(char, jsonb, jsonb);"
                          "INSERT INTO quira_fis.historico (id_historico, codigo_historico, "
                          "  descricao) VALUES (5, 5, 'ANTERIOR');"
                          "DROP EXTENSION pg_trgm CASCADE;"
                          "DROP INDEX quira_fis.ix_historico_descricao;"
                          "ALTER TABLE quira_fis.historico DROP CONSTRAINT ck_historico_ecd;"
                          "ALTER TABLE quira_fis.lancamento_contabil "
                          "  DROP CONSTRAINT fk_lancamento_historico;"
                          "ALTER TABLE quira_fis.historico DROP CONSTRAINT fk_historico_estorno,"
                          "  ALTER COLUMN id_historico TYPE integer,"
                          "  ALTER COLUMN codigo_historico TYPE integer,"
                          "  ALTER COLUMN id_historico_estorno TYPE integer,"
                          "  ALTER COLUMN permite_partida_simples TYPE smallint,"
                          "  ALTER COLUMN envia_num_lanc_ecd TYPE smallint;"
                          "ALTER TABLE quira_fis.lancamento_contabil "
                          "  ALTER COLUMN id_historico TYPE integer;"
                          "ALTER TABLE quira_fis.historico ADD CONSTRAINT fk_historico_estorno "
                          "  FOREIGN KEY (id_historico_estorno) "
                          "  REFERENCES quira_fis.historico (id_historico);"
                          "DROP FUNCTION quira.pkg_erro$mensagem_erro(text);"
                          "DROP TRIGGER trg_historico_ctb_online ON quira_fis.historico;"
                          "DROP VIEW quira.quira_session;"
                          "DELETE FROM quira.mensagem_erro WHERE id = 13;"
                          "UPDATE quira.schema_version SET version = 0"));
    // Shows that the statements above changed something the fingerprint sees; otherwise the
    // equality after the upgrade would prove nothing.
    ASSERT_NE(Fingerprint(), current);
    // Entry 5 was inserted after its history trigger and table were dropped, so its line in the
    // new history, "1 I 5", can come from nowhere but this upgrade.
    TPgSuiteSchema::CreateOrUpgrade(conn_.get());
    EXPECT_EQ(Fingerprint(), current);
    // The history starts with the entry as it was.
    EXPECT_EQ(PgRows(conn_.get(), QStringLiteral("SELECT seq || ' ' || operacao || ' ' || "
                                                 "codigo_historico FROM "
                                                 "quira_fis.historico_alteracao")),
              QStringList{QStringLiteral("1 I 5")});
    // Id and code 1 are free, as the register holds just entry 5, so the value 2 is what is
    // refused. PostgreSQL names the violated constraint in its primary message, which tells this
    // refusal from another one.
    const PgOutcome badEcd =
        PgRun(conn_.get(), QStringLiteral("INSERT INTO quira_fis.historico (id_historico, "
                                          "codigo_historico, descricao, envia_num_lanc_ecd) "
                                          "VALUES (1, 1, 'X', 2)"));
    EXPECT_TRUE(badEcd.error.contains(QLatin1String("ck_historico_ecd")))
        << badEcd.error.toStdString();
    // 1000000000 is below 2147483647, the limit of a 32-bit integer, so a code column left as
    // integer could still hold it. The refusal shows that the nine-digit limit is back.
    const PgOutcome tenDigits = PgRun(
        conn_.get(), QStringLiteral("INSERT INTO quira_fis.historico (id_historico, "
                                    "codigo_historico, descricao) VALUES (2, 1000000000, 'X')"));
    EXPECT_FALSE(tenDigits.ok);

    PgRows(conn_.get(), QStringLiteral("UPDATE quira.schema_version SET version = 99"));
    // A try block instead of EXPECT_THROW, because the message is checked too: it has to tell the
    // user which version was found.
    try {
        TPgSuiteSchema::CreateOrUpgrade(conn_.get());
        ADD_FAILURE() << "a newer database was taken";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("99"))) << e.Message().toStdString();
    }
    // The refusal must also leave the database alone, so the version is not set back to that of
    // the program.
    EXPECT_EQ(PgValue(conn_.get(), QStringLiteral("SELECT version FROM quira.schema_version")),
              QStringLiteral("99"));
}

TEST_F(PgSchemaTest, OnlyASuperuserCreatesTheObjects) {
    // Roles belong to the whole cluster and not to one database, so a role left by an earlier run
    // on the same cluster would make CREATE ROLE fail.
    PgRows(conn_.get(), QStringLiteral("DROP ROLE IF EXISTS builder; CREATE ROLE builder LOGIN"));
    // PQdb gives the name of this test's own database, so both logins look at the same one. With
    // the user put at the end, it overrides one given earlier in the string.
    PgConn builder = PgConnect(cluster_->ConnectionString(QString::fromUtf8(PQdb(conn_.get()))) +
                               QStringLiteral(" user=builder"));
    try {
        TPgSuiteSchema::CreateOrUpgrade(builder.get());
        ADD_FAILURE() << "created by a plain login";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("superusuário"))) << e.Message();
    }
    // Asked through the fixture's login. Version 0 is what a database without the suite's objects
    // gives, so the refused attempt left none recorded.
    EXPECT_EQ(TPgSuiteSchema::Version(conn_.get()), 0);
}

// Equal rows alone would also pass with two empty databases, so the fixed counts near the end pin
// the content: 60 entries, 8 of them with a reversal, 16 postings and 1 logo. count over a column
// skips NULLs, which is how the 8 and the 1 come about.
TEST_F(PgSchemaTest, DemoRowsAreThoseOfTheEmbeddedDatabase) {
    TPgSuiteSchema::CreateOrUpgrade(conn_.get());
    TPgSuiteSchema::FillDemo(conn_.get());
    TempFolder folder;
    SqliteDemo lite(folder.Path(QStringLiteral("demo.db")));

    // Two queries for the same rows, one per engine. Their columns must stand in the same order,
    // since rows are compared as joined text.
    struct Case {
        const char* sqlite;
        const char* postgres;
    };
    // The queries even out how the engines print values. SQLite's hex gives upper case and an
    // empty string for NULL, hence nullif there and upper on the server; dates get one layout, and
    // amounts two decimals, so 10.5 reads 10.50. ORDER BY 1 matters because the lists are compared
    // position by position.
    const Case cases[] = {
        {"SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, nullif(hex(LOGOTIPO), '') FROM "
         "\"QUIRA_FIS.EMPRESA\" ORDER BY 1",
         "SELECT codigo_empresa, razao_social, upper(encode(logotipo, 'hex')) "
         "FROM quira_fis.empresa ORDER BY 1"},
        {"SELECT ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES, "
         "ID_HISTORICO_ESTORNO, ENVIA_NUM_LANC_ECD FROM \"QUIRA_FIS.HISTORICO\" ORDER BY 1",
         "SELECT id_historico, codigo_historico, descricao, tipo, permite_partida_simples, "
         "id_historico_estorno, envia_num_lanc_ecd FROM quira_fis.historico ORDER BY 1"},
        {"SELECT ID_LANCAMENTO, CODIGO_EMPRESA, strftime('%Y-%m-%d %H:%M:%S', DATA), ESPECIE, "
         "DOCUMENTO, ID_HISTORICO, COMPLEMENTO, NATUREZA, printf('%.2f', VALOR) "
         "FROM \"QUIRA_FIS.LANCAMENTO_CONTABIL\" ORDER BY 1",
         "SELECT id_lancamento, codigo_empresa, to_char(data, 'YYYY-MM-DD HH24:MI:SS'), especie, "
         "documento, id_historico, complemento, natureza, valor FROM "
         "quira_fis.lancamento_contabil ORDER BY 1"},
    };
    for (const Case& c : cases) {
        const PgOutcome expected = lite.Run(QString::fromUtf8(c.sqlite));
        // Checked first, as a failed query would pass for an empty table.
        ASSERT_TRUE(expected.ok) << expected.error.toStdString();
        EXPECT_EQ(PgRows(conn_.get(), QString::fromUtf8(c.postgres)), expected.rows) << c.postgres;
    }
    // As the README describes the demo database.
    EXPECT_EQ(PgValue(conn_.get(),
                      QStringLiteral("SELECT count(*) || ' ' || count(id_historico_estorno) || "
                                     "' ' || (SELECT count(*) FROM quira_fis.lancamento_contabil)"
                                     " || ' ' || (SELECT count(logotipo) FROM quira_fis.empresa)"
                                     " FROM quira_fis.historico")),
              QStringLiteral("60 8 16 1"));
    // The sequence goes on after the demo entries, as on the embedded engine.
    EXPECT_EQ(PgValue(conn_.get(), QStringLiteral("SELECT nextval('quira_fis.sq_historico')")),
              QStringLiteral("61"));
}

// A user reads the same text for the same fault on either engine.
TEST_F(PgSchemaTest, ErrorsReadAsOnTheEmbeddedEngine) {
    TPgSuiteSchema::CreateOrUpgrade(conn_.get());
    // The faults below need the demo entries: code 101 has to be taken already, 110 has to exist
    // and 155 has to be in use as a reversal.
    TPgSuiteSchema::FillDemo(conn_.get());
    TempFolder folder;
    SqliteDemo lite(folder.Path(QStringLiteral("demo.db")));

    // %1 is the register's table as each engine names it.
    const char* const faults[] = {
        "INSERT INTO %1 (ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO) VALUES (900, 101, 'X')",
        "INSERT INTO %1 (ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO) VALUES (900, NULL, 'X')",
        "INSERT INTO %1 (ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO) VALUES (900, 900, NULL)",
        "INSERT INTO %1 (ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO, TIPO) "
        "VALUES (900, 900, 'X', 'X')",
        "INSERT INTO %1 (ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO, ENVIA_NUM_LANC_ECD) "
        "VALUES (900, 900, 'X', 2)",
        "UPDATE %1 SET ID_HISTORICO_ESTORNO = ID_HISTORICO WHERE CODIGO_HISTORICO = 110",
        "UPDATE %1 SET ID_HISTORICO_ESTORNO = 99999 WHERE CODIGO_HISTORICO = 110",
        // Named as the reversal of another entry.
        "DELETE FROM %1 WHERE CODIGO_HISTORICO = 155",
    };
    // Each statement is refused on both engines and changes nothing, so the faults do not affect
    // one another.
    for (const char* fault : faults) {
        const QString text = QString::fromUtf8(fault);
        const PgOutcome onLite = lite.Run(text.arg(QStringLiteral("\"QUIRA_FIS.HISTORICO\"")));
        // The column names are unquoted, so PostgreSQL folds them to lower case and one text
        // serves both engines; just the table's name has to be swapped.
        const PgOutcome onPg = PgRun(conn_.get(), text.arg(QStringLiteral("quira_fis.historico")));
        ASSERT_FALSE(onLite.ok) << fault;
        ASSERT_FALSE(onPg.ok) << fault;
        // The raw error goes through each engine's own message routine, and the results are
        // compared, since the raw texts differ. The routine gets the full text, as a client would
        // have it.
        const PgOutcome shownLite =
            lite.Run(QStringLiteral("SELECT \"QUIRA.PKG_ERRO.MENSAGEM_ERRO\"(?1)"), {onLite.full});
        const QString shownPg = PgValue(
            conn_.get(), QStringLiteral("SELECT quira.pkg_erro$mensagem_erro($1)"), {onPg.full});
        ASSERT_EQ(shownLite.rows.size(), 1);
        EXPECT_EQ(shownPg, shownLite.rows.first()) << fault << "\n" << onPg.full.toStdString();
    }
    // An error no pattern knows: the general line, then the error's own text.
    const QString unknown =
        PgValue(conn_.get(), QStringLiteral("SELECT quira.pkg_erro$mensagem_erro('  boom  ')"));
    const PgOutcome unknownLite =
        lite.Run(QStringLiteral("SELECT \"QUIRA.PKG_ERRO.MENSAGEM_ERRO\"('  boom  ')"));
    // Compared as lists, so a failed or empty answer from the embedded engine shows as a
    // difference instead of breaking a call to first().
    EXPECT_EQ(QStringList{unknown}, unknownLite.rows);
}

// The accounting check refuses with the same text and finds the same inconsistencies.
TEST_F(PgSchemaTest, UsedEntryDeleteReadsAsOnTheEmbeddedEngine) {
    TPgSuiteSchema::CreateOrUpgrade(conn_.get());
    TPgSuiteSchema::FillDemo(conn_.get());
    // Prepares the session as PgSuiteFixture::Session does, before the delete and the accounting
    // routine run in it.
    TPgSuiteSchema::SetUpSession(conn_.get());
    TempFolder folder;
    SqliteDemo lite(folder.Path(QStringLiteral("demo.db")));

    // Both entries are in use. A refused delete leaves its entry in place, so the second pass
    // starts from the same register as the first.
    for (const char* code : {"101", "117"}) {
        const QString remove = QStringLiteral("DELETE FROM %1 WHERE CODIGO_HISTORICO = %2");
        const PgOutcome onLite =
            lite.Run(remove.arg(QStringLiteral("\"QUIRA_FIS.HISTORICO\""), QLatin1String(code)));
        const PgOutcome onPg = PgRun(
            conn_.get(), remove.arg(QStringLiteral("quira_fis.historico"), QLatin1String(code)));
        ASSERT_FALSE(onLite.ok);
        // The primary message is compared here, because the server's full text carries more than
        // the embedded engine's single one. Had the server allowed the delete, its error would be
        // empty and differ too.
        EXPECT_EQ(onPg.error, onLite.error);

        lite.Run(QStringLiteral(
            "SELECT \"QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA\"()"));
        PgRows(
            conn_.get(),
            QStringLiteral("SELECT quira_fis.pkg_inconsistencia_contabil$grava_inconsistencia()"));
        const PgOutcome storedLite = lite.Run(QStringLiteral(
            "SELECT CODIGO_EMPRESA, strftime('%Y-%m-%d %H:%M:%S', DATA), CHAVE, ESPECIE, "
            "DOCUMENTO, DESCRICAO_ERRO FROM \"QUIRA_FIS.INCONSISTENCIA_CONTABILIZACAO\" "
            "ORDER BY DATA, ESPECIE, CHAVE"));
        ASSERT_TRUE(storedLite.ok) << storedLite.error;
        // Two empty tables would compare equal, so the embedded engine must have found something.
        // On the second pass the routine runs again after an earlier run, and both engines have to
        // end with the same rows then as well.
        EXPECT_FALSE(storedLite.rows.isEmpty());
        EXPECT_EQ(PgRows(conn_.get(),
                         QStringLiteral("SELECT codigo_empresa, to_char(data, 'YYYY-MM-DD "
                                        "HH24:MI:SS'), chave, especie, documento, descricao_erro "
                                        "FROM quira_fis.inconsistencia_contabilizacao "
                                        "ORDER BY data, especie, chave")),
                  storedLite.rows)
            << code;
    }
}
