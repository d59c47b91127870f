// Reading every row of a large result through TQuery against the engine's own loop over
// the same columns (reading each cell's value as the driver does), on the same data and the
// same connection, opened the way a host opens it, in one run. Passes alternate between the sides,
// so that a busy machine weighs on both alike; each figure is the median of its passes.
//
//   build/bench/bench_db_read [rows] [passes]   (default 1,000,000 rows of eleven columns,
//                                               9 passes; fewer than 9 are not taken)
//
// - fetch: the query opens and fetches every row without reading a field, against the
//   engine stepping and reading every cell as its type (what a fetch must do at least);
// - read all: the query opens and walks every row, reading each field as a user would
//   (AsInteger for whole numbers, AsFloat for fractions, AsString for text), against the
//   engine's loop making the same values from the same cells (text as a QString);
// - memory: bytes held per fetched row against the bytes of its values.
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/sqlite/SqliteDriver.h"

#include "BenchData.h"
#include "LayerRead.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;

// The engine's loop: step and read every column as its type. With `values`, text cells
// become QStrings, as the layer hands them out.
TTotals EngineLoop(sqlite3* db, bool values) {
    TTotals t;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, BenchData::kSelect, -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++t.rows;
        for (int c = 0; c < 11; ++c) {
            // The cell's value, then its type and contents: the way the driver reads a row.
            sqlite3_value* v = sqlite3_column_value(stmt, c);
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                t.checksum += sqlite3_value_int64(v);
                t.payload += 8;
                break;
            case SQLITE_FLOAT:
                t.checksum += (long long)sqlite3_value_double(v);
                t.payload += 8;
                break;
            case SQLITE_TEXT: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                const int n = sqlite3_value_bytes(v);
                if (values) {
                    const QString s = QString::fromUtf8(p, n);
                    t.checksum += s.isEmpty() ? 0 : s.at(0).unicode();
                } else {
                    t.checksum += n ? uint8_t(p[0]) : 0;
                }
                t.payload += n;
                break;
            }
            default:
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
    return t;
}

std::unique_ptr<TQuery> NewQuery() {
    auto query = std::make_unique<TQuery>();
    query->SetDatabaseName(QStringLiteral("Data_Base"));
    query->SQL().Add(QString::fromUtf8(BenchData::kSelect));
    return query;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SqliteDriver::Register();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int passes = std::max(9, argc > 2 ? std::atoi(argv[2]) : 9);
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("bench.db")).toUtf8();
    // One connection, opened the way a host opens it, for the engine and the layer alike.
    QuiraConnection* host = BenchData::OpenAsHost(path.constData(), rows);
    sqlite3* db = static_cast<sqlite3*>(host->native);
    TDatabase database;
    database.SetDatabaseName(QStringLiteral("Data_Base"));
    database.SetHandle(QStringLiteral("SQLITE"), host->native);

    // A first pass of each warms the file cache and the process's heap.
    const TTotals engineTotals = EngineLoop(db, false);
    const TTotals valueTotals = EngineLoop(db, true);
    TTotals layerTotals;
    {
        auto query = NewQuery();
        query->Open();
        layerTotals = LayerRead(*query);
    }

    std::vector<double> engine, engineValues, open, fetch, read;
    size_t rowBytes = 0;
    long long fetched = 0;
    for (int pass = 0; pass < passes; ++pass) {
        auto t0 = Clock::now();
        EngineLoop(db, false);
        engine.push_back(BenchData::Seconds(t0));

        t0 = Clock::now();
        EngineLoop(db, true);
        engineValues.push_back(BenchData::Seconds(t0));

        {
            auto query = NewQuery();
            t0 = Clock::now();
            query->Open();
            open.push_back(BenchData::Seconds(t0));
            query->FetchAll();
            fetch.push_back(BenchData::Seconds(t0));
            rowBytes = query->RowMemoryBytes();
            fetched = query->FetchedCount();
        }
        {
            auto query = NewQuery();
            t0 = Clock::now();
            query->Open();
            layerTotals = LayerRead(*query);
            read.push_back(BenchData::Seconds(t0));
        }
    }
    database.SetHandle(QStringLiteral("SQLITE"), nullptr);
    quira_connection_close(host);

    const bool same = layerTotals.rows == valueTotals.rows &&
                      layerTotals.checksum == valueTotals.checksum && fetched == engineTotals.rows;
    const double perRow = double(rowBytes) / double(fetched);
    const double dataPerRow = engineTotals.payload / double(engineTotals.rows);
    const double e = BenchData::Median(engine), ev = BenchData::Median(engineValues),
                 f = BenchData::Median(fetch), r = BenchData::Median(read);

    std::printf("rows: %lld (layer %lld, fetched %lld), values %s; medians of %d passes\n",
                engineTotals.rows, layerTotals.rows, fetched, same ? "equal" : "DIFFER", passes);
    std::printf("engine loop, cells read:       %.3f s\n", e);
    std::printf("engine loop, values made:      %.3f s\n", ev);
    std::printf("TQuery open (first rows):      %.6f s\n", BenchData::Median(open));
    std::printf("TQuery fetch all, no reads:    %.3f s\n", f);
    std::printf("TQuery read all fields:        %.3f s\n", r);
    std::printf("ratio fetch/engine:            %.2f (target <= 1.1)\n", f / e);
    std::printf("ratio read all/engine values:  %.2f (target <= 1.3)\n", r / ev);
    std::printf("ratio read all/engine cells:   %.2f\n", r / e);
    std::printf("memory per cached row: %.1f bytes; row data %.1f bytes; ratio %.2f "
                "(target <= 1.5)\n",
                perRow, dataPerRow, perRow / dataPerRow);
    return same ? 0 : 1;
}
