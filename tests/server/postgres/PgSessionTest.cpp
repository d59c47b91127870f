// What each database session of the suite keeps to itself on PostgreSQL (company,
// restrictions, hand-over and inconsistency rows), the accounting check on deleting a used
// entry, the role password, the server clock and the sequence.
#include "../../support/TempFolder.h"
#include "PgTestDb.h"
#include "platform/db/EDatabaseError.h"
#include "server/SuiteDatabase.h"

#include <QThread>
#include <sqlite3.h>

namespace {

const QString kDeleteUsed =
    QStringLiteral("DELETE FROM quira_fis.historico WHERE codigo_historico = 101");
const QString kInconsistencies = QStringLiteral(
    "SELECT codigo_empresa, to_char(data, 'DD/MM/YYYY'), chave, especie, documento, "
    "descricao_erro FROM quira_fis.inconsistencia_contabilizacao ORDER BY data, especie");
const QString kGrava =
    QStringLiteral("SELECT quira_fis.pkg_inconsistencia_contabil$grava_inconsistencia()");

// Fails the used entry's delete inside a transaction that is then rolled back, as a screen's
// save does; gives the error.
QString FailDeleteAndRollBack(PGconn* conn) {
    PgRows(conn, QStringLiteral("BEGIN"));
    const PgOutcome failed = PgRun(conn, kDeleteUsed);
    PgRows(conn, QStringLiteral("ROLLBACK"));
    EXPECT_FALSE(failed.ok);
    return failed.error;
}

} // namespace

using PgSessionTest = PgSuiteFixture;

TEST_F(PgSessionTest, EachSessionSeesOnlyItsOwnState) {
    PgConn a = Session();
    PgConn b = Session();
    PgRows(a.get(), QStringLiteral("SELECT quira.pkg_quira$set_empresa(1), "
                                   "quira.pkg_quira$set_restricoes(1, 0, NULL)"));
    PgRows(b.get(), QStringLiteral("SELECT quira.pkg_quira$set_empresa('2'), "
                                   "quira.pkg_quira$set_restricoes('0', '1,0', '1')"));
    const QString state =
        QStringLiteral("SELECT quira.pkg_quira$get_empresa(), quira.pkg_quira$get_no_insert(), "
                       "quira.pkg_quira$get_no_update(), quira.pkg_quira$get_no_delete()");
    EXPECT_EQ(PgValue(a.get(), state), QStringLiteral("1|1|0|<null>"));
    EXPECT_EQ(PgValue(b.get(), state), QStringLiteral("2|0|1|1"));
    // A value that is no number changes nothing.
    EXPECT_FALSE(PgRun(b.get(), QStringLiteral("SELECT quira.pkg_quira$set_restricoes('1', "
                                               "'x', '1')"))
                     .ok);
    EXPECT_EQ(PgValue(b.get(), state), QStringLiteral("2|0|1|1"));

    // Hand-over rows: written, read and deleted by each session for itself.
    const QString handOver = QStringLiteral(
        "INSERT INTO quira.quira_session (name, c_value, n_value) VALUES ($1, $2, 1)");
    PgRows(a.get(), handOver, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2")});
    PgRows(b.get(), handOver, {QStringLiteral("*BDE*USER NAME"), QStringLiteral("ana")});
    const QString read = QStringLiteral(
        "SELECT * FROM quira.quira_session WHERE name LIKE '*BDE*%' ORDER BY n_value");
    EXPECT_EQ(PgRows(a.get(), read), QStringList{QStringLiteral("*BDE*LANGUAGE|2|1")});
    EXPECT_EQ(PgRows(b.get(), read), QStringList{QStringLiteral("*BDE*USER NAME|ana|1")});
    PgRows(b.get(), QStringLiteral("DELETE FROM quira.quira_session WHERE name LIKE '*BDE*%'"));
    EXPECT_TRUE(PgRows(b.get(), read).isEmpty());
    EXPECT_EQ(PgRows(a.get(), read).size(), 1);

    // Inconsistencies: found, stored and cleared by one session, unseen by the other.
    FailDeleteAndRollBack(a.get());
    PgRows(b.get(), kGrava);
    EXPECT_TRUE(PgRows(b.get(), kInconsistencies).isEmpty());
    PgRows(b.get(),
           QStringLiteral("SELECT quira_fis.pkg_inconsistencia_contabil$zera_inconsistencia(); "));
    PgRows(a.get(), kGrava);
    const QStringList stored = PgRows(a.get(), kInconsistencies);
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_TRUE(PgRows(b.get(), kInconsistencies).isEmpty());
    PgRows(b.get(), QStringLiteral("DELETE FROM quira_fis.inconsistencia_contabilizacao"));
    EXPECT_EQ(PgRows(a.get(), kInconsistencies), stored);
}

TEST_F(PgSessionTest, RowsOfEndedSessionsGoWhenASessionStarts) {
    {
        PgConn gone = Session();
        PgRows(gone.get(),
               QStringLiteral("INSERT INTO quira.quira_session VALUES ('*BDE*X', 'y', 1)"));
        FailDeleteAndRollBack(gone.get());
        PgRows(gone.get(), kGrava);
        FailDeleteAndRollBack(gone.get());
    }
    PgConn admin = PgConnect(conninfo_);
    const QString left =
        QStringLiteral("SELECT (SELECT count(*) FROM quira.session_hand_over) || ' ' || "
                       "(SELECT count(*) FROM quira_fis.session_inconsistency) || ' ' || "
                       "(SELECT count(*) FROM quira_fis.pending_inconsistency)");
    // The server ends a closed session's process a moment after the client leaves.
    QString before;
    for (int i = 0; i < 50 && (before = PgValue(admin.get(), left)).startsWith(u'0'); ++i)
        QThread::msleep(20);
    EXPECT_FALSE(before.startsWith(QLatin1String("0 "))) << before.toStdString();
    bool cleaned = false;
    for (int i = 0; i < 100 && !cleaned; ++i) {
        PgConn next = Session();
        cleaned = PgValue(admin.get(), left) == QLatin1String("0 0 0");
        if (!cleaned) QThread::msleep(20);
    }
    EXPECT_TRUE(cleaned) << PgValue(admin.get(), left).toStdString();
}

TEST_F(PgSessionTest, UsedEntryDeleteFailsAndItsInconsistenciesOutliveTheRollback) {
    PgConn s = Session();
    const QString error = FailDeleteAndRollBack(s.get());
    EXPECT_TRUE(error.contains(QLatin1String("CTB_ONLINE"))) << error.toStdString();
    EXPECT_EQ(PgValue(s.get(), QStringLiteral("SELECT count(*) FROM quira_fis.historico WHERE "
                                              "codigo_historico = 101")),
              QStringLiteral("1"));
    // Nothing is stored until grava_inconsistencia asks.
    EXPECT_TRUE(PgRows(s.get(), kInconsistencies).isEmpty());
    PgRows(s.get(), QStringLiteral("BEGIN"));
    PgRows(s.get(), kGrava);
    PgRows(s.get(), QStringLiteral("COMMIT"));

    // One row per accounting entry of the entry, in date and kind order, naming the entry.
    const QStringList expected = PgRows(
        s.get(), QStringLiteral("SELECT l.codigo_empresa, to_char(l.data, 'DD/MM/YYYY'), "
                                "l.id_lancamento, l.especie, coalesce(l.documento, '<null>') "
                                "FROM quira_fis.lancamento_contabil l JOIN quira_fis.historico h "
                                "USING (id_historico) WHERE h.codigo_historico = 101 "
                                "ORDER BY l.data, l.especie"));
    const QStringList stored = PgRows(s.get(), kInconsistencies);
    ASSERT_EQ(stored.size(), expected.size());
    ASSERT_GE(stored.size(), 2);
    for (qsizetype i = 0; i < stored.size(); ++i) {
        EXPECT_TRUE(stored[i].startsWith(expected[i] + QLatin1Char('|')))
            << stored[i].toStdString();
        EXPECT_TRUE(stored[i].contains(QLatin1String("101 - PAGAMENTO A FORNECEDORES")));
    }

    // Stored once: a second call finds nothing more; the clearing block empties the table.
    PgRows(s.get(), kGrava);
    EXPECT_EQ(PgRows(s.get(), kInconsistencies).size(), stored.size());
    PgRows(s.get(),
           QStringLiteral("SELECT quira_fis.pkg_inconsistencia_contabil$zera_inconsistencia(); "
                          "DELETE FROM quira_fis.inconsistencia_contabilizacao"));
    EXPECT_TRUE(PgRows(s.get(), kInconsistencies).isEmpty());

    // Cleared before being stored: nothing reaches the table.
    FailDeleteAndRollBack(s.get());
    PgRows(s.get(),
           QStringLiteral("SELECT quira_fis.pkg_inconsistencia_contabil$zera_inconsistencia()"));
    PgRows(s.get(), kGrava);
    EXPECT_TRUE(PgRows(s.get(), kInconsistencies).isEmpty());
}

// When the second connection cannot be had, the delete is refused all the same, and the
// error says why the list is missing.
TEST_F(PgSessionTest, UsedEntryDeleteIsRefusedEvenWhenItsFindingsCannotBeKept) {
    PgConn s = Session();
    PgRows(s.get(),
           QStringLiteral("CREATE OR REPLACE FUNCTION quira.loopback_conninfo() "
                          "RETURNS text LANGUAGE sql AS $$ SELECT 'host=/nonexistent' $$"));
    PgRows(s.get(), QStringLiteral("BEGIN"));
    const PgOutcome failed = PgRun(s.get(), kDeleteUsed);
    PgRows(s.get(), QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(failed.error.contains(QLatin1String("CTB_ONLINE"))) << failed.error;
    EXPECT_TRUE(failed.full.contains(QStringLiteral("não puderam ser registradas"))) << failed.full;
    EXPECT_EQ(PgValue(s.get(), QStringLiteral("SELECT count(*) FROM quira_fis.historico WHERE "
                                              "codigo_historico = 101")),
              QStringLiteral("1"));
}

TEST_F(PgSessionTest, RolePasswordIsCheckedByTheServer) {
    PgConn admin = Session();
    // The server logs every statement of the database (set up for it again, since a copied
    // database does not keep its settings).
    PgRows(admin.get(), QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET "
                                       "log_statement = ''all''', current_database()); END $$"));
    TPgSuiteSchema::CreateOrUpgrade(admin.get());
    TPgSuiteSchema::SetRolePassword(admin.get(), QStringLiteral("QUIRA_USER"),
                                    QStringLiteral("c0rrect horse"));
    // Only a salted hash is kept; only the owner reads it.
    const QString hash = PgValue(
        admin.get(),
        QStringLiteral("SELECT hash FROM quira.role_password WHERE role_name = 'QUIRA_USER'"));
    EXPECT_TRUE(hash.contains(QLatin1String("$2a$10$"))) << hash.toStdString();
    EXPECT_FALSE(hash.contains(QLatin1String("horse")));
    // A login that may take the role but does not have its rights until it does.
    PgRows(admin.get(), QStringLiteral("DROP ROLE IF EXISTS clerk; "
                                       "CREATE ROLE clerk LOGIN NOINHERIT IN ROLE quira_user"));
    PgConn clerk = Session(conninfo_ + QStringLiteral(" user=clerk"));
    const QString read = QStringLiteral("SELECT count(*) FROM quira_fis.historico");
    EXPECT_FALSE(PgRun(clerk.get(), read).ok);
    // Nor do the tables behind the session views, nor the second connection.
    for (const char* table :
         {"quira.role_password", "quira.role_attempt", "quira.session_hand_over",
          "quira_fis.session_inconsistency", "quira_fis.pending_inconsistency"})
        EXPECT_FALSE(
            PgRun(clerk.get(), QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))).ok)
            << table;
    EXPECT_FALSE(
        PgRun(clerk.get(), QStringLiteral("SELECT quira.exec_autonomous('SET search_path = x')"))
            .ok);

    // The embedded engine's answer to a wrong password, for comparison.
    TempFolder folder;
    sqlite3* lite = TSuiteDatabase::Create(folder.Path(QStringLiteral("r.db")), false,
                                           QStringLiteral("c0rrect horse"));
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(lite, "SELECT \"SYS.SET_ROLE\"('QUIRA_USER', 'wrong')", -1, &stmt, nullptr);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ERROR);
    const QString liteRefusal = QString::fromUtf8(sqlite3_errmsg(lite));
    sqlite3_finalize(stmt);
    sqlite3_close_v2(lite);

    const QString setRole = QStringLiteral("SELECT quira.set_role($1, $2)");
    const PgOutcome wrong =
        PgRun(clerk.get(), setRole, {QStringLiteral("QUIRA_USER"), QStringLiteral("wrong")});
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.error, liteRefusal);
    EXPECT_FALSE(wrong.full.contains(QLatin1String("wrong")));
    // No password, and a role without one, get the same answer.
    EXPECT_EQ(PgRun(clerk.get(), setRole, {QStringLiteral("QUIRA_USER"), QVariant()}).error,
              liteRefusal);
    EXPECT_TRUE(PgRun(clerk.get(), setRole, {QStringLiteral("NOBODY"), QStringLiteral("x")})
                    .error.startsWith(QLatin1String("ORA-01979")));
    EXPECT_FALSE(PgRun(clerk.get(), read).ok);

    PgRows(clerk.get(), setRole, {QStringLiteral("QUIRA_USER"), QStringLiteral("c0rrect horse")});
    EXPECT_EQ(PgValue(clerk.get(), QStringLiteral("SELECT current_user")),
              QStringLiteral("quira_user"));
    EXPECT_EQ(PgValue(clerk.get(), read), QStringLiteral("60"));
    // The role has what the module's statements need, and the server's own steps (the
    // accounting check, storing its findings) work for it.
    for (const char* statement :
         {"INSERT INTO quira.quira_session VALUES ('*BDE*LANGUAGE', '1', 1)",
          "DELETE FROM quira.quira_session WHERE name LIKE '*BDE*%'",
          "SELECT quira.set_nls_parameters(), quira.pkg_quira$set_empresa(1), "
          "quira.pkg_quira$get_no_insert(), quira.sysdate(), "
          "quira.pkg_erro$mensagem_erro('x'), nextval('quira_fis.sq_historico')",
          "UPDATE quira_fis.historico SET descricao = descricao WHERE codigo_historico = 102",
          "SELECT logotipo FROM quira_fis.empresa WHERE codigo_empresa = "
          "quira.pkg_quira$get_empresa()"})
        EXPECT_TRUE(PgRun(clerk.get(), QString::fromUtf8(statement)).ok) << statement;
    EXPECT_TRUE(FailDeleteAndRollBack(clerk.get()).contains(QLatin1String("CTB_ONLINE")));
    PgRows(clerk.get(), kGrava);
    EXPECT_FALSE(PgRows(clerk.get(), kInconsistencies).isEmpty());

    // Three wrong attempts in a row: the next one, even with the right password, waits.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(
            PgRun(clerk.get(), setRole, {QStringLiteral("QUIRA_USER"), QStringLiteral("x")}).error,
            liteRefusal);
    const PgOutcome tooSoon = PgRun(
        clerk.get(), setRole, {QStringLiteral("QUIRA_USER"), QStringLiteral("c0rrect horse")});
    EXPECT_TRUE(tooSoon.error.contains(QLatin1String("Tentativas demais"))) << tooSoon.error;
    QThread::msleep(1100);
    EXPECT_TRUE(
        PgRun(clerk.get(), setRole, {QStringLiteral("QUIRA_USER"), QStringLiteral("c0rrect horse")})
            .ok);

    // The statements were logged, the password was not.
    const QString log = cluster_->Log();
    EXPECT_TRUE(log.contains(QLatin1String("quira.set_role")));
    EXPECT_FALSE(log.contains(QLatin1String("horse")));
}

TEST_F(PgSessionTest, ServerClockRunsAtTheStoredOffset) {
    PgConn s = Session();
    const QString gap = QStringLiteral(
        "SELECT extract(epoch FROM quira.sysdate() - localtimestamp)::numeric(12, 0), "
        "quira.sysdate() = date_trunc('second', quira.sysdate())");
    const auto Gap = [&] {
        const QStringList parts = PgValue(s.get(), gap).split(QLatin1Char('|'));
        EXPECT_EQ(parts.value(1), QStringLiteral("t")); // whole seconds
        return parts.value(0).toDouble();
    };
    EXPECT_NEAR(Gap(), 0, 1.0);
    TPgSuiteSchema::SetClockOffset(s.get(), 3 * 3600);
    EXPECT_NEAR(Gap(), 3 * 3600, 1.0);
    TPgSuiteSchema::SetClockOffset(s.get(), -90 * 60);
    EXPECT_NEAR(Gap(), -90 * 60, 1.0);

    // Beyond five years: refused when set, and when found stored.
    EXPECT_THROW(TPgSuiteSchema::SetClockOffset(s.get(), 6 * 366 * 86400.0), EDatabaseError);
    EXPECT_NEAR(Gap(), -90 * 60, 1.0);
    PgRows(s.get(), QStringLiteral("UPDATE quira.server_setting SET value = '1e12' "
                                   "WHERE name = 'CLOCK_OFFSET_SECONDS'"));
    const PgOutcome stored = PgRun(s.get(), QStringLiteral("SELECT quira.sysdate()"));
    EXPECT_FALSE(stored.ok);
    EXPECT_TRUE(stored.error.contains(QLatin1String("5 anos"))) << stored.error.toStdString();
}

TEST_F(PgSessionTest, SequenceGivesEverySessionNewIdsEvenAfterRollback) {
    PgConn a = Session();
    PgConn b = Session();
    const QString next = QStringLiteral("SELECT nextval('quira_fis.sq_historico')");
    const QString first = PgValue(a.get(), next);
    PgRows(b.get(), QStringLiteral("BEGIN"));
    const QString second = PgValue(b.get(), next);
    PgRows(b.get(), QStringLiteral("ROLLBACK"));
    const QString third = PgValue(a.get(), next);
    EXPECT_EQ(first, QStringLiteral("61")); // after the demo's sixty entries
    EXPECT_EQ(second.toInt(), first.toInt() + 1);
    EXPECT_EQ(third.toInt(), second.toInt() + 1);
}
