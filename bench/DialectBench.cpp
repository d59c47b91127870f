// What the Oracle dialect costs a connection: a statement text it has not seen (the dialect
// translates it) and one it has (the connection's cache answers), on a database shaped like
// the suite's (schema-qualified tables, package routines registered on the connection). For
// comparison, a new text translated with the connection's names read again for it, as every
// text once was. Times are the thread's processor time (the machine may be shared), with the
// wall-clock time beside them. The same on PostgreSQL when the server's programs are
// installed (a throwaway cluster, as the tests start one).
//
//   build/bench/bench_dialect [texts per pass]      (default 400)
#include "../tests/support/PgCluster.h"
#include "platform/db/postgres/PgApi.h"
#include "platform/db/postgres/PgConnection.h"
#include "platform/db/postgres/oracle/OraclePgDialect.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/db/sqlite/oracle/OracleDialect.h"
#include "platform/db/sqlite/oracle/OracleTranslator.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include <sqlite3.h>

namespace {

// Gives the package routine names something to resolve to on the SQLite connection. It ignores its
// arguments and returns 1, so one function serves getters and setters alike.
void Routine(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int(ctx, 1);
}

// The register's own statements, each made distinct by a number the way the grid's filter
// and the editor's keys make them.
QString Text(int kind, int n) {
    switch (kind % 4) {
    case 0:
        return QStringLiteral(
                   "SELECT * FROM (\n SELECT T.ID_HISTORICO, T.CODIGO_HISTORICO \"Código\",\n"
                   "  decode(T.TIPO, 'D', 'Débito', 'C', 'Crédito', 'A', 'Ambos') \"Tipo\",\n"
                   "  nvl(T.ENVIA_NUM_LANC_ECD,0) ENVIA_NUM_LANC_ECD,\n"
                   "  H.CODIGO_HISTORICO CODIGO_HISTORICO_ESTORNO, H.DESCRICAO DESCRICAO_ESTORNO\n"
                   " FROM QUIRA_FIS.HISTORICO T, QUIRA_FIS.HISTORICO H\n"
                   "WHERE T.ID_HISTORICO_ESTORNO = H.ID_HISTORICO(+)\n)\n"
                   "WHERE \"Código\" > %1 ORDER BY \"Código\"")
            .arg(n);
    case 1:
        // arg() replaces both occurrences of %1, so n = 5 ends in WHERE 5 = 5: the condition holds
        // for every n and serves only to change the text.
        return QStringLiteral("SELECT NVL(quira.pkg_quira.get_NO_INSERT,0) NO_INSERT, "
                              "NVL(quira.pkg_quira.get_NO_UPDATE,0) NO_UPDATE FROM DUAL "
                              "WHERE %1 = %1")
            .arg(n);
    case 2:
        return QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA(%1); END;").arg(n);
    default:
        // Only the number inside NVL varies; :D, :E and :OLD_ID stay as named placeholders for the
        // dialect to handle.
        return QStringLiteral("update QUIRA_FIS.HISTORICO set DESCRICAO = :D, "
                              "ENVIA_NUM_LANC_ECD = NVL(:E, %1) where ID_HISTORICO = :OLD_ID")
            .arg(n);
    }
}

// Takes a copy, so the recorded order of passes is kept. It needs at least one value; eleven give
// index 5, the sixth smallest, and an even count gives the upper of the two middle ones.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Processor time of the calling thread alone. In the PostgreSQL part, work done in the server's
// processes shows only in the wall-clock figure.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// One entry per pass in each list, in seconds per item; Print turns their medians into
// microseconds.
struct TTimes {
    std::vector<double> cpu;
    std::vector<double> wall;

    // Runs the work and records the time per item.
    void Measure(int items, const std::function<void()>& work) {
        // The processor clock is read first and last, so its span encloses the wall-clock one. The
        // divisor must equal the number of texts the work handles, or the time per text comes out
        // wrong.
        const double c0 = CpuSeconds();
        const auto w0 = std::chrono::steady_clock::now();
        work();
        wall.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count() / items);
        cpu.push_back((CpuSeconds() - c0) / items);
    }
    void Print(const char* what, const char* target) const {
        // The target is only printed beside the figures; nothing compares them or changes the exit
        // code.
        std::printf("%-46s %8.2f us  (wall %8.2f us)  %s\n", what, Median(cpu) * 1e6,
                    Median(wall) * 1e6, target);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // At least four texts, so that each shape of Text occurs in every pass; an argument that is
    // not a number reads as 0 and becomes 4.
    const int texts = argc > 1 ? std::max(4, std::atoi(argv[1])) : 400;
    const int passes = 11;
    QTemporaryDir dir;
    SqliteApi::THandle db =
        SqliteApi::Open(dir.filePath(QStringLiteral("bench.db")), SqliteApi::kOpenCreate);
    // Each quoted name is a single SQLite identifier with a dot in it, not a schema and a table.
    // The tables stay empty, as translation is timed here and not the reading of rows.
    SqliteApi::Exec(db.get(),
                    QStringLiteral("CREATE TABLE \"QUIRA_FIS.HISTORICO\" (ID_HISTORICO INTEGER, "
                                   "CODIGO_HISTORICO INTEGER, DESCRICAO TEXT, TIPO TEXT, "
                                   "ID_HISTORICO_ESTORNO INTEGER, ENVIA_NUM_LANC_ECD INTEGER);"
                                   "CREATE TABLE \"QUIRA_FIS.LANCAMENTO_CONTABIL\" (ID INTEGER);"
                                   "CREATE TABLE \"QUIRA.EMPRESA\" (ID INTEGER);"));
    // An argument count of -1 accepts any number of arguments, so the getters without any and
    // SET_EMPRESA with one share the same registration.
    for (const char* name : {"QUIRA.PKG_QUIRA.GET_NO_INSERT", "QUIRA.PKG_QUIRA.GET_NO_UPDATE",
                             "QUIRA.PKG_QUIRA.SET_EMPRESA", "QUIRA.PKG_QUIRA.GET_EMPRESA"})
        sqlite3_create_function(db.get(), name, -1, SQLITE_UTF8, nullptr, Routine, nullptr,
                                nullptr);
    // As the layer opens its own files.
    SqliteApi::Exec(db.get(), QStringLiteral("PRAGMA journal_mode = WAL"));
    auto conn = TSqliteConnection::Adopt(db.get(), std::make_shared<TOracleDialect>());

    TTimes before, fresh, cached;
    // Never set back, and carried on into the PostgreSQL part, so no batch repeats an earlier
    // text: with 400 texts, the first pass uses 1 to 400 and the second 401 to 800.
    int serial = 0;
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<QString> batch;
        for (int i = 0; i < texts; ++i)
            batch.push_back(Text(i, ++serial));
        before.Measure(texts, [&] {
            for (int i = 0; i < texts; ++i) {
                // A catalog made anew for each text is what this figure measures; the translator
                // is called directly, past the connection and its cache.
                TSqliteOracleCatalog catalog(db.get());
                // Negative numbers keep these texts apart from the batch: with 400 texts, the
                // first pass uses -400 to -799 and the second -800 to -1199.
                TSqliteOracleTranslator(catalog).TranslateToTexts(Text(i, -serial - i));
            }
        });
        // Must run before the cached measurement: this is the connection's first sight of the
        // batch, and it leaves the texts there for the next step to find.
        fresh.Measure(texts, [&] {
            for (const QString& sql : batch)
                conn->Translate(sql);
        });
        // Ten walks over the same batch make the very short lookups long enough to time; 400 texts
        // give 4,000 lookups, hence the larger divisor.
        cached.Measure(texts * 10, [&] {
            for (int repeat = 0; repeat < 10; ++repeat)
                for (const QString& sql : batch)
                    conn->Translate(sql);
        });
    }
    std::printf("median of %d passes of %d texts each\n", passes, texts);
    before.Print("new text, names read for every text (before):", "");
    fresh.Print("new text, one catalog per connection:", "(target <= 100 us)");
    cached.Print("cached text:", "(target < 2 us)");
    conn.reset();

    PgCluster* cluster = PgCluster::Shared();
    // Without a cluster the run still ends with 0, the SQLite figures being already printed.
    if (!cluster) {
        std::printf("PostgreSQL: skipped (%s)\n", qPrintable(PgCluster::MissingReason()));
        return 0;
    }
    TOraclePgDialect::Register();
    const QString conninfo = cluster->CreateDatabase();
    {
        // The schema is created in a block of its own, before the measured connection opens. The
        // functions are named with a $ where the Oracle texts have a dot between package and
        // routine.
        const PgApi::TConnHandle setup = PgApi::Connect(conninfo);
        PgApi::Exec(setup.get(),
                    "CREATE SCHEMA quira; CREATE SCHEMA quira_fis;"
                    "CREATE TABLE quira_fis.historico (id_historico integer, codigo_historico "
                    "integer, descricao text, tipo text, id_historico_estorno integer, "
                    "envia_num_lanc_ecd integer);"
                    "CREATE FUNCTION quira.pkg_quira$get_no_insert() RETURNS integer "
                    "  LANGUAGE sql AS 'SELECT 0';"
                    "CREATE FUNCTION quira.pkg_quira$get_no_update() RETURNS integer "
                    "  LANGUAGE sql AS 'SELECT 0';"
                    "CREATE FUNCTION quira.pkg_quira$set_empresa(integer) RETURNS void "
                    "  LANGUAGE sql AS 'SELECT 1'");
    }
    auto pg = TPgConnection::Open(conninfo, QStringLiteral("ORACLE"));
    TTimes pgFresh, pgCached;
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<QString> batch;
        for (int i = 0; i < texts; ++i)
            batch.push_back(Text(i, ++serial));
        // The same order as on SQLite: the first Program call for each text comes here, and the
        // repeats below rely on it.
        pgFresh.Measure(texts, [&] {
            for (const QString& sql : batch)
                pg->Program(sql);
        });
        pgCached.Measure(texts * 10, [&] {
            for (int repeat = 0; repeat < 10; ++repeat)
                for (const QString& sql : batch)
                    pg->Program(sql);
        });
    }
    pgFresh.Print("PostgreSQL new text (with the driver's $N):", "(target <= 100 us)");
    pgCached.Print("PostgreSQL cached text:", "(target < 2 us)");
    // The connection is let go before the cluster it talks to is stopped.
    pg.reset();
    PgCluster::StopShared();
    return 0;
}
