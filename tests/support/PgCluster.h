#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

// A throwaway PostgreSQL cluster for tests: made in a temporary folder, with its own socket
// directory, listening on that socket only, and removed at the end of the test program.
// One cluster serves a whole test program (started on first use, so programs that never ask
// for it pay nothing); each test makes a fresh database in it. Under ctest one cluster serves
// the whole run: a set-up step (pg_test_cluster start) starts it with a demo suite database
// to copy and leaves a note of where it is (kSharedNote); test programs find the note and
// use that cluster, dropping the databases they made when they end.
//
//     PG_CLUSTER_OR_SKIP(cluster);
//     const QString conninfo = cluster->CreateDatabase();
//
// As root, the server runs as the unprivileged user `postgres` (the server refuses root).
// The cluster trusts local connections: only its owner (and root) can reach the socket
// directory. Its superuser is named `postgres`.
//
// A test program that crashes or is killed cannot run its tear-down, so a small watchdog
// process stops the server and removes the folder once the test program is gone.
class PgCluster {
public:
    // The process-wide cluster, started on the first call; null when the server's programs
    // are not installed (MissingReason() says what is missing). Throws when they are there
    // but the cluster does not start (with the server's log).
    static PgCluster* Shared() {
        std::call_once(State().once, [] {
            const QString bin = FindPrograms();
            if (bin.isEmpty()) return;
            State().cluster = Attach(QString::fromUtf8(kSharedNote));
            if (!State().cluster) State().cluster.reset(new PgCluster(bin));
        });
        return State().cluster.get();
    }

    // Where the run's shared cluster is noted (a file in the build tree).
    // (none outside the test programs: a benchmark starts its own).
#ifdef QUIRA_TEST_PG_CLUSTER_NOTE
    static constexpr const char* kSharedNote = QUIRA_TEST_PG_CLUSTER_NOTE;
#else
    static constexpr const char* kSharedNote = "";
#endif

    // The set-up step of a run: starts a cluster that outlives this program, watched by
    // `watched` (it goes when that process has gone), and returns it; Note() then writes
    // where it is.
    static std::unique_ptr<PgCluster> StartForRun(pid_t watched) {
        const QString bin = FindPrograms();
        if (bin.isEmpty()) throw std::runtime_error(MissingReason().toStdString());
        return std::unique_ptr<PgCluster>(new PgCluster(bin, watched));
    }
    void Note(const QString& file, const QString& demoTemplate) const {
        QFile note(file + QStringLiteral(".part"));
        if (!note.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the cluster's note");
        note.write(QStringList{bin_, socketDir_, QString::number(port_), demoTemplate}
                       .join(QLatin1Char('\n'))
                       .toUtf8());
        note.close();
        QFile::remove(file);
        if (!note.rename(file)) throw std::runtime_error("cannot write the cluster's note");
    }
    // The clean-up step of a run: stops the noted cluster and removes it and the note.
    static void StopForRun(const QString& file) {
        std::unique_ptr<PgCluster> cluster = Attach(file);
        QFile::remove(file);
        if (!cluster) return;
        cluster->attached_ = false; // stopped and removed as if it were ours
        cluster->started_ = true;
        cluster->removeFolder_ = true;
    }

    // A cluster of this program's alone, stopped and removed with the object: for a test
    // that restarts the server, which the tests sharing the run's cluster must never see.
    // Null when the server's programs are not installed.
    static std::unique_ptr<PgCluster> StartPrivate() {
        if (FindPrograms().isEmpty()) return nullptr;
        return StartForRun(getpid());
    }

    // Restarts the server as an administrator does (pg_ctl restart, fast mode: every session
    // is ended), waiting until it takes connections again. Refused for the run's shared
    // cluster.
    void Restart() {
        if (attached_) throw std::runtime_error("the run's shared cluster is never restarted");
        QString output;
        if (!Run(ServerCommand(
                     QStringList{bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), DataDir(),
                                 QStringLiteral("-s"), QStringLiteral("-w"), QStringLiteral("-t"),
                                 QStringLiteral("60"), QStringLiteral("-m"), QStringLiteral("fast"),
                                 QStringLiteral("-l"), socketDir_ + QStringLiteral("/server.log"),
                                 QStringLiteral("restart")}),
                 &output))
            throw std::runtime_error(QStringLiteral("the cluster did not restart: %1\n%2")
                                         .arg(output, Log())
                                         .toStdString());
    }

    // A suite database with the demo rows that the run's set-up made, to copy; empty when
    // this program has a cluster of its own.
    QString DemoTemplate() const { return demoTemplate_; }

    // Why Shared() gives null.
    static QString MissingReason() {
        return QStringLiteral(
            "PostgreSQL server programs not found (pg_config --bindir or "
            "/usr/lib/postgresql/15/bin: initdb, pg_ctl, psql); install postgresql-15 "
            "(scripts/setup does)");
    }

    // Stops the shared cluster, if it was started (the test environment's tear-down).
    static void StopShared() { State().cluster.reset(); }

    ~PgCluster() {
        if (attached_) {
            // The run's cluster stays; what this program made in it goes.
            QString drop;
            for (const QString& name : made_)
                drop += QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE);\n").arg(name);
            if (!drop.isEmpty()) {
                try {
                    Psql(QStringLiteral("postgres"), drop);
                } catch (const std::exception&) {
                }
            }
            return;
        }
        if (started_) {
            Run(ServerCommand(QStringList{bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"),
                                          DataDir(), QStringLiteral("-s"), QStringLiteral("-w"),
                                          QStringLiteral("-m"), QStringLiteral("immediate"),
                                          QStringLiteral("stop")}),
                nullptr);
        }
        // The folder goes with temp_; the watchdog then finds nothing left to do.
        if (removeFolder_) QDir(socketDir_).removeRecursively();
    }

    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    QString SocketDir() const { return socketDir_; }
    int Port() const { return port_; }
    QString Programs() const { return bin_; }
    static QString SuperUser() { return QStringLiteral("postgres"); }

    // A libpq connection string (key=value) to a database of the cluster as its superuser.
    QString ConnectionString(const QString& database = QStringLiteral("postgres")) const {
        return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
            .arg(SocketDir())
            .arg(port_)
            .arg(SuperUser(), database);
    }

    // A new, empty database (a copy of `templateDb`, by default the server's template1);
    // gives its connection string. Names are unique within the cluster. A database built
    // once per program (the suite's objects, say) makes each test's copy quick; the server
    // copies a template only while no session is connected to it.
    QString CreateDatabase(const QString& templateDb = {}) {
        const QString name = NewDatabaseName();
        QString sql = QStringLiteral("CREATE DATABASE %1").arg(name);
        if (!templateDb.isEmpty()) sql += QStringLiteral(" TEMPLATE %1").arg(templateDb);
        Psql(QStringLiteral("postgres"), sql);
        return ConnectionString(name);
    }

    // A name for a database that nothing uses yet (for a test that builds a template).
    QString NewDatabaseName() {
        static std::atomic<int> counter{0};
        const QString name = QStringLiteral("test_%1_%2").arg(getpid()).arg(++counter);
        std::lock_guard<std::mutex> lock(madeMutex_);
        made_ << name;
        return name;
    }

    // Runs SQL through psql as the superuser, stopping at the first error; gives psql's
    // unaligned, tuples-only output. Throws with psql's message on failure.
    QString Psql(const QString& database, const QString& sql) const {
        QProcess psql;
        psql.setProgram(bin_ + QStringLiteral("/psql"));
        psql.setArguments({QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                           QStringLiteral("-t"), QStringLiteral("-v"),
                           QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                           ConnectionString(database), QStringLiteral("-f"), QStringLiteral("-")});
        psql.setProcessEnvironment(CleanEnvironment());
        psql.start();
        psql.write(sql.toUtf8());
        psql.closeWriteChannel();
        psql.waitForFinished(-1);
        if (psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0) {
            throw std::runtime_error(QStringLiteral("psql failed: %1\n%2")
                                         .arg(QString::fromUtf8(psql.readAllStandardError()), sql)
                                         .toStdString());
        }
        return QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
    }

    // Everything a database holds, as pg_dump writes it (schema and rows).
    QByteArray Dump(const QString& database) const {
        QProcess dump;
        dump.setProcessEnvironment(CleanEnvironment());
        dump.start(bin_ + QStringLiteral("/pg_dump"), {ConnectionString(database)});
        dump.waitForFinished(-1);
        if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0)
            throw std::runtime_error(QStringLiteral("pg_dump failed: %1")
                                         .arg(QString::fromUtf8(dump.readAllStandardError()))
                                         .toStdString());
        return dump.readAllStandardOutput();
    }

    // The server's log so far (for a failing test's message).
    QString Log() const {
        QFile file(socketDir_ + QStringLiteral("/server.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The folder holding the server's programs, empty when they are not installed.
    static QString FindPrograms() {
        QStringList candidates;
        QProcess config;
        config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
        if (config.waitForFinished(10000) && config.exitCode() == 0)
            candidates << QString::fromUtf8(config.readAllStandardOutput()).trimmed();
        candidates << QStringLiteral("/usr/lib/postgresql/15/bin");
        for (const QString& dir : candidates) {
            bool all = true;
            for (const char* tool : {"initdb", "pg_ctl", "psql", "postgres"})
                all = all && QFileInfo(dir + QLatin1Char('/') + QLatin1String(tool)).isExecutable();
            if (all) return dir;
        }
        return {};
    }

private:
    struct Shared_ {
        std::once_flag once;
        std::unique_ptr<PgCluster> cluster;
    };
    static Shared_& State() {
        static Shared_ state;
        return state;
    }

    // The run's cluster, from its note; null when there is none or it does not answer.
    static std::unique_ptr<PgCluster> Attach(const QString& file) {
        if (file.isEmpty()) return nullptr;
        QFile note(file);
        if (!note.open(QIODevice::ReadOnly)) return nullptr;
        const QStringList lines = QString::fromUtf8(note.readAll()).split(QLatin1Char('\n'));
        if (lines.size() < 4) return nullptr;
        std::unique_ptr<PgCluster> cluster(new PgCluster(lines[0], lines[1], lines[2].toInt()));
        cluster->demoTemplate_ = lines[3];
        QString output;
        if (!Run({cluster->bin_ + QStringLiteral("/pg_isready"), QStringLiteral("-q"),
                  QStringLiteral("-h"), cluster->socketDir_, QStringLiteral("-p"), lines[2]},
                 &output))
            return nullptr;
        return cluster;
    }

    PgCluster(const QString& bin, const QString& dir, int port)
        : bin_(bin), socketDir_(dir), attached_(true), port_(port) {
        asRoot_ = geteuid() == 0;
    }

    explicit PgCluster(const QString& bin, pid_t watched = getpid())
        : bin_(bin),
          temp_(std::make_unique<QTemporaryDir>(TempRoot() + QStringLiteral("/quira-pg-XXXXXX"))) {
        if (!temp_->isValid()) throw std::runtime_error("cannot make the cluster's folder");
        socketDir_ = temp_->path();
        // A run's cluster outlives the program that starts it.
        if (watched != getpid()) temp_->setAutoRemove(false);
        asRoot_ = geteuid() == 0;
        if (asRoot_) {
            if (!getpwnam("postgres"))
                throw std::runtime_error(
                    "running as root needs the unprivileged user `postgres` for the server "
                    "(the postgresql package creates it)");
            Must(QStringList{QStringLiteral("chown"), QStringLiteral("postgres:"), socketDir_});
        }
        port_ = FreePort();
        StartWatchdog(watched);
        // initdb takes a couple of seconds: a finished one is kept beside the clusters and
        // copied, which takes a fraction of that.
        Must(QStringList{QStringLiteral("cp"), QStringLiteral("-a"), InitializedTemplate(),
                         DataDir()});
        const QString options =
            QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' -p %2 "
                           "-c fsync=off -c synchronous_commit=off -c full_page_writes=off "
                           "-c max_connections=60 -c shared_buffers=32MB")
                .arg(socketDir_)
                .arg(port_);
        QString output;
        if (!Run(ServerCommand(QStringList{bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"),
                                           DataDir(), QStringLiteral("-s"), QStringLiteral("-w"),
                                           QStringLiteral("-t"), QStringLiteral("60"),
                                           QStringLiteral("-l"),
                                           socketDir_ + QStringLiteral("/server.log"),
                                           QStringLiteral("-o"), options, QStringLiteral("start")}),
                 &output)) {
            throw std::runtime_error(QStringLiteral("the test cluster did not start: %1\n%2")
                                         .arg(output, Log())
                                         .toStdString());
        }
        // A run's cluster is stopped by the run's clean-up step (or the watchdog).
        started_ = watched == getpid();
    }

    QString DataDir() const { return socketDir_ + QStringLiteral("/data"); }

    // As root the server's user must reach the folder: a private TMPDIR would not do.
    static QString TempRoot() {
        const QString temp = QDir::tempPath();
        if (geteuid() != 0 || temp == QLatin1String("/tmp")) return temp;
        return QStringLiteral("/tmp");
    }

    // A data folder made by initdb once per machine, user and server version; made in a
    // folder of its own and renamed into place, so that programs starting at once agree.
    QString InitializedTemplate() const {
        QString version;
        {
            QProcess p;
            p.start(bin_ + QStringLiteral("/postgres"), {QStringLiteral("--version")});
            p.waitForFinished(10000);
            version = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        }
        const QString key = QString::number(qHash(version + bin_), 16);
        const QString final =
            TempRoot() + QStringLiteral("/quira-pg-initdb-%1-%2").arg(geteuid()).arg(key);
        if (QFileInfo::exists(final + QStringLiteral("/PG_VERSION"))) return final;
        const QString scratch = socketDir_ + QStringLiteral("/initdb");
        QString output;
        if (!Run(ServerCommand(QStringList{bin_ + QStringLiteral("/initdb"), QStringLiteral("-D"),
                                           scratch, QStringLiteral("-U"), SuperUser(),
                                           QStringLiteral("-A"), QStringLiteral("trust"),
                                           QStringLiteral("-E"), QStringLiteral("UTF8"),
                                           QStringLiteral("--locale=C.UTF-8"),
                                           QStringLiteral("--no-sync"), QStringLiteral("-N")}),
                 &output))
            throw std::runtime_error(QStringLiteral("initdb failed: %1").arg(output).toStdString());
        // A rename onto a folder that another program put there first fails; then use theirs.
        if (::rename(QFile::encodeName(scratch).constData(),
                     QFile::encodeName(final).constData()) != 0)
            QDir(scratch).removeRecursively();
        return final;
    }

    // Runs a command as the server's user (postgres when we are root).
    QStringList ServerCommand(const QStringList& command) const {
        if (!asRoot_) return command;
        return QStringList{QStringLiteral("runuser"), QStringLiteral("-u"),
                           QStringLiteral("postgres"), QStringLiteral("--")} +
               command;
    }

    static QProcessEnvironment CleanEnvironment() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The caller's own server settings must not redirect the cluster's tools.
        for (const QString& name : env.keys())
            if (name.startsWith(QStringLiteral("PG"))) env.remove(name);
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return env;
    }

    static bool Run(const QStringList& command, QString* output) {
        QProcess p;
        p.setProcessEnvironment(CleanEnvironment());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(command.first(), command.mid(1));
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
                        p.exitCode() == 0;
        if (output) *output = QString::fromUtf8(p.readAll()).trimmed();
        return ok;
    }

    static void Must(const QStringList& command) {
        QString output;
        if (!Run(command, &output))
            throw std::runtime_error(QStringLiteral("%1 failed: %2")
                                         .arg(command.join(QLatin1Char(' ')), output)
                                         .toStdString());
    }

    // A port that no one on this machine listens on (the socket file is named after it).
    static int FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return 55432;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        int port = 55432;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        ::close(fd);
        return port;
    }

    // Stops the server and removes the folder once the watched process (this one, or the
    // run's) has ended, however it ends.
    void StartWatchdog(pid_t watched) const {
        auto quote = [](const QString& s) {
            QString q = s;
            q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
            return QLatin1Char('\'') + q + QLatin1Char('\'');
        };
        QStringList stop = ServerCommand(QStringList{
            bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), DataDir(), QStringLiteral("-s"),
            QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
        for (QString& part : stop)
            part = quote(part);
        const QString script =
            // Holding none of the caller's output: a runner waits for its output to close.
            QStringLiteral("exec </dev/null >/dev/null 2>&1; "
                           "while kill -0 %1 2>/dev/null; do sleep 1; done; "
                           "if [ -f %2/postmaster.pid ]; then %3 >/dev/null 2>&1; fi; rm -rf %4")
                .arg(watched)
                .arg(quote(DataDir()), stop.join(QLatin1Char(' ')), quote(socketDir_));
        QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    }

    QString bin_;
    std::unique_ptr<QTemporaryDir> temp_; // a cluster of this program's: its folder
    QString socketDir_;                   // the cluster's folder, also its socket directory
    bool removeFolder_ = false;
    QString demoTemplate_;
    bool asRoot_ = false;
    bool started_ = false;
    bool attached_ = false; // the run's cluster, not this program's
    int port_ = 0;
    std::mutex madeMutex_;
    QStringList made_; // databases this program made
};

// Stops the shared cluster at the end of the test program, failed tests or not.
class PgClusterEnvironment : public ::testing::Environment {
public:
    void TearDown() override { PgCluster::StopShared(); }
};

namespace PgClusterDetail {
inline const bool registered =
    (::testing::AddGlobalTestEnvironment(new PgClusterEnvironment), true);
} // namespace PgClusterDetail

// Declares `var` as the shared cluster, or skips the test with the reason when the server is
// not installed.
#define PG_CLUSTER_OR_SKIP(var)                                                                    \
    PgCluster* var = PgCluster::Shared();                                                          \
    if (!var) GTEST_SKIP() << PgCluster::MissingReason().toStdString()
