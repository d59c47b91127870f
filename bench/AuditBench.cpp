// The register's change history: what the trail costs a save, and how fast its chain is
// verified. On the embedded engine and, when PostgreSQL's programs are there, on a
// throwaway cluster.
//
//   build/bench/bench_audit [saves] [records]   (default 2,000 saves, 1,000,000 records)
//
// The save as the user clicks it, with and without the trail, is bench_register's. Here the
// stricter line: a bare UPDATE of an entry in its own transaction, through the data layer's
// driver and the Oracle dialect, with nothing else of the editor's save around it. It is
// timed on a database with the trail and on the same database whose trail trigger was
// dropped, and the ratio printed. The verification reads the whole history as
// quira-db verify-audit does; the engine's own loop over the same rows without hashing is
// printed beside it.
#include "../tests/support/PgCluster.h"
#include "BenchData.h"
#include "audit/AuditChain.h"
#include "platform/db/Driver.h"
#include "platform/db/postgres/PgApi.h"
#include "platform/db/postgres/PostgresDriver.h"
#include "platform/db/postgres/oracle/OraclePgDialect.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteDriver.h"
#include "platform/db/sqlite/oracle/OracleDialect.h"
#include "quira_connection.h"
#include "server/RegisterGenerator.h"
#include "server/RolePassword.h"
#include "server/SuiteDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

using BenchData::Median;
using BenchData::Seconds;

// Seconds for the saves, each its own transaction, on the entries of the demo data.
double Saves(IDriverConnection& conn, int saves) {
    // The driver's placeholders (?N on both engines): the statement is prepared below the
    // query layer.
    auto update = conn.Prepare(QStringLiteral(
        "UPDATE QUIRA_FIS.HISTORICO SET DESCRICAO = ?1 WHERE CODIGO_HISTORICO = ?2"));
    int round = 0;
    return Median(3, [&] {
        ++round;
        for (int i = 0; i < saves; ++i) {
            conn.StartTransaction();
            update->Bind(1, QStringLiteral("DESCRICAO %1 %2").arg(round).arg(i));
            update->Bind(2, 101 + i % 60);
            update->Execute();
            conn.Commit();
        }
    });
}

void Report(const char* engine, int saves, double with, double without) {
    std::printf("%s: bare UPDATE, stricter than the editor's save (bench_register): %d updates: "
                "with the trail %.3f ms each, without %.3f ms each: ratio %.2fx "
                "(target <= 1.2x for the save)\n",
                engine, saves, with * 1000 / saves, without * 1000 / saves, with / without);
}

void ReportVerify(const char* engine, const TAuditVerdict& v, double seconds, double raw) {
    std::printf("%s: verify-audit over %lld records: %.2f s, %.0f records/s (target >= 200000); "
                "the engine's own read of the same rows without hashing: %.2f s (ratio %.2fx)\n",
                engine, v.records, seconds, double(v.records) / seconds, raw, seconds / raw);
    if (!v.Intact()) std::printf("  %s\n", qPrintable(v.Text()));
}

void Embedded(int saves, qint64 records) {
    QTemporaryDir dir;
    const QString with = dir.filePath(QStringLiteral("com.db"));
    const QString without = dir.filePath(QStringLiteral("sem.db"));
    SqliteApi::Close(TSuiteDatabase::Create(with, true));
    SqliteApi::Close(TSuiteDatabase::Create(without, true));
    {
        sqlite3* raw = nullptr;
        sqlite3_open(without.toUtf8().constData(), &raw);
        sqlite3_exec(raw, "DROP TRIGGER \"QUIRA_FIS.TRG_HISTORICO_ALTERACAO_U\"", nullptr, nullptr,
                     nullptr);
        sqlite3_close(raw);
    }
    double times[2];
    int k = 0;
    for (const QString& path : {with, without}) {
        auto conn = DriverRegistry::Adopt(QStringLiteral("SQLITE"), TSuiteDatabase::Open(path),
                                          QStringLiteral("ORACLE"));
        times[k++] = Saves(*conn, saves);
        SqliteApi::Close(static_cast<sqlite3*>(conn->NativeHandle()));
    }
    Report("embedded", saves, times[0], times[1]);

    // A history of about that many records: one per generated entry.
    sqlite3* db = TSuiteDatabase::Open(with);
    TRegisterGenerator::Add(db, records);
    auto conn = DriverRegistry::Adopt(QStringLiteral("SQLITE"), db, QStringLiteral("ORACLE"));
    TAuditVerdict verdict;
    const double seconds = Median(3, [&] { verdict = AuditChain::Verify(*conn); });
    const double raw = Median(3, [&] {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT SEQ, DATA_HORA, USUARIO, LOGIN, ESTACAO, PROGRAMA, OPERACAO, "
                           "ID_HISTORICO, CODIGO_HISTORICO, ALTERACOES, HASH_ANTERIOR, HASH FROM "
                           "\"QUIRA_FIS.HISTORICO_ALTERACAO\" ORDER BY SEQ",
                           -1, &s, nullptr);
        long long sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < 12; ++c)
                sum += sqlite3_column_bytes(s, c);
        sqlite3_finalize(s);
        if (sum == 0) std::printf("(empty)\n");
    });
    ReportVerify("embedded", verdict, seconds, raw);
    conn.reset();
    SqliteApi::Close(db);
}

void Server(int saves, qint64 records) {
    PgCluster* cluster = PgCluster::Shared();
    if (!cluster) {
        std::printf("server: skipped (%s)\n", qPrintable(PgCluster::MissingReason()));
        return;
    }
    double times[2];
    QString withDb;
    for (int k = 0; k < 2; ++k) {
        const QString name = cluster->NewDatabaseName();
        cluster->Psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name));
        QuiraConnection* c = nullptr;
        char error[512] = "";
        if (quira_connection_open(cluster->ConnectionString(name).toUtf8().constData(),
                                  QUIRA_OPEN_CREATE | QUIRA_OPEN_DEMO, &c, error,
                                  sizeof error) != QUIRA_OK) {
            std::printf("server: %s\n", error);
            return;
        }
        if (k == 1)
            cluster->Psql(name, QStringLiteral("DROP TRIGGER trg_historico_alteracao ON "
                                               "quira_fis.historico"));
        else
            withDb = name;
        auto conn = DriverRegistry::Adopt(QStringLiteral("POSTGRESQL"), c->native,
                                          QStringLiteral("ORACLE"));
        times[k] = Saves(*conn, saves);
        conn.reset();
        quira_connection_close(c);
    }
    Report("server", saves, times[0], times[1]);

    // The history grown by that many inserts, as the trigger writes them.
    const auto t0 = std::chrono::steady_clock::now();
    cluster->Psql(withDb,
                  QStringLiteral("INSERT INTO quira_fis.historico (id_historico, codigo_historico, "
                                 "descricao, tipo, permite_partida_simples) SELECT 1000 + g, "
                                 "100000 + g, 'GERADO ' || g, 'A', 0 FROM generate_series(1, %1) g")
                      .arg(records));
    std::printf("server: %lld inserts with their records in %.1f s\n", records, Seconds(t0));
    QuiraConnection* c = nullptr;
    char error[512] = "";
    quira_connection_open(cluster->ConnectionString(withDb).toUtf8().constData(), 0, &c, error,
                          sizeof error);
    auto conn =
        DriverRegistry::Adopt(QStringLiteral("POSTGRESQL"), c->native, QStringLiteral("ORACLE"));
    TAuditVerdict verdict;
    const double seconds = Median(3, [&] { verdict = AuditChain::Verify(*conn); });
    PGconn* pg = static_cast<PGconn*>(c->native);
    const double raw = Median(3, [&] {
        PgApi::TResult res(PQexec(pg, "SELECT seq, data_hora, usuario, login, estacao, programa, "
                                      "operacao, id_historico, codigo_historico, alteracoes, "
                                      "hash_anterior, hash FROM quira_fis.historico_alteracao "
                                      "ORDER BY seq"));
        long long sum = 0;
        for (int r = 0; r < PQntuples(res.get()); ++r)
            for (int col = 0; col < 12; ++col)
                sum += PQgetlength(res.get(), r, col);
        if (sum == 0) std::printf("(empty)\n");
    });
    ReportVerify("server", verdict, seconds, raw);
    conn.reset();
    quira_connection_close(c);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IONBF, 0);
    SqliteDriver::Register();
    TOracleDialect::Register();
    PostgresDriver::Register();
    TOraclePgDialect::Register();
    const int saves = argc > 1 ? std::atoi(argv[1]) : 2000;
    const qint64 records = argc > 2 ? std::atoll(argv[2]) : 1000000;
    Embedded(saves, records);
    Server(saves, records);
    PgCluster::StopShared();
    return 0;
}
