// The set-up and clean-up steps of a test run: one PostgreSQL cluster for every test program
// of the run, with a demo suite database that each test copies.
//
//     pg_test_cluster start NOTE   starts it (watched by the calling process) and notes it
//     pg_test_cluster stop NOTE    stops and removes it
//
// Without the server's programs `start` says so and succeeds: each test program then finds
// no cluster, and its server tests skip as they do on their own.
#include "../PgCluster.h"
#include "quira_connection.h"
#include "server/QuiraEngine.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 ||
        (args[1] != QLatin1String("start") && args[1] != QLatin1String("stop"))) {
        std::fprintf(stderr, "usage: pg_test_cluster start|stop NOTE\n");
        return 2;
    }
    const QString note = args[2];
    try {
        // A run that ended without its clean-up left its cluster: it goes first.
        PgCluster::StopForRun(note);
        if (args[1] == QLatin1String("stop")) return 0;
        if (PgCluster::FindPrograms().isEmpty()) {
            std::printf("%s\n", qPrintable(PgCluster::MissingReason()));
            return 0;
        }
        std::unique_ptr<PgCluster> cluster = PgCluster::StartForRun(getppid());
        const QString demo = QStringLiteral("quira_demo");
        cluster->Psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(demo));
        QuiraEngine::Register();
        QuiraConnection* c = nullptr;
        char error[512] = "";
        if (quira_connection_open(cluster->ConnectionString(demo).toUtf8().constData(),
                                  QUIRA_OPEN_CREATE | QUIRA_OPEN_DEMO, &c, error,
                                  sizeof error) != QUIRA_OK)
            throw std::runtime_error(std::string("demo database: ") + error);
        quira_connection_close(c);
        cluster->Note(note, demo);
        std::printf("cluster at %s, port %d\n", qPrintable(cluster->SocketDir()), cluster->Port());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
