// Reading every row of a large result through TQuery on the PostgreSQL driver against
// libpq's own loops over the same statement (the goal's yardstick: a cursor loop that makes
// values of the fields as the layer does), and the first screen of rows against libpq's
// first rows, on a throwaway cluster.
//
//   build/bench/bench_db_read_pg [rows] [passes]   (default 1,000,000 rows, 5 passes)
#include "../tests/support/PgCluster.h"
#include "BenchData.h"
#include "LayerRead.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/postgres/PgApi.h"
#include "platform/db/postgres/PgStatement.h"
#include "platform/db/postgres/PostgresDriver.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <libpq-fe.h>

namespace {

const char* const kSelect =
    "SELECT id, code, name, kind, price, qty, note, city, flag, ref, total FROM t";

using BenchData::Median;
using BenchData::Seconds;

// Touches every field of a result as libpq gives it (text), as a client reads it.
long long ReadAll(PGresult* res, long long& rows) {
    long long checksum = 0;
    const int n = PQntuples(res), columns = PQnfields(res);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < columns; ++c)
            if (!PQgetisnull(res, r, c))
                checksum += PQgetlength(res, r, c) + (unsigned char)PQgetvalue(res, r, c)[0];
    rows += n;
    return checksum;
}

// The same, each field made into the value the layer hands out: a whole number or a
// fraction parsed from its text, any other text decoded into a QString.
long long ReadConverted(PGresult* res, long long& rows) {
    long long checksum = 0;
    const int n = PQntuples(res), columns = PQnfields(res);
    std::vector<Oid> types(size_t(columns), 0);
    for (int c = 0; c < columns; ++c)
        types[size_t(c)] = PQftype(res, c);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(res, r, c)) continue;
            const char* v = PQgetvalue(res, r, c);
            switch (types[size_t(c)]) {
            case 20: // int8
            case 21: // int2
            case 23: // int4
                checksum += std::strtoll(v, nullptr, 10);
                break;
            case 1700: // numeric
                checksum += std::strchr(v, '.') ? (long long)std::strtod(v, nullptr)
                                                : std::strtoll(v, nullptr, 10);
                break;
            default: {
                const QString text = QString::fromUtf8(v, PQgetlength(res, r, c));
                checksum += text.isEmpty() ? 0 : text.at(0).unicode();
            }
            }
        }
    rows += n;
    return checksum;
}

void Exec(PGconn* conn, const char* sql) {
    try {
        PgApi::Exec(conn, sql);
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    PostgresDriver::Register();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int passes = argc > 2 ? std::atoi(argv[2]) : 5;
    PgCluster* cluster = PgCluster::Shared();
    if (!cluster) {
        std::fprintf(stderr, "%s\n", qPrintable(PgCluster::MissingReason()));
        return 2;
    }
    const QString conninfo = cluster->CreateDatabase();
    const PgApi::TConnHandle handle = PgApi::Connect(conninfo);
    PGconn* conn = handle.get();
    // The same table as the embedded engine's benchmark, in the server's types.
    Exec(conn, "CREATE TABLE t (id integer PRIMARY KEY, code numeric(10), name varchar(40), "
               "kind char(1), price numeric(12,2), qty numeric(6), note varchar(60), "
               "city varchar(30), flag numeric(1), ref numeric(10), total numeric)");
    const QByteArray fill =
        "INSERT INTO t SELECT i, i * 7, 'LANCAMENTO DE ' || (i % 977), "
        "substr('DCA', i % 3 + 1, 1), (i % 10000) / 100.0, i % 500, "
        "CASE WHEN i % 4 = 0 THEN NULL ELSE 'observacao ' || i END, "
        "CASE i % 3 WHEN 0 THEN 'SAO PAULO' WHEN 1 THEN 'RECIFE' ELSE NULL END, i % 2, "
        "CASE WHEN i % 5 = 0 THEN NULL ELSE i - 1 END, i * 1.25 FROM generate_series(1, " +
        QByteArray::number(rows) + ") i";
    Exec(conn, fill.constData());
    Exec(conn, "VACUUM ANALYZE t");

    // libpq's own loop: the whole result at once, every field read.
    long long count = 0, checksum = 0;
    const double engine = Median(passes, [&] {
        count = 0;
        PgApi::TResult res(PQexec(conn, kSelect));
        checksum = ReadAll(res.get(), count);
    });
    // The same through a cursor in batches as large as the driver's largest; then again,
    // making every field the value the layer makes of it (what a client of libpq that reads
    // a screen at a time does at least).
    auto cursorPass = [&](long long (*read)(PGresult*, long long&), long long& rows) {
        rows = 0;
        Exec(conn, "BEGIN");
        Exec(conn, (QByteArray("DECLARE c NO SCROLL CURSOR FOR ") + kSelect).constData());
        const QByteArray fetch =
            "FETCH " + QByteArray::number(TPgStatement::kLargestBatch) + " FROM c";
        for (;;) {
            PgApi::TResult res(PQexec(conn, fetch.constData()));
            read(res.get(), rows);
            if (PQntuples(res.get()) < TPgStatement::kLargestBatch) break;
        }
        Exec(conn, "COMMIT");
    };
    long long cursorCount = 0, convertedCount = 0;
    const double cursorLoop = Median(passes, [&] { cursorPass(ReadAll, cursorCount); });
    const double convertedLoop = Median(passes, [&] { cursorPass(ReadConverted, convertedCount); });
    // And in single-row mode, the other way to read lazily.
    long long singleCount = 0;
    const double singleRow = Median(passes, [&] {
        singleCount = 0;
        PQsendQuery(conn, kSelect);
        PQsetSingleRowMode(conn);
        while (PGresult* r = PQgetResult(conn)) {
            ReadAll(r, singleCount);
            PQclear(r);
        }
    });

    // First rows: what libpq needs for a screenful through a cursor, and in single-row mode.
    const int screen = TPgStatement::kFirstBatch;
    const int screenPasses = 41;
    const double firstCursor = Median(screenPasses, [&] {
        Exec(conn, "BEGIN");
        Exec(conn, (QByteArray("DECLARE c NO SCROLL CURSOR FOR ") + kSelect).constData());
        long long n = 0;
        PgApi::TResult res(PQexec(conn, ("FETCH " + QByteArray::number(screen) + " FROM c")));
        ReadAll(res.get(), n);
        Exec(conn, "COMMIT");
    });
    // Single-row mode: the time to the screen's last row; leaving the rest unread then
    // takes a cancel (timed apart).
    std::vector<double> singles, cancels;
    for (int p = 0; p < screenPasses; ++p) {
        const auto t0 = std::chrono::steady_clock::now();
        PQsendQuery(conn, kSelect);
        PQsetSingleRowMode(conn);
        long long n = 0;
        while (n < screen) {
            PgApi::TResult r(PQgetResult(conn));
            ReadAll(r.get(), n);
        }
        singles.push_back(Seconds(t0));
        const auto t1 = std::chrono::steady_clock::now();
        PGcancel* cancel = PQgetCancel(conn);
        char err[256];
        PQcancel(cancel, err, sizeof err);
        PQfreeCancel(cancel);
        while (PGresult* r = PQgetResult(conn))
            PQclear(r);
        cancels.push_back(Seconds(t1));
    }
    std::sort(singles.begin(), singles.end());
    std::sort(cancels.begin(), cancels.end());
    const double firstSingle = singles[singles.size() / 2];
    const double cancelSingle = cancels[cancels.size() / 2];

    // The same rows through the data-access layer: open, walk, read every field by its kind
    // (a whole number, a fraction, a text), as a screen reads it.
    TDatabase database;
    database.SetDatabaseName(QStringLiteral("Data_Base"));
    database.Params().Add(QStringLiteral("ENGINE=POSTGRESQL"));
    database.Params().Add(QStringLiteral("PATH=") + conninfo);
    database.Open();
    long long layerCount = 0, layerChecksum = 0;
    const double layer = Median(passes, [&] {
        TQuery query;
        query.SetDatabaseName(QStringLiteral("Data_Base"));
        query.SQL().Add(QString::fromUtf8(kSelect));
        query.Open();
        const TTotals t = LayerRead(query);
        layerCount = t.rows;
        layerChecksum = t.checksum;
    });
    // The driver alone: every row's cells as the layer takes them, without the layer.
    long long driverCount = 0;
    const double driver = Median(passes, [&] {
        driverCount = 0;
        auto stmt = database.Connection().Prepare(QString::fromUtf8(kSelect));
        stmt->Execute();
        std::vector<TCell> cells;
        long long sum = 0;
        for (bool row = stmt->HasRow(); row; row = stmt->Next()) {
            stmt->ReadRow(cells);
            for (const TCell& c : cells)
                sum += c.type == TCellType::Integer ? c.integer : c.bytes.size();
            ++driverCount;
        }
        if (sum == 42) std::printf(" ");
    });

    // The first screen: opening a query (what a grid waits for), closed again each time.
    const double open = Median(screenPasses, [&] {
        TQuery query;
        query.SetDatabaseName(QStringLiteral("Data_Base"));
        query.SQL().Add(QString::fromUtf8(kSelect));
        query.Open();
    });

    std::printf("rows: %lld (cursor %lld, single-row %lld, layer %lld)\n", count, cursorCount,
                singleCount, layerCount);
    std::printf("median of %d passes (first rows: of %d)\n", passes, screenPasses);
    std::printf("libpq PQexec loop:         %.3f s\n", engine);
    std::printf("libpq cursor loop (%d):    %.3f s\n", TPgStatement::kLargestBatch, cursorLoop);
    std::printf("libpq single-row loop:     %.3f s\n", singleRow);
    std::printf("driver ReadRow loop:       %.3f s\n", driver);
    std::printf("TQuery read all:           %.3f s\n", layer);
    std::printf("libpq cursor loop, values: %.3f s\n", convertedLoop);
    std::printf("ratio layer/libpq:         %.2f (target <= 1.5)\n", layer / engine);
    std::printf("ratio layer/cursor values: %.2f (goal <= 1.3)\n", layer / convertedLoop);
    std::printf("ratio layer/fastest libpq: %.2f\n",
                layer / std::min({engine, cursorLoop, singleRow}));
    std::printf("first %d rows, libpq cursor:     %.6f s\n", screen, firstCursor);
    std::printf("first %d rows, libpq single-row: %.6f s (then %.6f s to cancel the rest)\n",
                screen, firstSingle, cancelSingle);
    std::printf("TQuery open (first rows):        %.6f s (ratio %.2f to the cursor)\n", open,
                open / firstCursor);
    PgCluster::StopShared();
    const bool same = count == layerCount && count == cursorCount && count == singleCount &&
                      count == driverCount && count == convertedCount;
    return same ? 0 : 1;
}
