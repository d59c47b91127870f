// The register's change history, kept by the database on both engines: what a change
// leaves, that a rollback leaves nothing, that any program's change is recorded, that a
// session cannot change the records, and that tampering by the owner is found by
// quira-db verify-audit. On the server the work is done as a workstation does it: a login
// that is not the objects' owner, with the suite's role set.
#include "../support/QuiraDbRun.h"
#include "../support/SuiteDbFixture.h"
#include "server/AuditHash.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QTimeZone>
#include <atomic>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Set on the server's role in SetUp and presented again by SET ROLE; the two must be the same
// text.
const QString kRolePassword = QStringLiteral("papel-c3rto");

using TRun = TQuiraDbRun;

// Process id plus a counter, as in auditor_4711_1 and then auditor_4711_2, so neither test
// processes running side by side nor successive tests in one process ask for the same login.
QString NewLogin() {
    static std::atomic<int> counter{0};
    return QStringLiteral("auditor_%1_%2").arg(getpid()).arg(++counter);
}

// "COLUMN:old>new" for each changed column of a record, old and new empty for NULL.
QStringList Changes(const QString& json) {
    QStringList out;
    // Text that is not a JSON array gives an empty list, so a damaged record shows up as a failed
    // comparison rather than a crash.
    for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        // The three values go in through a single arg call, which replaces all the places at once;
        // a recorded value that itself contains "%1" is then left as it is.
        out << QStringLiteral("%1:%2>%3")
                   .arg(o.value(QLatin1String("c")).toString(),
                        o.value(QLatin1String("o")).toString(),
                        o.value(QLatin1String("n")).toString());
    }
    return out;
}

// The hash as an owner who read how it is made would compute it on a plain connection.
void OwnersHash(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // NULL arguments leave their field unset, which keeps NULL distinct from an empty string.
    // Numbers arrive as text, so SEQ 30 is hashed as "30". The views point into SQLite's own
    // memory, valid during this call, which is why the hash is taken before returning.
    AuditHash::TFields fields;
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL)
            fields[size_t(i)] =
                std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])),
                                 size_t(sqlite3_value_bytes(argv[i])));
    const QByteArray hash = AuditHash::Of(fields);
    // SQLITE_TRANSIENT makes SQLite copy the text, as the byte array is destroyed when the
    // function returns.
    sqlite3_result_text(ctx, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
}

} // namespace

// Works with two sessions: ws_ with wsDb_ makes the changes as a workstation would, while host_
// and the base fixture's queries adjust settings and read the history back. login_ is the name the
// records are expected to carry.
class AuditTrailTest : public SuiteDbEngineFixture {
protected:
    void SetUp() override {
        SuiteDbEngineFixture::SetUp();
        // A skip or a fatal failure in the base SetUp ends that function alone, so it has to be
        // asked about here before its connection is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // The workstation's session: on the server a login of its own in the role.
        QString where = path_;
        if (OnServer()) {
            char error[256] = "";
            ASSERT_EQ(quira_connection_set_role_password(host_, "QUIRA_USER",
                                                         kRolePassword.toUtf8().constData(), error,
                                                         sizeof error),
                      QUIRA_OK)
                << error;
            // The order matters on the server: the role gets its password, the login is created,
            // and after that the connection string can name it.
            login_ = NewLogin();
            const TRun made =
                QuiraDb({QStringLiteral("add-login"), path_, login_}, QStringLiteral("s3nha\n"));
            ASSERT_EQ(made.code, 0) << made.err.toStdString();
            where = path_ + QStringLiteral(" user=") + login_;
        } else {
            // The embedded engine has no logins of its own, so the records are expected to name
            // the operating system user the process runs as.
            const passwd* p = getpwuid(geteuid());
            login_ = QString::fromLocal8Bit(p ? p->pw_name : "");
        }
        char error[512] = "";
        ASSERT_EQ(quira_connection_open(where.toUtf8().constData(), 0, &ws_, error, sizeof error),
                  QUIRA_OK)
            << error;
        // Wraps the handle already opened in ws_ under the name "Ws", which is how Ws() finds it.
        // The database object uses that connection rather than opening another, so what is set on
        // ws_, such as the user, applies to these statements.
        wsDb_ = std::make_unique<TDatabase>();
        wsDb_->SetDatabaseName(QStringLiteral("Ws"));
        wsDb_->SetDriverName(QStringLiteral("ORACLE"));
        wsDb_->SetHandle(QString::fromLatin1(ws_->driver), ws_->native);
        if (OnServer()) {
            // A role holds for the session that sets it, so this has to run on the workstation's
            // own connection before any of its statements.
            auto q = Ws(QStringLiteral("SET ROLE QUIRA_USER IDENTIFIED BY :senha"));
            q->ParamByName(QStringLiteral("senha")).SetAsString(kRolePassword);
            q->ExecSQL();
        }
    }

    void TearDown() override {
        // The database object works on the handle inside ws_, so it must be gone before that
        // connection is closed.
        wsDb_.reset();
        quira_connection_close(ws_);
        SuiteDbEngineFixture::TearDown();
    }

    std::unique_ptr<TQuery> Ws(const QString& sql) { return Query(sql, QStringLiteral("Ws")); }
    void WsExec(const QString& sql) { Ws(sql)->ExecSQL(); }
    // Turns a database error into its message and a success into a marker text. Callers check that
    // the result differs from the marker, so they do not depend on the wording of either engine.
    QString WsError(const QString& sql) {
        try {
            WsExec(sql);
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }

    int Records() {
        return Rows(QStringLiteral("select count(*) from quira_fis.historico_alteracao"))
            .value(0)
            .toInt();
    }

    TRun Verify() { return QuiraDb({QStringLiteral("verify-audit"), path_}); }

    // Changes a stored record as the objects' owner would, outside the suite's sessions.
    void AsOwner(const QString& sqliteSql, const QString& serverSql) {
        // The two texts are the same change written for each engine; a call runs one of them.
        if (OnServer()) {
            ServerSql(serverSql);
            return;
        }
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &raw), SQLITE_OK);
        // A function registered with SQLite belongs to one connection, so this plain one needs its
        // own audit_hash for statements that call it. kFields fixes the number of arguments, which
        // keeps the index in OwnersHash within range.
        sqlite3_create_function(raw, "audit_hash", AuditHash::kFields, SQLITE_UTF8, nullptr,
                                OwnersHash, nullptr, nullptr);
        char* message = nullptr;
        // Runs all the statements in the text in turn and stops at the first that fails.
        const int rc =
            sqlite3_exec(raw, sqliteSql.toUtf8().constData(), nullptr, nullptr, &message);
        // A check that lets the function go on, so the message is freed and the connection closed
        // even when the statement failed.
        EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(raw);
    }

    QuiraConnection* ws_ = nullptr;
    std::unique_ptr<TDatabase> wsDb_;
    QString login_;
};

TEST_P(AuditTrailTest, InsertChangeAndDeleteEachLeaveOneRecordNamingWhoWhereAndWhat) {
    char error[256] = "";
    // The two-hour offset tells the suite's clock from the machine's: a record that ignored it
    // would be 7200 seconds away from now below, far outside the 120 allowed.
    ASSERT_EQ(quira_connection_set_clock_offset(host_, 7200, error, sizeof error), QUIRA_OK);
    ASSERT_EQ(quira_connection_set_user(ws_, "ana.souza", error, sizeof error), QUIRA_OK) << error;
    const int before = Records();
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(7200);
    wsDb_->StartTransaction();
    WsExec(QStringLiteral("insert into quira_fis.historico (id_historico, codigo_historico, "
                          "descricao, tipo, permite_partida_simples) values "
                          "(quira_fis.sq_historico.nextval, 9001, 'TARIFA ''DOC''', 'D', 0)"));
    wsDb_->Commit();
    WsExec(QStringLiteral("update quira_fis.historico set descricao = 'TARIFA TED', "
                          "envia_num_lanc_ecd = 1 where codigo_historico = 9001"));
    // A change that changes nothing records nothing.
    WsExec(QStringLiteral("update quira_fis.historico set descricao = descricao, tipo = 'D' "
                          "where codigo_historico = 9001"));
    WsExec(QStringLiteral("delete quira_fis.historico where codigo_historico = 9001"));
    // Four changes were sent and three records are expected: insert, update and delete. The update
    // that left both columns as they were adds none.
    ASSERT_EQ(Records(), before + 3);

    auto q = Query(QStringLiteral(
        "select seq, data_hora, usuario, login, estacao, programa, operacao, codigo_historico, "
        "alteracoes from quira_fis.historico_alteracao where seq > :antes order by seq"));
    // Uses the record count as the last sequence number, which holds because the history is
    // numbered from 1 without gaps. The loop checks that the new records go on at before + 1.
    q->ParamByName(QStringLiteral("antes")).SetAsInteger(before);
    q->Open();
    const QStringList operations{"I", "U", "D"};
    // An insert lists new values, a delete old ones, and an update just the columns that differ.
    // ENVIA_NUM_LANC_ECD is absent from the first list because it was still NULL, and appears in
    // the other two after the update sets it to 1.
    const QList<QStringList> changes{{"CODIGO_HISTORICO:>9001", "DESCRICAO:>TARIFA 'DOC'",
                                      "TIPO:>D", "PERMITE_PARTIDA_SIMPLES:>0"},
                                     {"DESCRICAO:TARIFA 'DOC'>TARIFA TED", "ENVIA_NUM_LANC_ECD:>1"},
                                     {"CODIGO_HISTORICO:9001>", "DESCRICAO:TARIFA TED>", "TIPO:D>",
                                      "PERMITE_PARTIDA_SIMPLES:0>", "ENVIA_NUM_LANC_ECD:1>"}};
    int i = 0;
    for (q->First(); !q->Eof(); q->Next(), ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(q->FieldByName(QStringLiteral("SEQ"))->AsInteger(), before + 1 + i);
        // The server's clock in UTC, with the suite's offset.
        const QDateTime when = q->FieldByName(QStringLiteral("DATA_HORA"))->AsDateTime();
        // The date and time come back without a time zone, so they are read again as UTC;
        // otherwise the machine's own zone would shift the difference.
        EXPECT_LT(std::abs(QDateTime(when.date(), when.time(), QTimeZone::utc()).secsTo(now)), 120)
            << when.toString().toStdString();
        EXPECT_EQ(q->FieldByName(QStringLiteral("USUARIO"))->AsString(), "ana.souza");
        EXPECT_EQ(q->FieldByName(QStringLiteral("LOGIN"))->AsString(), login_);
        EXPECT_EQ(q->FieldByName(QStringLiteral("ESTACAO"))->AsString(),
                  QSysInfo::machineHostName());
        EXPECT_EQ(q->FieldByName(QStringLiteral("PROGRAMA"))->AsString(),
                  QCoreApplication::applicationName());
        EXPECT_EQ(q->FieldByName(QStringLiteral("OPERACAO"))->AsString(), operations.value(i));
        EXPECT_EQ(q->FieldByName(QStringLiteral("CODIGO_HISTORICO"))->AsInteger(), 9001);
        // Keys come from the sequence: the key column is left out of the comparison.
        QStringList recorded = Changes(q->FieldByName(QStringLiteral("ALTERACOES"))->AsString());
        // The key's value comes from the sequence and cannot be known beforehand, so the entry is
        // dropped before the lists are compared.
        recorded.removeIf([](const QString& c) { return c.startsWith(QLatin1String("ID_")); });
        EXPECT_EQ(recorded, changes.value(i));
    }
    // Guards against a loop that never ran, or ran too few times, and so checked too little.
    EXPECT_EQ(i, 3);
    const TRun verdict = Verify();
    EXPECT_EQ(verdict.code, 0) << verdict.out.toStdString() << verdict.err.toStdString();
    // The verdict counts the whole history, the records already in the demo data included, not
    // just the three made here.
    EXPECT_TRUE(verdict.out.contains(QStringLiteral("íntegro: %1 registro").arg(before + 3)))
        << verdict.out.toStdString();
}

TEST_P(AuditTrailTest, RolledBackChangeLeavesNoRecordAndNoUserRecordsTheLoginAlone) {
    const int before = Records();
    wsDb_->StartTransaction();
    WsExec(QStringLiteral("update quira_fis.historico set descricao = 'DESFEITO' "
                          "where codigo_historico = 101"));
    wsDb_->Rollback();
    EXPECT_EQ(Records(), before);
    // The second half of the test: no user was set on this session, so the newest record has a
    // NULL user. Rows joins columns with a bar, which is why the expected text is a bar followed
    // by the login.
    WsExec(
        QStringLiteral("update quira_fis.historico set tipo = 'C' where codigo_historico = 101"));
    EXPECT_EQ(Rows(QStringLiteral("select usuario, login from quira_fis.historico_alteracao "
                                  "where seq = (select max(seq) from "
                                  "quira_fis.historico_alteracao)")),
              QStringList{QLatin1Char('|') + login_});
}

TEST_P(AuditTrailTest, ChangeThroughQuiraDbSqlIsRecorded) {
    const int before = Records();
    // The statement reaches the program on its standard input, through neither of the test's own
    // sessions. The record must name quira-db as the program, which shows that recording does not
    // depend on who sends the change.
    const TRun run = QuiraDb({QStringLiteral("sql"), path_},
                             QStringLiteral("update quira_fis.historico set descricao = 'VIA "
                                            "SQL' where codigo_historico = 102;\n"));
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select programa, operacao, codigo_historico from "
                                  "quira_fis.historico_alteracao where seq > %1")
                       .arg(before)),
              QStringList{QStringLiteral("quira-db|U|102")});
}

TEST_P(AuditTrailTest, ASessionCannotChangeDeleteOrForgeRecords) {
    // Makes sure the history ends with a record this very session caused, so the refusals below
    // cover its own records as well.
    WsExec(
        QStringLiteral("update quira_fis.historico set tipo = 'C' where codigo_historico = 101"));
    // Number and hash of each record, taken before the attempts; the same query afterwards has to
    // give the identical list.
    const QStringList before =
        Rows(QStringLiteral("select seq, hash from quira_fis.historico_alteracao order by seq"));
    for (const QString& sql :
         {QStringLiteral("update quira_fis.historico_alteracao set usuario = 'outro'"),
          QStringLiteral("delete quira_fis.historico_alteracao where seq = 3"),
          QStringLiteral("delete from quira_fis.historico_alteracao"),
          QStringLiteral("insert into quira_fis.historico_alteracao (seq, data_hora, operacao, "
                         "id_historico, alteracoes, hash) select max(seq) + 1, data_hora, "
                         "operacao, id_historico, alteracoes, hash from "
                         "quira_fis.historico_alteracao")}) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_NE(WsError(sql), QStringLiteral("<no error>"));
    }
    // On the embedded engine a program's statements reach the file's schema: the history's
    // triggers and table stay.
    if (!OnServer())
        for (const QString& sql :
             {QStringLiteral("drop trigger \"QUIRA_FIS.TRG_HISTORICO_ALTERACAO_FIXO_D\""),
              QStringLiteral("drop trigger \"QUIRA_FIS.TRG_HISTORICO_ALTERACAO_U\""),
              QStringLiteral("drop table quira_fis.historico_alteracao"),
              QStringLiteral("create temp trigger esconde before insert on "
                             "\"QUIRA_FIS.HISTORICO_ALTERACAO\" begin select raise(ignore); "
                             "end")}) {
            // The temporary trigger is the least obvious of these: raise(ignore) makes SQLite skip
            // the insert without an error, so later changes would go unrecorded and nobody would
            // be told.
            SCOPED_TRACE(sql.toStdString());
            EXPECT_NE(WsError(sql), QStringLiteral("<no error>"));
        }
    EXPECT_EQ(Rows(QStringLiteral("select seq, hash from quira_fis.historico_alteracao "
                                  "order by seq")),
              before);
    // Refusing the statements is not enough: an ordinary change must still add its one record
    // afterwards.
    WsExec(
        QStringLiteral("update quira_fis.historico set tipo = 'D' where codigo_historico = 101"));
    EXPECT_EQ(Records(), before.size() + 1);
}

// A record is hashed from exactly what it stores, however the clock moves while it is
// written: here the suite's clock offset is a different one at every reading, so a time
// read once for the stored column and again for the hash would never agree.
TEST_P(AuditTrailTest, RecordsWrittenWhileTheClockMovesVerifyIntact) {
    char error[256] = "";
    ASSERT_EQ(quira_connection_set_clock_offset(host_, 1, error, sizeof error), QUIRA_OK) << error;
    // The settings table is renamed and a view takes its name, so whoever reads the offset gets a
    // fresh random value from 0 to 86399, up to a day. The offset was set just before so that
    // there is a row for the view to replace. On the server the view is a new object without the
    // table's grants, hence the GRANT.
    AsOwner(QStringLiteral("ALTER TABLE \"QUIRA.SERVER_SETTING\" RENAME TO \"QUIRA.AJUSTE\"; "
                           "CREATE VIEW \"QUIRA.SERVER_SETTING\" AS SELECT NAME, CASE NAME WHEN "
                           "'CLOCK_OFFSET_SECONDS' THEN abs(random() % 86400) ELSE VALUE END "
                           "AS VALUE FROM \"QUIRA.AJUSTE\";"),
            QStringLiteral("ALTER TABLE quira.server_setting RENAME TO ajuste; "
                           "CREATE VIEW quira.server_setting AS SELECT name, CASE name WHEN "
                           "'CLOCK_OFFSET_SECONDS' THEN floor(random() * 86400)::text ELSE value "
                           "END AS value FROM quira.ajuste; "
                           "GRANT SELECT ON quira.server_setting TO PUBLIC;"));
    const int before = Records();
    const int entries =
        Rows(QStringLiteral("select count(*) from quira_fis.historico")).value(0).toInt();
    ASSERT_GT(entries, 10);
    // One statement changing every entry, then one entry at a time.
    WsExec(QStringLiteral("update quira_fis.historico set permite_partida_simples = "
                          "1 - permite_partida_simples"));
    // Appending to the description makes each update a real change, even the second one to 101.
    // With 50 records and 20 entries at the start, the total would be 50 + 20 + 3 = 73.
    for (int code : {101, 102, 101})
        WsExec(QStringLiteral("update quira_fis.historico set descricao = descricao || ' X' "
                              "where codigo_historico = %1")
                   .arg(code));
    ASSERT_EQ(Records(), before + entries + 3);
    // The times written do move: the clock was read anew for each record.
    EXPECT_GT(Rows(QStringLiteral("select count(distinct data_hora) from "
                                  "quira_fis.historico_alteracao where seq > %1")
                       .arg(before))
                  .value(0)
                  .toInt(),
              1);
    const TRun verdict = Verify();
    EXPECT_EQ(verdict.code, 0) << verdict.out.toStdString() << verdict.err.toStdString();
    EXPECT_TRUE(
        verdict.out.contains(QStringLiteral("íntegro: %1 registro").arg(before + entries + 3)))
        << verdict.out.toStdString();
}

TEST_P(AuditTrailTest, TamperingByTheOwnerIsFoundNamingTheRecord) {
    // Record 40 must not be the last one: its absence is noticed through the records that follow
    // it.
    ASSERT_GT(Records(), 40);
    // A baseline: the history verifies before anything is touched, so the failures below come from
    // the steps.
    const TRun clean = Verify();
    EXPECT_EQ(clean.code, 0) << clean.out.toStdString();
    const QString table = QStringLiteral("\"QUIRA_FIS.HISTORICO_ALTERACAO\"");
    // The owner switches the table's triggers off for the change and on again after it. The SQLite
    // texts drop the trigger instead and do not put it back, which is why the third step can
    // update without a DROP of its own.
    const QString unguard =
        QStringLiteral("ALTER TABLE quira_fis.historico_alteracao DISABLE TRIGGER ALL; ");
    const QString guard =
        QStringLiteral(" ALTER TABLE quira_fis.historico_alteracao ENABLE TRIGGER ALL;");
    // Each step tampers with an earlier record than the step before, so the first record
    // that fails is always the one it touched (or, for a rehashed one, the record after it).
    struct TStep {
        const char* what;
        QString sqlite;
        QString server;
        QString found;
    };
    // The steps run on the same database and their damage adds up, so their order matters. After
    // the second, record 30 fails before the gap at 40; the third makes 30 match its hash again,
    // and the first failure moves to 31, still ahead of 40.
    const TStep steps[] = {
        {"a deleted record",
         QStringLiteral("DROP TRIGGER \"QUIRA_FIS.TRG_HISTORICO_ALTERACAO_FIXO_D\"; "
                        "DELETE FROM %1 WHERE SEQ = 40;")
             .arg(table),
         unguard + QStringLiteral("DELETE FROM quira_fis.historico_alteracao WHERE seq = 40;") +
             guard,
         QStringLiteral("Registro 40 do histórico de alterações: falta")},
        {"a changed value",
         QStringLiteral("DROP TRIGGER \"QUIRA_FIS.TRG_HISTORICO_ALTERACAO_FIXO_U\"; "
                        "UPDATE %1 SET USUARIO = 'outra pessoa' WHERE SEQ = 30;")
             .arg(table),
         unguard +
             QStringLiteral("UPDATE quira_fis.historico_alteracao SET usuario = 'outra "
                            "pessoa' WHERE seq = 30;") +
             guard,
         QStringLiteral("Registro 30 do histórico de alterações: o conteúdo não confere")},
        // The owner who knows how the hash is made gives the changed record a matching one:
        // the next record's link still names the old hash.
        {"a changed record given a new hash",
         QStringLiteral("UPDATE %1 SET HASH = audit_hash(HASH_ANTERIOR, SEQ, DATA_HORA, USUARIO, "
                        "LOGIN, ESTACAO, PROGRAMA, OPERACAO, ID_HISTORICO, CODIGO_HISTORICO, "
                        "ALTERACOES) WHERE SEQ = 30;")
             .arg(table),
         unguard +
             QStringLiteral("UPDATE quira_fis.historico_alteracao SET hash = "
                            "quira_fis.audit_hash(hash_anterior, seq::text, "
                            "to_char(data_hora, 'YYYY-MM-DD HH24:MI:SS'), usuario, login, "
                            "estacao, programa, operacao::text, id_historico::text, "
                            "codigo_historico::text, alteracoes) WHERE seq = 30;") +
             guard,
         QStringLiteral("Registro 31 do histórico de alterações: o elo com o registro anterior")},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.what);
        AsOwner(step.sqlite, step.server);
        const TRun verdict = Verify();
        // Exit code 1 stands for a history that fails verification, where an intact one gives 0.
        EXPECT_EQ(verdict.code, 1) << verdict.out.toStdString() << verdict.err.toStdString();
        // The output has to begin with the expected text, so the record named is the first one
        // found, not one mentioned further down.
        EXPECT_TRUE(verdict.out.startsWith(step.found)) << verdict.out.toStdString();
    }
}

// Runs each test on both engines; the branches on OnServer() choose the matching setup and
// statements.
INSTANTIATE_TEST_SUITE_P(Engines, AuditTrailTest, SuiteEngines::Both(), SuiteEngines::Name);
