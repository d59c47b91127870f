// The suite's tools pointed at a PostgreSQL server, as an administrator and a workstation
// use them: objects created with quira-db, the host opening the register's session there,
// and the server password kept off command lines and out of what they print.
#include "../support/PgCluster.h"
#include "../support/QStringPrinter.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// Outcome of one finished child process. The code stays -1 for a crash, so it can never pass for
// the 0 or 2 the tests expect.
struct TRun {
    int code = -1;
    QString out;
    QString err;
};

// Runs one tool from start to end: the whole input is sent at once, and both output streams are
// read only after the wait.
TRun Run(const QString& program, const QStringList& args, const QString& input = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child inherits the caller's environment, so these two are dropped: a value set in a
    // developer's shell would otherwise reach the tool and could change the result.
    env.remove(QStringLiteral("QUIRA_ROLE_PASSWORD"));
    env.remove(QStringLiteral("QUIRA_DATABASE"));
    // Qt's offscreen platform lets a program with windows run on a machine that has no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.write(input.toUtf8());
    // Closing standard input after the pending bytes gives the tool an end of file, so one that
    // reads until the end does not wait for more.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TRun QuiraDb(const QStringList& args, const QString& input = {}) {
    return Run(QStringLiteral(QUIRA_DB_TOOL), args, input);
}

TRun Host(const QStringList& args) {
    return Run(QStringLiteral(QUIRA_HOST), args);
}

} // namespace

class ServerToolsTest : public ::testing::Test {
protected:
    // Without a cluster GTEST_SKIP returns at once, so CreateDatabase is never called through a
    // null pointer and the test body does not run. Otherwise each test works in a database of its
    // own.
    void SetUp() override {
        cluster_ = PgCluster::Shared();
        if (!cluster_) GTEST_SKIP() << PgCluster::MissingReason().toStdString();
        conninfo_ = cluster_->CreateDatabase();
    }
    PgCluster* cluster_ = nullptr;
    QString conninfo_;
};

TEST_F(ServerToolsTest, ObjectsMadeTwiceThenTheHostRunsTheModuleOnTheServer) {
    // The second pass meets the objects the first one left and must also exit with 0.
    for (int pass = 0; pass < 2; ++pass) {
        const TRun created =
            QuiraDb({QStringLiteral("create"), conninfo_, QStringLiteral("--demo")});
        ASSERT_EQ(created.code, 0) << created.err.toStdString();
    }
    // Made twice, filled once.
    const TRun count = QuiraDb({QStringLiteral("sql"), conninfo_, QStringLiteral("--tsv")},
                               QStringLiteral("select count(*) from quira_fis.historico;\n"));
    ASSERT_EQ(count.code, 0) << count.err.toStdString();
    // The count is on the second line of the output. If that line is missing, value(1) gives an
    // empty string, which toInt turns into 0, and the check below fails without an index out of
    // range.
    const QString demoRows = count.out.split(QLatin1Char('\n')).value(1);
    EXPECT_GT(demoRows.toInt(), 0);

    const TRun smoke = Host({QStringLiteral("--smoke"), QStringLiteral("--database"), conninfo_,
                             QStringLiteral("--language"), QStringLiteral("3")});
    EXPECT_EQ(smoke.code, 0) << smoke.err.toStdString();
    EXPECT_TRUE(smoke.out.contains(QStringLiteral("conectado: sim"))) << smoke.out.toStdString();
    EXPECT_TRUE(smoke.out.contains(QStringLiteral("idioma ativo: 3"))) << smoke.out.toStdString();

    // Objects of an earlier version are refused until quira-db brings them up to date.
    const QString database = conninfo_.section(QStringLiteral("dbname="), 1);
    // Takes all that follows "dbname=", so the name has to be the last item of the connection
    // string: "host=h dbname=a" gives "a".
    cluster_->Psql(database, QStringLiteral("UPDATE quira.schema_version SET version = 1"));
    const TRun older = Host({QStringLiteral("--smoke"), QStringLiteral("--database"), conninfo_});
    EXPECT_EQ(older.code, 2);
    EXPECT_TRUE(older.err.contains(QStringLiteral("quira-db create"))) << older.err.toStdString();
    // Run without --demo this time: bringing the objects up to date does not depend on the
    // demonstration rows. The host must then start again on the same database.
    ASSERT_EQ(QuiraDb({QStringLiteral("create"), conninfo_}).code, 0);
    EXPECT_EQ(Host({QStringLiteral("--smoke"), QStringLiteral("--database"), conninfo_}).code, 0);

    // A workstation never makes or fills a server's objects: a database without them is
    // refused, and stays empty.
    const QString bare = cluster_->CreateDatabase();
    const TRun refused = Host({QStringLiteral("--smoke"), QStringLiteral("--database"), bare});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("quira-db create")))
        << refused.err.toStdString();
    // Counts the schemas whose name begins with quira. Zero shows that the refused host created
    // none before it gave up.
    EXPECT_EQ(cluster_->Psql(
                  bare.section(QStringLiteral("dbname="), 1),
                  QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname LIKE 'quira%'")),
              QStringLiteral("0"));
}

TEST_F(ServerToolsTest, APasswordOnTheCommandLineIsRefusedAndNeverPrinted) {
    const QString secret = QStringLiteral("s3gr3d0-n4o-d1v1da");
    // The two ways libpq accepts a password inside a connection string: as a password= keyword,
    // and between user and host in a URI.
    const QStringList withPassword = {
        conninfo_ + QStringLiteral(" password=") + secret,
        QStringLiteral("postgresql://postgres:%1@localhost/quira").arg(secret),
    };
    for (const QString& target : withPassword) {
        SCOPED_TRACE(target.toStdString());
        const TRun host = Host({QStringLiteral("--smoke"), QStringLiteral("--database"), target});
        const TRun sql =
            QuiraDb({QStringLiteral("sql"), target}, QStringLiteral("select 1 from dual;\n"));
        const TRun create = QuiraDb({QStringLiteral("create"), target});
        // All three runs must answer alike: exit code 2 and a message naming PGPASSWORD, the
        // variable libpq reads instead.
        for (const TRun& r : {host, sql, create}) {
            EXPECT_EQ(r.code, 2);
            EXPECT_TRUE(r.err.contains(QStringLiteral("PGPASSWORD"))) << r.err.toStdString();
            // Both streams are joined, so the secret is caught whether it appears in normal output
            // or in an error that quotes the target.
            EXPECT_FALSE((r.out + r.err).contains(secret));
        }
    }
}
