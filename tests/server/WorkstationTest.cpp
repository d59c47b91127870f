// Workstations on a PostgreSQL server as an administrator sets them up: a login of their
// own made with quira-db add-login (not the objects' owner, not inheriting the suite's
// rights), opening the suite through the C API, the data layer, quira-db and the host; and
// the secrets such logins could reach or use against each other.
#include "../support/SuiteDbFixture.h"
#include "server/QuiraEngine.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kRolePassword = QStringLiteral("papel-c3rto");

struct TRun {
    int code = -1;
    QString out;
    QString err;
};

TRun RunTool(const QString& program, const QStringList& args, const QString& input = {},
             const QString& rolePassword = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUIRA_ROLE_PASSWORD"));
    env.remove(QStringLiteral("QUIRA_DATABASE"));
    // No settings file of the machine's user takes part.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/nonexistent"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!rolePassword.isEmpty()) env.insert(QStringLiteral("QUIRA_ROLE_PASSWORD"), rolePassword);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.write(input.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A login name no other test of the run uses (logins belong to the whole cluster).
QString NewLogin() {
    static std::atomic<int> counter{0};
    return QStringLiteral("estacao_%1_%2").arg(getpid()).arg(++counter);
}

} // namespace

class WorkstationTest : public SuiteDbFixture {
protected:
    const char* Engine() const override { return SuiteEngines::kPostgres; }

    void SetUp() override {
        SuiteDbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        char error[256] = "";
        ASSERT_EQ(quira_connection_set_role_password(
                      host_, "QUIRA_USER", kRolePassword.toUtf8().constData(), error, sizeof error),
                  QUIRA_OK)
            << error;
    }

    // A workstation's login, made as the README tells the administrator.
    QString AddLogin() {
        const QString login = NewLogin();
        const TRun made =
            RunTool(QStringLiteral(QUIRA_DB_TOOL), {QStringLiteral("add-login"), path_, login},
                    QStringLiteral("s3nha-do-login\n"));
        EXPECT_EQ(made.code, 0) << made.err.toStdString();
        EXPECT_FALSE((made.out + made.err).contains(QLatin1String("s3nha-do-login")));
        return login;
    }
    QString As(const QString& login) const { return path_ + QStringLiteral(" user=") + login; }

    QString Superuser(const QString& sql) {
        return PgCluster::Shared()->Psql(SuiteEngines::ServerDatabaseName(path_), sql);
    }

    // A session of the login through the C API, bound to `alias` as the module binds it.
    std::unique_ptr<TDatabase> Workstation(const QString& login, const QString& alias,
                                           QuiraConnection*& handle) {
        char error[512] = "";
        EXPECT_EQ(
            quira_connection_open(As(login).toUtf8().constData(), 0, &handle, error, sizeof error),
            QUIRA_OK)
            << error;
        if (!handle) return nullptr;
        auto db = std::make_unique<TDatabase>();
        db->SetDatabaseName(alias);
        db->SetDriverName(QStringLiteral("ORACLE"));
        db->SetHandle(QString::fromLatin1(handle->driver), handle->native);
        return db;
    }

    QString SetRole(const QString& alias, const QString& password) {
        try {
            auto q = Query(QStringLiteral("SET ROLE QUIRA_USER IDENTIFIED BY :senha"), alias);
            q->ParamByName(QStringLiteral("senha")).SetAsString(password);
            q->ExecSQL();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }

    QString ErrorOn(const QString& alias, const QString& sql) {
        try {
            auto q = Query(sql, alias);
            if (sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
                q->Open();
            else
                q->ExecSQL();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }

    struct THandles {
        std::vector<QuiraConnection*> list;
        ~THandles() {
            for (QuiraConnection* c : list)
                quira_connection_close(c);
        }
    } handles_;
};

TEST_F(WorkstationTest, ALoginThatIsNotTheOwnerWorksThroughEveryPath) {
    const QString login = AddLogin();
    // What the administrator's step made: a login in the role that does not inherit its
    // rights, its password kept by the server as a hash.
    EXPECT_EQ(Superuser(QStringLiteral("SELECT rolcanlogin, rolinherit, rolsuper, "
                                       "pg_has_role(oid, 'quira_user', 'MEMBER'), "
                                       "rolpassword LIKE 'SCRAM-SHA-256$%' "
                                       "FROM pg_authid WHERE rolname = '%1'")
                            .arg(login)),
              QStringLiteral("t|f|f|t|t"));

    // The C API and the data layer, as the host hands the session to the module.
    QuiraConnection* handle = nullptr;
    auto ws = Workstation(login, QStringLiteral("Ws"), handle);
    handles_.list.push_back(handle);
    ASSERT_TRUE(ws);
    char error[256] = "";
    EXPECT_EQ(quira_connection_set_company(handle, 1, error, sizeof error), QUIRA_OK) << error;
    const QString list = QStringLiteral("select codigo_historico, descricao from "
                                        "quira_fis.historico where codigo_historico = 101");
    // The books stay shut until the role is set with its password.
    EXPECT_NE(ErrorOn(QStringLiteral("Ws"), list), QStringLiteral("<no error>"));
    EXPECT_TRUE(SetRole(QStringLiteral("Ws"), QStringLiteral("errada"))
                    .startsWith(QLatin1String("ORA-01979")));
    ASSERT_EQ(SetRole(QStringLiteral("Ws"), kRolePassword), QStringLiteral("<no error>"));
    auto q = Query(list, QStringLiteral("Ws"));
    EXPECT_EQ(Rows(*q), QStringList{QStringLiteral("101|PAGAMENTO A FORNECEDORES")});

    // A save, as the record editor saves: one transaction.
    ws->StartTransaction();
    Query(QStringLiteral("insert into quira_fis.historico (id_historico, codigo_historico, "
                         "descricao, tipo, permite_partida_simples) values "
                         "(quira_fis.sq_historico.nextval, 9001, 'DA ESTACAO', 'A', 0)"),
          QStringLiteral("Ws"))
        ->ExecSQL();
    ws->Commit();
    EXPECT_EQ(Superuser(QStringLiteral("SELECT descricao FROM quira_fis.historico "
                                       "WHERE codigo_historico = 9001")),
              QStringLiteral("DA ESTACAO"));

    // The inconsistency path: the refused delete, its findings stored and listed.
    ws->StartTransaction();
    EXPECT_TRUE(ErrorOn(QStringLiteral("Ws"), QStringLiteral("delete quira_fis.historico where "
                                                             "codigo_historico = 101"))
                    .contains(QLatin1String("CTB_ONLINE")));
    ws->Rollback();
    Query(QStringLiteral("BEGIN QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; END;"),
          QStringLiteral("Ws"))
        ->ExecSQL();
    auto found = Query(QStringLiteral("select count(*) from "
                                      "quira_fis.inconsistencia_contabilizacao"),
                       QStringLiteral("Ws"));
    EXPECT_GT(Rows(*found).value(0).toInt(), 0);

    // quira-db, as the login.
    const TRun sql = RunTool(QStringLiteral(QUIRA_DB_TOOL),
                             {QStringLiteral("sql"), As(login), QStringLiteral("--tsv")},
                             QStringLiteral("SET ROLE QUIRA_USER IDENTIFIED BY \"%1\";\n"
                                            "select descricao from quira_fis.historico "
                                            "where codigo_historico = 9001;\n")
                                 .arg(kRolePassword));
    EXPECT_EQ(sql.code, 0) << sql.err.toStdString();
    EXPECT_TRUE(sql.out.contains(QLatin1String("DESCRICAO\nDA ESTACAO\n")))
        << sql.out.toStdString();

    // The host, with the role's password in the module's settings; a wrong one stops it.
    const TRun host = RunTool(QStringLiteral(QUIRA_HOST),
                              {QStringLiteral("--smoke"), QStringLiteral("--database"), As(login)},
                              {}, kRolePassword);
    EXPECT_EQ(host.code, 0) << host.err.toStdString();
    EXPECT_TRUE(host.out.contains(QLatin1String("conectado: sim"))) << host.out.toStdString();
    const TRun wrong = RunTool(QStringLiteral(QUIRA_HOST),
                               {QStringLiteral("--smoke"), QStringLiteral("--database"), As(login)},
                               {}, QStringLiteral("errada"));
    EXPECT_EQ(wrong.code, 2);
    EXPECT_TRUE(wrong.err.contains(QLatin1String("ORA-01979"))) << wrong.err.toStdString();
}

// Wrong passwords count per login (and client address): one workstation's slips, or a
// stranger's, lock no other workstation out, and names tried at random leave nothing.
TEST_F(WorkstationTest, WrongPasswordsCountPerLoginAndOnlyForMembers) {
    const QString ana = AddLogin();
    const QString bia = AddLogin();
    const QString stranger = NewLogin();
    Superuser(QStringLiteral("CREATE ROLE %1 LOGIN").arg(stranger));
    QuiraConnection *a = nullptr, *b = nullptr, *s = nullptr;
    auto wa = Workstation(ana, QStringLiteral("Ana"), a);
    auto wb = Workstation(bia, QStringLiteral("Bia"), b);
    auto ws = Workstation(stranger, QStringLiteral("Estranho"), s);
    handles_.list = {a, b, s};
    ASSERT_TRUE(wa && wb && ws);

    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(SetRole(QStringLiteral("Estranho"), QStringLiteral("x"))
                        .startsWith(QLatin1String("ORA-01979")));
        EXPECT_NE(ErrorOn(QStringLiteral("Ana"),
                          QStringLiteral("SET ROLE NINGUEM_%1 IDENTIFIED BY x").arg(i)),
                  QStringLiteral("<no error>"));
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SetRole(QStringLiteral("Ana"), QStringLiteral("x"))
                        .startsWith(QLatin1String("ORA-01979")));
    EXPECT_TRUE(SetRole(QStringLiteral("Ana"), kRolePassword)
                    .startsWith(QLatin1String("Tentativas demais")));
    // Bia, on the same machine, is not held back by Ana's slips nor the stranger's.
    EXPECT_EQ(SetRole(QStringLiteral("Bia"), kRolePassword), QStringLiteral("<no error>"));
    // The stranger never took the role, whatever the password.
    EXPECT_TRUE(
        SetRole(QStringLiteral("Estranho"), kRolePassword).startsWith(QLatin1String("ORA-01979")));
    // Only Ana's slips are kept.
    EXPECT_EQ(Superuser(QStringLiteral("SELECT string_agg(login || ' ' || failures, ',') "
                                       "FROM quira.role_attempt")),
              QStringLiteral("%1 3").arg(ana));
}

// Every failed check does the work of one hash, whichever way it fails: counted by the
// server's own statistics of the hash function's calls.
TEST_F(WorkstationTest, EveryFailedCheckCostsOneHash) {
    const QString login = AddLogin();
    const QString database = SuiteEngines::ServerDatabaseName(path_);
    PgCluster::Shared()->Psql(
        QStringLiteral("postgres"),
        QStringLiteral("ALTER DATABASE %1 SET track_functions = 'all'").arg(database));
    const auto calls = [&] {
        return Superuser(QStringLiteral("SELECT pg_stat_clear_snapshot(); SELECT "
                                        "coalesce(sum(calls), 0) FROM pg_stat_user_functions "
                                        "WHERE funcname = 'crypt'"))
            .toInt();
    };
    // One attempt in a session of its own: a session's counts reach the statistics when
    // it ends.
    const auto hashesOf = [&](const QString& password) {
        const int before = calls();
        {
            QuiraConnection* c = nullptr;
            auto db = Workstation(login, QStringLiteral("Uma"), c);
            SetRole(QStringLiteral("Uma"), password);
            db.reset();
            quira_connection_close(c);
        }
        int after = before;
        for (int i = 0; i < 100 && after == before; ++i) {
            QThread::msleep(50);
            after = calls();
        }
        return after - before;
    };
    EXPECT_EQ(hashesOf(QStringLiteral("errada")), 1);
    EXPECT_EQ(hashesOf(QString()), 1);
    EXPECT_EQ(hashesOf(kRolePassword), 1);
    char error[256] = "";
    ASSERT_EQ(quira_connection_set_role_password(host_, "QUIRA_USER", nullptr, error, sizeof error),
              QUIRA_OK);
    EXPECT_EQ(hashesOf(QStringLiteral("qualquer")), 1);
    EXPECT_EQ(hashesOf(QString()), 1);
}

// All of a long password counts (bcrypt alone reads 72 bytes), and a copy of the database
// keeps passwords out of the statement log as the original does.
TEST_F(WorkstationTest, TheWholePasswordCountsAndACopyKeepsItOutOfTheLog) {
    const QString login = AddLogin();
    const QString common(72, QLatin1Char('a'));
    char error[256] = "";
    ASSERT_EQ(quira_connection_set_role_password(
                  host_, "QUIRA_USER", (common + QStringLiteral("RIGHT")).toUtf8().constData(),
                  error, sizeof error),
              QUIRA_OK)
        << error;
    QuiraConnection* handle = nullptr;
    auto ws = Workstation(login, QStringLiteral("Ws"), handle);
    ASSERT_TRUE(ws);
    EXPECT_TRUE(SetRole(QStringLiteral("Ws"), common + QStringLiteral("WRONG"))
                    .startsWith(QLatin1String("ORA-01979")));
    EXPECT_EQ(SetRole(QStringLiteral("Ws"), common + QStringLiteral("RIGHT")),
              QStringLiteral("<no error>"));
    ws.reset();
    quira_connection_close(handle);

    // The copy: made while nobody is connected to the original, every statement logged.
    database_.reset();
    quira_connection_close(host_);
    host_ = nullptr;
    PgCluster* cluster = PgCluster::Shared();
    const QString copy = cluster->CreateDatabase(SuiteEngines::ServerDatabaseName(path_));
    const QString copyName = SuiteEngines::ServerDatabaseName(copy);
    cluster->Psql(QStringLiteral("postgres"),
                  QStringLiteral("ALTER DATABASE %1 SET log_statement = 'all'").arg(copyName));
    // A new password, set as a host sets one: a bound value.
    const QString secret = QStringLiteral("n4o-no-log-") + copyName;
    QuiraConnection* owner = nullptr;
    ASSERT_EQ(quira_connection_open(copy.toUtf8().constData(), 0, &owner, error, sizeof error),
              QUIRA_OK)
        << error;
    EXPECT_EQ(quira_connection_set_role_password(owner, "QUIRA_USER", secret.toUtf8().constData(),
                                                 error, sizeof error),
              QUIRA_OK)
        << error;
    quira_connection_close(owner);
    path_ = copy;
    auto onCopy = Workstation(login, QStringLiteral("Copia"), handle);
    handles_.list.push_back(handle);
    ASSERT_TRUE(onCopy);
    EXPECT_EQ(SetRole(QStringLiteral("Copia"), secret + QStringLiteral("!")).left(9),
              QStringLiteral("ORA-01979"));
    EXPECT_EQ(SetRole(QStringLiteral("Copia"), secret), QStringLiteral("<no error>"));
    const QString log = cluster->Log();
    EXPECT_TRUE(log.contains(QLatin1String("quira.set_role"))); // the statements were logged
    EXPECT_FALSE(log.contains(secret));
}

// A server that does not answer (here a socket that takes the connection and never says a
// word) is given up after a while, and the message says so.
TEST_F(WorkstationTest, AServerThatDoesNotAnswerIsGivenUp) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const QString target =
        QStringLiteral("host=127.0.0.1 port=%1 dbname=quira user=ana").arg(ntohs(address.sin_port));
    // The string's own limit, then the one the programs set when the string has none.
    for (const QString& t : {target + QStringLiteral(" connect_timeout=2"), target}) {
        QuiraConnection* c = nullptr;
        char error[512] = "";
        EXPECT_EQ(quira_connection_open(t.toUtf8().constData(), 0, &c, error, sizeof error),
                  QUIRA_ERROR);
        EXPECT_TRUE(QString::fromUtf8(error).contains(QStringLiteral("não respondeu"))) << error;
    }
    close(listener);
}

// A connection string is known whatever its letter case and blanks around it, and no error
// repeats a password from a string libpq cannot read; the host makes a new file only for
// its own demo database.
TEST_F(WorkstationTest, ConnectionStringsAreRecognisedAndTheirPasswordsNeverShown) {
    PgCluster* cluster = PgCluster::Shared();
    const QString uri = QStringLiteral("  POSTGRESQL:///%1?host=%2&port=%3&user=postgres \n")
                            .arg(SuiteEngines::ServerDatabaseName(path_), cluster->SocketDir())
                            .arg(cluster->Port());
    QuiraConnection* c = nullptr;
    char error[512] = "";
    EXPECT_EQ(quira_connection_open(uri.toUtf8().constData(), 0, &c, error, sizeof error), QUIRA_OK)
        << error;
    quira_connection_close(c);

    const QString secret = QStringLiteral("s3cr3t");
    const QString unreadable = QStringLiteral("postgres://u:%1@[::1/db").arg(secret);
    EXPECT_EQ(quira_connection_open(unreadable.toUtf8().constData(), 0, &c, error, sizeof error),
              QUIRA_ERROR);
    EXPECT_FALSE(QString::fromUtf8(error).contains(secret)) << error;
    EXPECT_FALSE(QString::fromUtf8(error).isEmpty());
    const TRun sql = RunTool(QStringLiteral(QUIRA_DB_TOOL), {QStringLiteral("sql"), unreadable},
                             QStringLiteral("select 1 from dual;\n"));
    EXPECT_NE(sql.code, 0);
    EXPECT_FALSE((sql.out + sql.err).contains(secret)) << sql.err.toStdString();
    const TRun host = RunTool(QStringLiteral(QUIRA_HOST),
                              {QStringLiteral("--smoke"), QStringLiteral("--database"),
                               QStringLiteral(" Postgres://u:%1@[::1/db").arg(secret)});
    EXPECT_EQ(host.code, 2);
    EXPECT_FALSE((host.out + host.err).contains(secret)) << host.err.toStdString();

    // A file name given to the host must name a database that exists.
    const QString missing = folder_.Path(QStringLiteral("nao-existe.db"));
    const TRun file = RunTool(QStringLiteral(QUIRA_HOST),
                              {QStringLiteral("--smoke"), QStringLiteral("--database"), missing});
    EXPECT_EQ(file.code, 2);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// A session the server ends (as a restart ends them all) says so in the user's words, on
// the statement that met it and on every one after.
TEST_F(WorkstationTest, ALostConnectionIsSaidInTheUsersWords) {
    const QString login = AddLogin();
    QuiraConnection* handle = nullptr;
    auto ws = Workstation(login, QStringLiteral("Ws"), handle);
    handles_.list.push_back(handle);
    ASSERT_TRUE(ws);
    ASSERT_EQ(SetRole(QStringLiteral("Ws"), kRolePassword), QStringLiteral("<no error>"));
    Superuser(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                             "WHERE usename = '%1'")
                  .arg(login));
    for (const char* sql : {"update quira_fis.historico set descricao = descricao "
                            "where codigo_historico = 101",
                            "select count(*) from quira_fis.empresa"})
        EXPECT_TRUE(ErrorOn(QStringLiteral("Ws"), QString::fromUtf8(sql))
                        .startsWith(QStringLiteral("A conexão com o servidor foi perdida")))
            << sql << ": " << ErrorOn(QStringLiteral("Ws"), QString::fromUtf8(sql)).toStdString();
}

// The data layer's own connection (made from its parameters, as the module makes one when no
// host hands it a connection) connects again on the statement after the loss, and its
// after-connect step sets the session up anew: the role, without which the login reads no
// books.
TEST_F(WorkstationTest, AConnectionOfItsOwnConnectsAgainAfterTheLoss) {
    QuiraEngine::Register();
    const QString login = AddLogin();
    TDatabase own;
    own.SetDatabaseName(QStringLiteral("Own"));
    own.SetDriverName(QStringLiteral("ORACLE"));
    own.Params().SetText(QStringLiteral("ENGINE=QUIRA\nPATH=%1\n").arg(As(login)));
    int started = 0;
    own.AfterConnect = [&](TDatabase*) {
        ++started;
        ASSERT_EQ(SetRole(QStringLiteral("Own"), kRolePassword), QStringLiteral("<no error>"));
    };
    const QString read = QStringLiteral("select descricao from quira_fis.historico where "
                                        "codigo_historico = 101");
    ASSERT_EQ(ErrorOn(QStringLiteral("Own"), read), QStringLiteral("<no error>"));
    Superuser(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                             "WHERE usename = '%1'")
                  .arg(login));
    EXPECT_TRUE(ErrorOn(QStringLiteral("Own"), read)
                    .startsWith(QStringLiteral("A conexão com o servidor foi perdida")));
    EXPECT_TRUE(own.Lost());
    EXPECT_EQ(ErrorOn(QStringLiteral("Own"), read), QStringLiteral("<no error>"));
    EXPECT_EQ(started, 2);
    EXPECT_FALSE(own.Lost());
}

// A connection lost while the server commits may have committed or not: the save says that
// nobody can tell, and nothing of it is run again; the next statement works on a new session.
TEST_F(WorkstationTest, ALossDuringTheCommitIsReportedNotReplayed) {
    const QString login = AddLogin();
    // The session ends as its commit runs: a deferred trigger, run at commit, ends it.
    Superuser(QStringLiteral(
        "CREATE FUNCTION public.fim_da_sessao() RETURNS trigger LANGUAGE plpgsql "
        "SECURITY DEFINER AS $$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); "
        "PERFORM pg_sleep(5); RETURN NULL; END $$; "
        "CREATE CONSTRAINT TRIGGER fim_da_sessao AFTER INSERT ON quira_fis.historico "
        "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW WHEN (NEW.descricao = 'NO COMMIT') "
        "EXECUTE FUNCTION public.fim_da_sessao()"));
    QuiraConnection* handle = nullptr;
    auto ws = Workstation(login, QStringLiteral("Ws"), handle);
    handles_.list.push_back(handle);
    ASSERT_TRUE(ws);
    int reconnected = 0;
    ws->ReconnectHandle = [&](TDatabase*) -> void* {
        ++reconnected;
        char error[512] = "";
        EXPECT_EQ(quira_connection_reconnect(handle, error, sizeof error), QUIRA_OK) << error;
        return handle->native;
    };
    ws->AfterReconnect = [&](TDatabase*) {
        ASSERT_EQ(SetRole(QStringLiteral("Ws"), kRolePassword), QStringLiteral("<no error>"));
    };
    ASSERT_EQ(SetRole(QStringLiteral("Ws"), kRolePassword), QStringLiteral("<no error>"));
    const QString insert = QStringLiteral(
        "insert into quira_fis.historico (id_historico, codigo_historico, descricao, tipo, "
        "permite_partida_simples) values (quira_fis.sq_historico.nextval, %1, '%2', 'A', 0)");
    ws->StartTransaction();
    Query(insert.arg(9101).arg(QStringLiteral("NO COMMIT")), QStringLiteral("Ws"))->ExecSQL();
    QString commit;
    try {
        ws->Commit();
    } catch (const EDatabaseError& e) {
        commit = e.Message();
    }
    EXPECT_TRUE(commit.startsWith(QStringLiteral("A conexão com o servidor foi perdida durante a "
                                                 "confirmação")))
        << commit.toStdString();
    EXPECT_EQ(reconnected, 0); // nothing done again behind the user's back
    EXPECT_EQ(Superuser(QStringLiteral("SELECT count(*) FROM quira_fis.historico "
                                       "WHERE codigo_historico = 9101")),
              QStringLiteral("0"));
    // The next save connects first, with the role again.
    ws->StartTransaction();
    Query(insert.arg(9102).arg(QStringLiteral("DEPOIS")), QStringLiteral("Ws"))->ExecSQL();
    ws->Commit();
    EXPECT_EQ(reconnected, 1);
    EXPECT_EQ(Superuser(QStringLiteral("SELECT count(*) FROM quira_fis.historico "
                                       "WHERE codigo_historico IN (9101, 9102)")),
              QStringLiteral("1"));
}
