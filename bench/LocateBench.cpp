// The register's search box over a generated register, driven as a user drives it: a word
// typed key by key into E_Localiza, timed from the last key until the grid shows the
// narrowed list painted. Against the engine running the statement the screen ran (taken
// from the connection's trace, with its bound value) and stepping as many rows as the first
// screen shows; the goal is the list following within 150 ms of the last key. Medians of
// several passes, for a word that many entries hold, one that few hold and one that none do.
//
// Then the same in a process of its own over a copy of the file without the searches'
// trigram indexes (FTS5 tables and their triggers dropped): the list as it followed before
// them, the engine reading the whole table.
//
//   build/bench/bench_locate [entries] [file]   (default 1,000,000; a file given and present
//                                              is used as it is, e.g. one quira-db create
//                                              --entries made, else made there and kept)
#include "quira_connection.h"
#include "server/RegisterGenerator.h"

#include "BenchData.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_locate: %s\n", what);
    std::exit(1);
}

// The engine on its own: the list's statement (the first one the step ran) stepped up to
// `rows` rows with every column read.
double Engine(sqlite3* db, const std::string& sql, int rows) {
    const auto t0 = Clock::now();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        Fail(sqlite3_errmsg(db));
    long long checksum = 0;
    int rc = SQLITE_ROW;
    for (int n = 0; n < rows && (rc = sqlite3_step(stmt)) == SQLITE_ROW; ++n)
        checksum += BenchData::RowChecksum(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return BenchData::Seconds(t0) + double(checksum & 1) * 0;
}

template <class T = QWidget> T* Child(QWidget* window, const char* name) {
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    if (!child) Fail(name);
    return child;
}

int VisibleRows(QTableView* grid) {
    const int last = grid->rowAt(grid->viewport()->height() - 1);
    return last < 0 ? grid->model()->rowCount() : last + 1;
}

QWidget* OpenScreen(void (*open)(void*, unsigned char)) {
    open(nullptr, 0);
    QWidget* screen = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_Historico") && w->isVisible()) screen = w;
    if (!screen) Fail("the register did not open");
    for (int i = 0; i < 100000 && !(screen->windowHandle() && screen->windowHandle()->isExposed());
         ++i)
        QApplication::processEvents();
    return screen;
}

// Whether the grid shows the list for the word: its first row holds it, or no row when
// nothing should.
bool Follows(QTableView* grid, const QString& word, bool none) {
    if (none) return grid->model()->rowCount() == 0;
    return grid->model()->rowCount() > 0 &&
           grid->model()->index(0, 1).data().toString().contains(word, Qt::CaseInsensitive);
}

// Drops the searches' trigram indexes from the file: every FTS5 table and the triggers that
// write it.
void DropTrigrams(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "SELECT 'DROP TRIGGER \"' || t.name || '\"' FROM sqlite_schema t, "
                      "sqlite_schema v WHERE t.type = 'trigger' AND v.sql LIKE 'CREATE VIRTUAL "
                      "TABLE%fts5%' AND instr(t.sql, v.name) > 0 UNION ALL SELECT 'DROP TABLE \"' "
                      "|| name || '\"' FROM sqlite_schema WHERE sql LIKE 'CREATE VIRTUAL "
                      "TABLE%fts5%' ORDER BY 1 DESC";
    std::vector<std::string> drops;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) Fail(sqlite3_errmsg(db));
    while (sqlite3_step(stmt) == SQLITE_ROW)
        drops.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    for (const std::string& d : drops)
        if (sqlite3_exec(db, d.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(sqlite3_errmsg(db));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // bench_locate --before FILE: the run over a copy without the trigram indexes.
    const bool before = argc > 2 && QLatin1String(argv[1]) == QLatin1String("--before");
    const qint64 entries =
        before ? 0 : argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 1000000;
    if (!before && entries < 1) Fail("usage: bench_locate [entries]");
    QTemporaryDir dir;
    const QString given = !before && argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool made = !given.isEmpty() && QFileInfo::exists(given);
    const QString path = before            ? QString::fromLocal8Bit(argv[2])
                         : given.isEmpty() ? dir.filePath(QStringLiteral("large.db"))
                                           : given;
    QuiraConnection* connection = nullptr;
    char error[512] = "";
    if (quira_connection_open(path.toUtf8().constData(), before ? 0 : QUIRA_OPEN_CREATE,
                              &connection, error, sizeof error) != QUIRA_OK)
        Fail(error);
    auto* db = static_cast<sqlite3*>(connection->native);
    if (before) {
        DropTrigrams(db);
    } else {
        if (!made) TRegisterGenerator::Add(db, entries);
        // The copy for the run before the trigram indexes, taken while nothing else writes.
        sqlite3* copy = nullptr;
        if (sqlite3_open(dir.filePath(QStringLiteral("before.db")).toUtf8().constData(), &copy) !=
            SQLITE_OK)
            Fail("cannot make the copy");
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db, "main");
        if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE) Fail(sqlite3_errmsg(copy));
        sqlite3_backup_finish(backup);
        sqlite3_close(copy);
    }
    void* library = dlopen(QUIRA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library) Fail(dlerror());
    auto dbSync =
        reinterpret_cast<void (*)(void*, QuiraConnection*, void*)>(dlsym(library, "DBSync"));
    auto open = reinterpret_cast<void (*)(void*, unsigned char)>(dlsym(library, "Ex_F_Historico"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(library, "LibExit"));
    if (!dbSync || !open || !libExit) Fail("the module lacks its exports");
    dbSync(nullptr, connection, nullptr);
    BenchData::TCapture capture;
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, BenchData::OnTrace, &capture);

    QWidget* screen = OpenScreen(open);
    auto* grid = Child<QTableView>(screen, "DBGrid1");
    auto* box = Child<QLineEdit>(screen, "E_Localiza");
    const struct {
        const char* label;
        QString word;
        bool none;
    } words[] = {{"many hold it", QStringLiteral("pagamento"), false},
                 {"few hold it", QStringLiteral("estorno"), false},
                 {"none holds it", QStringLiteral("zzqy"), true}};
    const int passes = 6;
    if (before)
        std::printf("\nbefore the trigram indexes (the engine reading the whole table)\n");
    else
        std::printf("%lld entries; from the last key to the list painted; medians of %d passes, "
                    "ms\n",
                    entries, passes - 1);
    std::printf("%-16s %10s %10s %8s %10s\n", "word", "screen", "engine", "ratio", "goal 150");
    for (const auto& w : words) {
        std::vector<double> screenTimes, engineTimes;
        for (int pass = 0; pass < passes; ++pass) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Escape);
            QApplication::processEvents();
            for (int i = 0; i + 1 < w.word.size(); ++i)
                QTest::keyClick(box, w.word.at(i).toLatin1());
            capture.statements.clear();
            capture.on = true;
            QTest::keyClick(box, w.word.back().toLatin1());
            const auto last = Clock::now();
            while (!Follows(grid, w.word, w.none)) {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                if (BenchData::Seconds(last) > 30) Fail("the list did not follow the search box");
            }
            grid->viewport()->repaint();
            const double screenTime = BenchData::Seconds(last);
            capture.on = false;
            // The list's statement is the one that binds the typed word.
            std::string list;
            for (const std::string& sql : capture.statements)
                if (sql.find("LOCALIZA") != std::string::npos && list.empty() &&
                    sql.find("COUNT(") == std::string::npos)
                    list = sql;
            if (list.empty()) Fail("the list's statement did not run");
            if (getenv("LOCATE_SQL") && pass == 0) std::printf("%s\n", list.c_str());
            const double engineTime = Engine(db, list, std::max(VisibleRows(grid), 1));
            if (pass == 0) continue; // warms the file cache
            screenTimes.push_back(screenTime);
            engineTimes.push_back(engineTime);
        }
        const double s = BenchData::Median(screenTimes) * 1000;
        const double e = BenchData::Median(engineTimes) * 1000;
        std::printf("%-16s %10.1f %10.1f %8.2f %10.2f\n", w.label, s, e, s / e, s / 150);
    }
    libExit();
    dlclose(library);
    quira_connection_close(connection);
    if (!before) {
        std::fflush(stdout);
        const std::string command = std::string(argv[0]) + " --before '" +
                                    dir.filePath(QStringLiteral("before.db")).toStdString() + "'";
        if (std::system(command.c_str()) != 0) Fail("the run before the trigram indexes failed");
    }
    return 0;
}
