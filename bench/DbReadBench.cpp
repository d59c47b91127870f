// Reading every row of a large result through TQuery against the engine's own loop over
// the same columns, on the same data, in one run.
//
//   build/bench/bench_db_read [rows]      (default 1,000,000 rows of eleven columns)
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/sqlite/SqliteDriver.h"

#include "BenchData.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include <sqlite3.h>

namespace {} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SqliteDriver::Register();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("bench.db")).toUtf8();

    BenchData::Create(path.constData(), rows);
    sqlite3* db = nullptr;

    // The engine's own loop: step and read every column as its type, on a connection opened
    // as the layer opens its own; the first pass warms the file cache for both.
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::chrono::steady_clock::time_point t0;
    long long count = 0, checksum = 0;
    double payload = 0;
    double engine = 1e9;
    for (int pass = 0; pass < 4; ++pass) {
        t0 = std::chrono::steady_clock::now();
        count = checksum = 0;
        payload = 0;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, BenchData::kSelect, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++count;
            for (int c = 0; c < 11; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    checksum += sqlite3_column_int64(stmt, c);
                    payload += 8;
                    break;
                case SQLITE_FLOAT:
                    checksum += (long long)sqlite3_column_double(stmt, c);
                    payload += 8;
                    break;
                case SQLITE_TEXT: {
                    const unsigned char* t = sqlite3_column_text(stmt, c);
                    const int n = sqlite3_column_bytes(stmt, c);
                    checksum += n ? t[0] : 0;
                    payload += n;
                    break;
                }
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(stmt);
        if (pass > 0) engine = std::min(engine, BenchData::Seconds(t0));
    }
    sqlite3_close(db);

    // The same rows through the data-access layer: open, walk, read every field's value.
    TDatabase database;
    database.SetDatabaseName(QStringLiteral("Data_Base"));
    database.Params().Add(QStringLiteral("PATH=") + QString::fromUtf8(path));
    database.Open();
    // Best of three runs on either side: the machine may be busy with other work.
    double open = 1e9, layer = 1e9;
    long long count2 = 0, checksum2 = 0;
    size_t rowBytes = 0;
    for (int pass = 0; pass < 3; ++pass) {
        TQuery query;
        query.SetDatabaseName(QStringLiteral("Data_Base"));
        query.SQL().Add(QString::fromUtf8(BenchData::kSelect));
        t0 = std::chrono::steady_clock::now();
        query.Open();
        open = std::min(open, BenchData::Seconds(t0));
        count2 = checksum2 = 0;
        std::vector<TField*> fields;
        for (int c = 0; c < query.FieldCount(); ++c)
            fields.push_back(query.Fields(c));
        for (query.First(); !query.Eof(); query.Next()) {
            ++count2;
            for (TField* f : fields) {
                const QVariant v = f->Value();
                switch (v.typeId()) {
                case QMetaType::LongLong:
                    checksum2 += v.toLongLong();
                    break;
                case QMetaType::Double:
                    checksum2 += (long long)v.toDouble();
                    break;
                case QMetaType::QString: {
                    const QString s = v.toString();
                    checksum2 += s.isEmpty() ? 0 : s.at(0).unicode();
                    break;
                }
                default:
                    break;
                }
            }
        }
        layer = std::min(layer, BenchData::Seconds(t0));
        rowBytes = query.RowMemoryBytes();
    }
    const double perRow = double(rowBytes) / double(count2);
    const double dataPerRow = payload / double(count);

    std::printf("rows: %lld (layer %lld), checksums %s\n", count, count2,
                checksum == checksum2 ? "equal" : "DIFFER");
    std::printf("engine loop:      %.3f s\n", engine);
    std::printf("TQuery open:      %.6f s (first rows)\n", open);
    std::printf("TQuery read all:  %.3f s\n", layer);
    std::printf("ratio layer/engine: %.2f (target <= 2.0)\n", layer / engine);
    std::printf(
        "memory per cached row: %.1f bytes; row data %.1f bytes; ratio %.2f (target <= 2.0)\n",
        perRow, dataPerRow, perRow / dataPerRow);
    return checksum == checksum2 ? 0 : 1;
}
