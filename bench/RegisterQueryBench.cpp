// The register's sorts and its contains-search at size, on both engines: what a user waits
// for after a click on a column's title (the statement opened again with the new ORDER BY,
// its first screen read) and after "Contendo" in a search dialog (the statement opened with
// the WHERE line the dialog writes, its first rows read). Each figure is the median of its
// passes, the passes of all the steps interleaved, on a connection opened as a host opens it
// (quira_connection_open). Beside each: the engine running the very statement the layer
// sent (its first screen, nothing converted), the same without the indexes these steps
// read (the schema before them: on the file, the statement the dialect writes without the
// trigram tables, caught on a second connection that drops them in a transaction), and on the server with JIT as the server would plan it;
// and the ratio to the goal (30 ms for a sort, 100 ms for a search, 150 ms for the search
// box's list, bound as the register binds it).
//
//   build/bench/bench_register_queries [entries] [passes] [file]
//       (default 1,000,000 entries, 7 passes; the embedded file is made in a temporary
//       folder unless a path is given, and kept there when it is)
#include "../tests/support/PgCluster.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/postgres/PgApi.h"
#include "quira_connection.h"
#include "search/LocateStatement.h"
#include "search/SearchStatement.h"
#include "server/QuiraEngine.h"
#include "server/RegisterGenerator.h"
#include "server/SuiteDatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <map>
#include <sqlite3.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Rows of the first screen: what the grid reads before it paints, the list's first step of
// 64 rows (a screen shows fewer). The server's first batch holds 100; a screen of 100 rows
// read through the list's steps would read 128 and ask the server for its second batch.
constexpr int kScreen = 64;

// The register's list as its screen opens it.
const char* const kRegister =
    "SELECT * FROM (\n SELECT\n    T.ID_HISTORICO ,\n    T.CODIGO_HISTORICO \"Código\",\n"
    "    T.DESCRICAO \"Descrição\",\n    T.TIPO \"Tipo\",\n"
    "    decode(T.TIPO, 'D', 'Débito', 'C', 'Crédito', 'A', 'Ambos') \"Descrição Tipo\",\n"
    "    decode(T.PERMITE_PARTIDA_SIMPLES,0,'Não','Sim') \"Descrição Partida\",\n"
    "    T.PERMITE_PARTIDA_SIMPLES \"Permite Partida Simples\",\n    T.ID_HISTORICO_ESTORNO,\n"
    "    nvl(T.ENVIA_NUM_LANC_ECD,0) ENVIA_NUM_LANC_ECD,\n"
    "    H.CODIGO_HISTORICO CODIGO_HISTORICO_ESTORNO,\n    H.DESCRICAO DESCRICAO_ESTORNO\n"
    " FROM QUIRA_FIS.HISTORICO T,\n      QUIRA_FIS.HISTORICO H\n"
    "WHERE T.ID_HISTORICO_ESTORNO = H.ID_HISTORICO(+)\n)\n";

struct TStep {
    QString name;
    QString sql;          // the layer's text
    double goal;          // seconds
    QByteArray engineSql; // what the layer sent to the engine, caught on the first pass
    std::vector<double> layer, engine, before, jit;
    QString pattern;      // the search box's bound pattern, if any
    QByteArray scanSql;   // the embedded engine's statement without the trigram indexes
};

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::vector<TStep> Steps() {
    std::vector<TStep> steps;
    for (const char* column : {"Código", "Descrição"})
        for (const char* direction : {"", " DESC"}) {
            const QString c = QString::fromUtf8(column);
            steps.push_back({QStringLiteral("sort by %1%2").arg(c, QLatin1String(direction)),
                             QString::fromUtf8(kRegister) +
                                 QStringLiteral("/* Clausula WHERE */\n/* Clausula ORDER BY */\n"
                                                "ORDER BY \"%1\"%2")
                                     .arg(c, QLatin1String(direction)),
                             0.030,
                             {},
                             {},
                             {},
                             {},
                             {},
                             {},
                             {}});
        }
    const struct {
        const char* label;
        SearchStatement::TCaseMode mode;
        const char* typed;
    } searches[] = {
        {"nothing", SearchStatement::TCaseMode::Upper, "xyzw"},
        {"little", SearchStatement::TCaseMode::Upper, "parcela 23/24 ref"},
        {"little, exact case", SearchStatement::TCaseMode::Exact, "PARCELA 23/24 DA"},
        {"little, lower case", SearchStatement::TCaseMode::Lower, "CONTRATO - EM ATRASO"}};
    for (const auto& s : searches)
        steps.push_back(
            {QStringLiteral("contains (%1)").arg(QLatin1String(s.label)),
             QString::fromUtf8(kRegister) + QStringLiteral("/* Clausula WHERE */\n") +
                 SearchStatement::WhereLine(QStringLiteral("Descrição"), QStringLiteral("Contendo"),
                                            QString::fromUtf8(s.typed), s.mode),
             0.100,
             {},
             {},
             {},
             {},
             {},
             {},
             {}});
    // The search box, as the register writes and binds it: code or description anywhere,
    // case and accents ignored (goal: the list within 150 ms of the last key).
    const std::vector<LocateStatement::TColumn> columns = {{QStringLiteral("Código"), true},
                                                           {QStringLiteral("Descrição"), false}};
    for (const auto& [label, typed] :
         {std::pair{"nothing", "zzqy"}, std::pair{"little", "parcela 23/24 ref"},
          std::pair{"many", "pagamento"}}) {
        TStep step{QStringLiteral("search box (%1)").arg(QLatin1String(label)),
                   LocateStatement::Apply(QString::fromUtf8(kRegister).split(QLatin1Char('\n')) +
                                              QStringList{QStringLiteral("/* Clausula WHERE */"),
                                                          QStringLiteral("/* Clausula ORDER BY */"),
                                                          QStringLiteral("ORDER BY \"Código\"")},
                                          columns, QString::fromUtf8(typed))
                       .join(QLatin1Char('\n')),
                   0.150, {}, {}, {}, {}, {}, {}, {}};
        step.pattern = LocateStatement::Pattern(QString::fromUtf8(typed));
        steps.push_back(step);
    }
    return steps;
}

// The layer: the query opened and its first screen read, every field of it.
double LayerFirstScreen(const TStep& step, long long& checksum,
                        const QString& alias = QStringLiteral("Bench")) {
    const auto t0 = Clock::now();
    TQuery q;
    q.SetDatabaseName(alias);
    q.SQL().SetText(step.sql);
    if (!step.pattern.isEmpty())
        q.ParamByName(LocateStatement::Parameter()).SetValue(step.pattern);
    q.Open();
    // The screen's rows and no further one: moving past the last would fetch the next
    // batch, which the engine's side of the figure does not read either.
    for (int r = 0; r < kScreen && !q.Eof(); ++r) {
        for (int c = 0; c < q.FieldCount(); ++c)
            checksum += q.Fields(c)->AsString().size();
        if (r + 1 < kScreen) q.Next();
    }
    const double s = Seconds(t0);
    q.Close();
    return s;
}

// ---- embedded engine

QByteArray lastSqlite;
int CatchSqlite(unsigned, void*, void* p, void*) {
    // With its bound values, so that it runs on its own.
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
    if (sql && QByteArray(sql).contains("ENVIA_NUM_LANC_ECD")) lastSqlite = sql;
    sqlite3_free(sql);
    return 0;
}

double SqliteFirstScreen(sqlite3* db, const QByteArray& sql) {
    const auto t0 = Clock::now();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    for (int r = 0; r < kScreen && sqlite3_step(stmt) == SQLITE_ROW; ++r)
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            sqlite3_column_value(stmt, c);
    sqlite3_finalize(stmt);
    return Seconds(t0);
}

void SqliteExec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::exit(1);
    }
}

// ---- server

void PgExec(PGconn* conn, const QByteArray& sql) {
    PGresult* r = PQexec(conn, sql.constData());
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n%s\n", PQerrorMessage(conn), sql.constData());
        std::exit(1);
    }
    PQclear(r);
}

// The server's cursor over the statement, its first screen fetched, in a transaction that
// `setup` prepares (JIT, dropped indexes) and that is rolled back.
double PgFirstScreen(PGconn* conn, const QByteArray& sql, const QByteArray& setup) {
    const auto t0 = Clock::now();
    PgExec(conn, "BEGIN");
    if (!setup.isEmpty()) PgExec(conn, setup);
    const auto t1 = Clock::now();
    PgExec(conn, "DECLARE bench_c NO SCROLL CURSOR FOR " + sql);
    PgExec(conn, "FETCH FORWARD " + QByteArray::number(kScreen) + " FROM bench_c");
    const double s = Seconds(t1);
    PgExec(conn, "ROLLBACK");
    (void)t0;
    return s;
}

void Report(const char* engine, const std::vector<TStep>& steps, bool server) {
    std::printf("\n%s\n%-30s %10s %10s %10s %10s %8s\n", engine, "step", "layer ms", "engine ms",
                "before ms", server ? "JIT on ms" : "", "goal x");
    for (const TStep& s : steps) {
        const double layer = Median(s.layer);
        const QString before = s.before.empty() ? QStringLiteral("-")
                                                : QString::number(Median(s.before) * 1e3, 'f', 1);
        std::printf("%-30s %10.1f %10.1f %10s %10s %8.2f\n", qPrintable(s.name), layer * 1e3,
                    Median(s.engine) * 1e3, qPrintable(before),
                    server ? qPrintable(QString::number(Median(s.jit) * 1e3, 'f', 1)) : "",
                    layer / s.goal);
    }
    std::printf("(goal x: the layer's time over the goal, 30 ms a sort, 100 ms a search, "
                "150 ms the search box; at most 1.00 meets it)\n");
}

bool Bind(TDatabase& db, QuiraConnection* c) {
    db.SetDatabaseName(QStringLiteral("Bench"));
    db.SetDriverName(QStringLiteral("ORACLE"));
    db.SetHandle(QString::fromLatin1(c->driver), c->native);
    return true;
}

QuiraConnection* Open(const QString& path, int flags) {
    QuiraConnection* c = nullptr;
    char error[512] = "";
    if (quira_connection_open(path.toUtf8().constData(), flags, &c, error, sizeof error) !=
        QUIRA_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::exit(1);
    }
    return c;
}

const char* const kSqliteIndexes = "DROP INDEX \"QUIRA_FIS.IX_HISTORICO_DESCRICAO\"";
const char* const kSqliteTrigrams =
    "DROP TABLE \"QUIRA_FIS.HISTORICO$DESCRICAO$TRGM\"; "
    "DROP TABLE \"QUIRA_FIS.HISTORICO$CODIGO_HISTORICO$TRGM\"";
const char* const kPgIndexes =
    "SET LOCAL lock_timeout = '1s'; DROP INDEX quira_fis.ix_historico_descricao, "
    "quira_fis.ix_historico_descricao_trgm, quira_fis.ix_historico_descricao_upper_trgm, "
    "quira_fis.ix_historico_descricao_lower_trgm, quira_fis.ix_historico_codigo_trgm, "
    "quira_fis.ix_historico_descricao_plain_trgm";

// The statement the embedded engine ran for each search before its trigram indexes: the
// layer's, on a second connection that drops them in a transaction it rolls back.
void CatchScans(const QString& path, std::vector<TStep>& steps) {
    QuiraConnection* c = nullptr;
    char error[512] = "";
    if (quira_connection_open(path.toUtf8().constData(), 0, &c, error, sizeof error) != QUIRA_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::exit(1);
    }
    sqlite3* db = static_cast<sqlite3*>(c->native);
    {
        TDatabase database;
        database.SetDatabaseName(QStringLiteral("BenchScan"));
        database.SetDriverName(QStringLiteral("ORACLE"));
        database.SetHandle(QString::fromLatin1(c->driver), c->native);
        SqliteExec(db, "BEGIN");
        SqliteExec(db, kSqliteTrigrams);
        long long checksum = 0;
        for (TStep& s : steps) {
            if (s.goal <= 0.030) continue;
            sqlite3_trace_v2(db, SQLITE_TRACE_STMT, CatchSqlite, nullptr);
            LayerFirstScreen(s, checksum, QStringLiteral("BenchScan"));
            sqlite3_trace_v2(db, 0, nullptr, nullptr);
            s.scanSql = lastSqlite;
        }
        SqliteExec(db, "ROLLBACK");
        database.SetHandle(QString::fromLatin1(c->driver), nullptr);
    }
    quira_connection_close(c);
}

void Embedded(qint64 entries, int passes, const QString& given) {
    QTemporaryDir dir;
    const QString path = given.isEmpty() ? dir.filePath(QStringLiteral("bench.db")) : given;
    if (!QFileInfo::exists(path)) {
        std::printf("making %lld entries in %s ...\n", (long long)entries, qPrintable(path));
        std::fflush(stdout);
        sqlite3* db = TSuiteDatabase::Create(path, false);
        TRegisterGenerator::Add(db, entries);
        sqlite3_close(db);
    }
    QuiraConnection* c = Open(path, 0);
    TDatabase database;
    Bind(database, c);
    sqlite3* db = static_cast<sqlite3*>(c->native);
    std::vector<TStep> steps = Steps();
    CatchScans(path, steps);
    long long checksum = 0;
    for (int p = 0; p < passes; ++p)
        for (TStep& s : steps) {
            sqlite3_trace_v2(db, SQLITE_TRACE_STMT, CatchSqlite, nullptr);
            s.layer.push_back(LayerFirstScreen(s, checksum));
            sqlite3_trace_v2(db, 0, nullptr, nullptr);
            if (s.engineSql.isEmpty()) s.engineSql = lastSqlite;
            s.engine.push_back(SqliteFirstScreen(db, s.engineSql));
            // A search before the trigram indexes: the engine reading the whole table.
            if (s.goal > 0.030) {
                s.before.push_back(SqliteFirstScreen(db, s.scanSql));
                continue;
            }
            SqliteExec(db, "BEGIN");
            SqliteExec(db, kSqliteIndexes);
            s.before.push_back(SqliteFirstScreen(db, s.engineSql));
            SqliteExec(db, "ROLLBACK");
        }
    Report("embedded engine", steps, false);
    database.SetHandle(QString::fromLatin1(c->driver), nullptr);
    quira_connection_close(c);
    std::printf("(checksum %lld)\n", checksum);
}

void Server(qint64 entries, int passes) {
    PgCluster* cluster = PgCluster::Shared();
    if (!cluster) {
        std::printf("\nserver: %s\n", qPrintable(PgCluster::MissingReason()));
        return;
    }
    const QString conninfo = cluster->CreateDatabase();
    QuiraConnection* c = Open(conninfo, QUIRA_OPEN_CREATE);
    std::printf("making %lld entries on the server ...\n", (long long)entries);
    std::fflush(stdout);
    TRegisterGenerator::Add(static_cast<PGconn*>(c->native), entries);
    PgApi::TConnHandle side = PgApi::Connect(conninfo);
    PgExec(side.get(), "VACUUM ANALYZE quira_fis.historico");
    TDatabase database;
    Bind(database, c);
    PGconn* conn = static_cast<PGconn*>(c->native);
    std::vector<TStep> steps = Steps();
    long long checksum = 0;
    for (int p = 0; p < passes; ++p)
        for (TStep& s : steps) {
            s.layer.push_back(LayerFirstScreen(s, checksum));
            if (s.engineSql.isEmpty()) {
                // The cursor the layer declared, as the server holds it.
                PGresult* r = PQexec(conn, "SELECT statement FROM pg_prepared_statements "
                                           "WHERE statement LIKE 'DECLARE %' ORDER BY "
                                           "prepare_time DESC LIMIT 1");
                QByteArray declare = PQntuples(r) ? QByteArray(PQgetvalue(r, 0, 0)) : QByteArray();
                PQclear(r);
                s.engineSql = declare.mid(declare.indexOf(" FOR ") + 5);
                // The search box's pattern, bound by the layer, written in for the engine.
                if (!s.pattern.isEmpty())
                    s.engineSql.replace("$1", "'" + s.pattern.toUtf8() + "'");
            }
            s.engine.push_back(PgFirstScreen(side.get(), s.engineSql, "SET LOCAL jit = off"));
            s.jit.push_back(PgFirstScreen(side.get(), s.engineSql, "SET LOCAL jit = on"));
            s.before.push_back(PgFirstScreen(side.get(), s.engineSql,
                                             QByteArray("SET LOCAL jit = on; ") + kPgIndexes));
        }
    // BENCH_EXPLAIN=1: the server's plan of each search, to see which index it reads.
    if (qEnvironmentVariableIsSet("BENCH_EXPLAIN"))
        for (const TStep& s : steps) {
            if (s.goal <= 0.030) continue;
            PgExec(side.get(), "BEGIN");
            PgExec(side.get(), "SET LOCAL jit = off");
            PGresult* r = PQexec(side.get(), "EXPLAIN (ANALYZE, COSTS OFF) DECLARE bench_c NO "
                                             "SCROLL CURSOR FOR " + s.engineSql);
            std::printf("\n%s\n", qPrintable(s.name));
            for (int i = 0; i < PQntuples(r); ++i)
                std::printf("  %s\n", PQgetvalue(r, i, 0));
            PQclear(r);
            PgExec(side.get(), "ROLLBACK");
        }
    Report("server", steps, true);
    std::printf("(before: the engine without the new indexes and with JIT, as the layer ran "
                "it; checksum %lld)\n",
                checksum);
    database.SetHandle(QString::fromLatin1(c->driver), nullptr);
    quira_connection_close(c);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QuiraEngine::Register();
    const qint64 entries = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const QString file = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    Embedded(entries, passes, file);
    Server(entries, passes);
    return 0;
}
