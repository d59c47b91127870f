// The register's list exported to a spreadsheet, as quira-db export-historico and the
// screen's Exporta do it, against reading the same rows through the same cursor and doing
// nothing with them (the fastest honest way to get the rows out of the engine): the ratio is
// what writing the file costs on top of reading. Peak resident memory after each step shows
// whether writing holds rows (it must not grow with the list).
//
//   build/bench/bench_export DATABASE [FOLDER]
//   (DATABASE: a file made with quira-db create --entries N; the files go to FOLDER,
//   default the system's temporary folder, and are removed afterwards)
#include "platform/db/Driver.h"
#include "register/HistoricoStatements.h"
#include "server/QuiraEngine.h"
#include "transfer/RowExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::unique_ptr<IDriverStatement> Browse(IDriverConnection& connection) {
    auto rows = connection.Prepare(HistoricoStatements::Browse().join(QLatin1Char('\n')));
    rows->Execute();
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_export BANCO [PASTA]\n");
        return 2;
    }
    QuiraEngine::Register();
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    auto connection = DriverRegistry::Connect(
        QStringLiteral("QUIRA"), QString::fromLocal8Bit(argv[1]), QStringLiteral("ORACLE"));
    const TTransferColumns columns = HistoricoStatements::ListColumns(1);

    auto start = Clock::now();
    qint64 rows = 0;
    {
        auto cursor = Browse(*connection);
        std::vector<TCell> cells;
        for (bool more = cursor->HasRow(); more; more = cursor->Next(), ++rows)
            cursor->ReadRow(cells);
    }
    const double read = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%lld rows\n", static_cast<long long>(rows));
    std::printf("%-28s %8.2f s  ratio 1.00  peak RSS %7.1f MiB\n", "read through the cursor", read,
                PeakKiB() / 1024.0);
    for (const char* name : {"export.csv", "export.xlsx"}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        start = Clock::now();
        auto cursor = Browse(*connection);
        const qint64 written = ExportRows(*cursor, columns, path);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%-28s %8.2f s  ratio %4.2f  peak RSS %7.1f MiB  file %6.1f MiB  (%lld rows)\n",
                    name, seconds, seconds / read, PeakKiB() / 1024.0,
                    QFileInfo(path).size() / 1048576.0, static_cast<long long>(written));
        QFile::remove(path);
    }
    return 0;
}
