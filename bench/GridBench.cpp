// A plain data grid over a one-million-row query against the engine's own loop on the same
// data, in one run: the grid's first screen (opened, and then painted) against the engine
// producing the first rows, and the grid scrolled to the end (Ctrl+End, and the scroll bar
// dragged to the bottom until the end) against one sqlite3_step pass over every row. The
// first screen of a 100-row query shows what painting costs whatever the size. The pick
// list F_PesquisaGlobal5 over the same statements: from Open to its grid's first paint,
// and a search that matches every row (its single-row check reads two rows at most).
//
//   build/bench/bench_grid [rows]      (default 1,000,000 rows of eleven columns)
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/sqlite/SqliteDriver.h"
#include "platform/ui/app/TApplication.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/forms/TForm.h"
#include "platform/ui/grid/TDBGrid.h"
#include "search/TF_PesquisaGlobal5.h"

#include "BenchData.h"
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>

#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;

// The engine's loop: step and read every column as its type, up to `limit` rows.
long long EngineRows(sqlite3* db, long long limit) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, BenchData::kSelect, -1, &stmt, nullptr);
    long long count = 0, checksum = 0;
    while (count < limit && sqlite3_step(stmt) == SQLITE_ROW) {
        ++count;
        checksum += BenchData::RowChecksum(stmt);
    }
    sqlite3_finalize(stmt);
    return count + (checksum & 1) * 0;
}

class GridForm : public TForm {
public:
    GridForm() {
        resize(1000, 700);
        Grid = new TDBGrid(this, QStringLiteral("DBGrid1"));
        Grid->SetAlign(TAlign::alClient);
        Grid->SetReadOnly(true);
    }
    TDBGrid* Grid;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    SqliteDriver::Register();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("bench.db")).toUtf8();

    // One connection, opened the way a host opens it, for the engine and the layer alike; a
    // first pass warms the file cache for both sides.
    QuiraConnection* host = BenchData::OpenAsHost(path.constData(), rows);
    sqlite3* db = static_cast<sqlite3*>(host->native);
    EngineRows(db, rows);

    auto* app = new TApplication;
    TDatabase database;
    database.SetDatabaseName(QStringLiteral("Data_Base"));
    database.SetHandle(QStringLiteral("SQLITE"), host->native);
    TQuery query;
    query.SetDatabaseName(QStringLiteral("Data_Base"));
    query.SQL().Add(QString::fromUtf8(BenchData::kSelect));
    TDataSource source;
    source.SetDataSet(&query);
    auto* form = TForm::Create<GridForm>();
    form->Grid->SetDataSource(&source);
    form->Show();
    QApplication::processEvents();
    TDBGrid* grid = form->Grid;

    // The passes of the engine and of the grid alternate, so that a busy machine weighs on
    // both alike; each figure is the median of its passes.
    std::vector<double> engineFirsts, enginePasses, openeds, firstScreens, smallScreens, ctrlEnds,
        draggeds;
    int visible = 0, drags = 0;
    TQuery small;
    small.SetDatabaseName(QStringLiteral("Data_Base"));
    small.SQL().Add(QString::fromUtf8(BenchData::kSelect) + QStringLiteral(" WHERE ID <= 100"));
    TDataSource smallSource;
    smallSource.SetDataSet(&small);
    for (int pass = 0; pass < 5; ++pass) {
        auto e0 = Clock::now();
        EngineRows(db, 64);
        engineFirsts.push_back(BenchData::Seconds(e0));
        e0 = Clock::now();
        EngineRows(db, rows);
        enginePasses.push_back(BenchData::Seconds(e0));

        // The same screen over 100 rows.
        form->Grid->SetDataSource(&smallSource);
        small.Close();
        auto t0 = Clock::now();
        small.Open();
        grid->viewport()->repaint();
        smallScreens.push_back(BenchData::Seconds(t0));
        form->Grid->SetDataSource(&source);

        // First screen: the query opens (the grid takes its rows and columns), then the
        // grid paints what it shows.
        query.Close();
        grid->viewport()->repaint();
        t0 = Clock::now();
        query.Open();
        openeds.push_back(BenchData::Seconds(t0));
        grid->viewport()->repaint();
        firstScreens.push_back(BenchData::Seconds(t0));
        visible = grid->rowAt(grid->viewport()->height() - 1) + 1;

        // Ctrl+End: the dataset goes to its last row; the grid follows and paints it.
        t0 = Clock::now();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(grid, &end);
        grid->viewport()->repaint();
        ctrlEnds.push_back(BenchData::Seconds(t0));
        if (grid->model()->rowCount() != rows || grid->currentIndex().row() != rows - 1) {
            std::fprintf(stderr, "Ctrl+End did not reach the last row\n");
            return 1;
        }

        // The scroll bar dragged to the bottom, again and again, until the last row shows.
        query.Close();
        query.Open();
        grid->viewport()->repaint();
        QScrollBar* bar = grid->verticalScrollBar();
        t0 = Clock::now();
        int n = 0;
        while (!query.AllFetched() || bar->value() != bar->maximum()) {
            bar->setValue(bar->maximum());
            QApplication::processEvents();
            grid->viewport()->repaint();
            ++n;
        }
        draggeds.push_back(BenchData::Seconds(t0));
        drags = n;
    }

    const double engineFirst = BenchData::Median(engineFirsts),
                 enginePass = BenchData::Median(enginePasses), opened = BenchData::Median(openeds),
                 firstScreen = BenchData::Median(firstScreens),
                 smallScreen = BenchData::Median(smallScreens),
                 ctrlEnd = BenchData::Median(ctrlEnds), dragged = BenchData::Median(draggeds);
    std::printf("rows: %d, visible on the first screen: %d; medians of 5 passes\n", rows, visible);
    std::printf("engine, first 64 rows:        %.6f s\n", engineFirst);
    std::printf("grid, opened:                 %.6f s\n", opened);
    std::printf("ratio opened/engine:          %.2f\n", opened / engineFirst);
    std::printf("grid, first screen painted:   %.6f s\n", firstScreen);
    std::printf("ratio first screen/engine:    %.2f\n", firstScreen / engineFirst);
    std::printf("grid, 100-row first screen:   %.6f s\n", smallScreen);
    std::printf("engine, one pass over all:    %.3f s\n", enginePass);
    std::printf("grid, Ctrl+End:               %.3f s\n", ctrlEnd);
    std::printf("ratio Ctrl+End/engine pass:   %.2f\n", ctrlEnd / enginePass);
    std::printf("grid, scroll bar to the end:  %.3f s (%d drags)\n", dragged, drags);
    std::printf("ratio scrolling/engine pass:  %.2f\n", dragged / enginePass);

    // The pick list: Open to the first paint of its grid, then a search in the open dialog.
    // A new dialog for each pass: the platform exposes a window once, at its first show.
    TF_PesquisaGlobal5* pick = nullptr;
    auto measurePick = [&](const QString& sql, double& toPaintMedian, double& searchMedian) {
        std::vector<double> toPaint, search;
        for (int pass = 0; pass < 5; ++pass) {
            pick = TForm::Create<TF_PesquisaGlobal5>();
            pick->Word_Search->SetText(QStringLiteral("lancamento"));
            Clock::time_point t0;
            QTimer::singleShot(0, pick, [&] {
                // The window shows once the platform exposes it; the grid paints then.
                for (int i = 0;
                     i < 10000 && !(pick->windowHandle() && pick->windowHandle()->isExposed()); ++i)
                    QApplication::processEvents();
                if (pick->DBGrid1->model()->rowCount() == 0)
                    std::fprintf(stderr, "the pick list shows no rows\n");
                pick->DBGrid1->viewport()->repaint();
                toPaint.push_back(BenchData::Seconds(t0));
                const auto s0 = Clock::now();
                pick->B_Localiza->Click(); // two or more rows: the dialog stays open
                pick->DBGrid1->viewport()->repaint();
                search.push_back(BenchData::Seconds(s0));
                pick->B_Cancela->Click();
            });
            t0 = Clock::now();
            pick->Open(sql, 1, 3, 3, pgWordSearch, QString());
            pick->Free();
        }
        toPaintMedian = BenchData::Median(toPaint);
        searchMedian = BenchData::Median(search);
    };
    double pickLarge = 0, pickSmall = 0, searchLarge = 0, searchSmall = 0;
    measurePick(QString::fromUtf8(BenchData::kSelect), pickLarge, searchLarge);
    measurePick(QString::fromUtf8(BenchData::kSelect) + QStringLiteral(" WHERE ID <= 100"),
                pickSmall, searchSmall);
    std::printf("pick list, Open to first paint: %.6f s (%d rows), %.6f s (100 rows)\n", pickLarge,
                rows, pickSmall);
    std::printf("ratio pick list large/100:    %.2f\n", pickLarge / pickSmall);
    std::printf("pick list, search all rows:   %.6f s (%d rows), %.6f s (100 rows)\n", searchLarge,
                rows, searchSmall);
    std::printf("ratio search large/100:       %.2f\n", searchLarge / searchSmall);
    delete app;
    database.SetHandle(QStringLiteral("SQLITE"), nullptr);
    quira_connection_close(host);
    return 0;
}
