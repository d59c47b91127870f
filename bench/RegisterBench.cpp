// The register's browse screen over a generated register, opened by the module as a host
// opens it (dlopen, DBSync, Ex_F_Historico without waiting) and driven as a user drives it:
// (a) opening until the first screen of rows is painted, (b) a click on a column title until
// the sorted first screen is painted (the indexed code, then the description, which the
// engine must sort whole), (c) a filter entered in the filter dialog, from its OK until the
// filtered first screen is painted. Each against the engine running the statements the
// screen ran (taken from the connection's trace, with their bound values) and stepping as
// many rows as the first screen shows. The same on a 10,000-entry register shows whether the
// screen's own part grows with the register. Medians of several passes. (d) A new entry saved
// in the record editor, from the click on its save button until the list is painted again,
// against the engine running the same statements, the writes included, and stepping the
// rows the screen shows; with what the process's memory grew by over the save. The save is
// timed again on a copy of the large register whose change history's triggers were dropped:
// the same click without the trail, the yardstick of what the trail costs a save.
//
// The same on the server (a throwaway cluster, when PostgreSQL's programs are there), the
// register made through COPY and opened as a host opens it; there the screen's times and the
// save with and without the trail are printed, not the engine's own run of the statements
// (the server's connection has no statement trace to take them from).
//
//   build/bench/bench_register [entries] [--statements] [--screenshots FOLDER] [--module PATH]
//                              [--embedded-only | --server-only]
//   (default 1,000,000 entries; --statements prints what each step ran, --screenshots saves
//   the screens of the first pass, --module loads another build of the module)
#include "../tests/support/PgCluster.h"
#include "platform/db/postgres/PgApi.h"
#include "quira_connection.h"
#include "server/RegisterGenerator.h"

#include "BenchData.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <vector>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_register: %s\n", what);
    std::exit(1);
}

// The engine on its own: each statement prepared, stepped up to `rows` rows with every
// column read as its type, and finalized. Statements that write are not repeated unless
// `writes` says so (they then run to their end, as the step ran them).
double Engine(sqlite3* db, const std::vector<std::string>& statements, int rows,
              bool writes = false) {
    const auto t0 = Clock::now();
    long long checksum = 0;
    for (const std::string& sql : statements) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            Fail(sqlite3_errmsg(db));
        if (!sqlite3_stmt_readonly(stmt)) {
            if (writes && sqlite3_step(stmt) == SQLITE_ERROR) Fail(sqlite3_errmsg(db));
            sqlite3_finalize(stmt);
            continue;
        }
        for (int n = 0; n < rows && sqlite3_step(stmt) == SQLITE_ROW; ++n) {
            checksum += BenchData::RowChecksum(stmt);
        }
        sqlite3_finalize(stmt);
    }
    const double seconds = BenchData::Seconds(t0);
    return seconds + double(checksum & 1) * 0;
}

QList<QWidget*> Screens() {
    QList<QWidget*> screens;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_Historico") && w->isVisible()) screens << w;
    return screens;
}

template <class T = QWidget> T* Child(QWidget* window, const char* name) {
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    if (!child) Fail(name);
    return child;
}

QTableView* GridOf(QWidget* screen) {
    return Child<QTableView>(screen, "DBGrid1");
}

// Rows the grid shows in its viewport now.
int VisibleRows(QTableView* grid) {
    const int last = grid->rowAt(grid->viewport()->height() - 1);
    return last < 0 ? grid->model()->rowCount() : last + 1;
}

QStringList ShownColumn(QTableView* grid, int column) {
    QStringList values;
    for (int r = 0; r < VisibleRows(grid); ++r)
        values << grid->model()->index(r, column).data().toString();
    return values;
}

void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

enum TStep { kOpen, kSortCode, kSortDescription, kFilter, kSave, kSteps };
const char* const kStepNames[] = {"open", "sort by code", "sort by description", "filter",
                                  "save a new entry"};

struct TTimes {
    std::vector<double> layer[kSteps], engine[kSteps];
    // The engine stepping as many rows as the screen read, which reads ahead of what it shows.
    std::vector<double> engineRead[kSteps];
    int rowsRead[kSteps] = {};
    int rows = 0;
    // What the process's resident memory grew by over each save, in MB.
    std::vector<double> saveGrowthMb;
    // The save on the copy without the change history's triggers.
    std::vector<double> saveWithoutTrail;
};

// The process's resident memory now, in MB.
double ResidentMb() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1) break;
    std::fclose(status);
    return kb / 1024;
}

class TBench {
public:
    // Prints the statements of each step (of the first pass) as they were captured.
    static inline bool showStatements = false;
    // Where the screens of the first pass are saved as pictures, when set.
    static inline QString screenshots;

    TBench(void* library, QuiraConnection* connection, qint64 entries, PGconn* side = nullptr)
        : connection_(connection), entries_(entries), side_(side),
          dbSync_(
              reinterpret_cast<void (*)(void*, QuiraConnection*, void*)>(dlsym(library, "DBSync"))),
          open_(
              reinterpret_cast<void (*)(void*, unsigned char)>(dlsym(library, "Ex_F_Historico"))) {
        if (!dbSync_ || !open_) Fail("the module lacks its exports");
    }

    TTimes Run(int passes) {
        dbSync_(nullptr, connection_, nullptr);
        if (!side_)
            sqlite3_trace_v2(static_cast<sqlite3*>(connection_->native), SQLITE_TRACE_STMT,
                             BenchData::OnTrace, &capture_);
        TTimes times;
        for (int pass = 0; pass < passes; ++pass) {
            // A first pass warms the file cache and the screen's statement cache.
            const bool keep = pass > 0;
            QWidget* screen = nullptr;
            Measure(times, kOpen, keep, [&] { screen = OpenScreen(); });
            QTableView* grid = GridOf(screen);
            times.rows = VisibleRows(grid);
            if (!keep) Picture(screen, "opened");
            Measure(times, kSortCode, keep, [&] { ClickTitle(grid, 0); });
            CheckSorted(grid, 0);
            if (!keep) Picture(screen, "sorted-by-code");
            Measure(times, kSortDescription, keep, [&] { ClickTitle(grid, 1); });
            CheckSorted(grid, 1);
            if (!keep) Picture(screen, "sorted-by-description");
            Close(screen);

            // The filter on a screen as it opens, unsorted.
            screen = OpenScreen();
            grid = GridOf(screen);
            Clock::time_point ok;
            Filter(screen, QStringLiteral("ESTORNO"), ok);
            const double layer = Repainted(grid, ok);
            capture_.on = false;
            Record(times, kFilter, keep, layer);
            for (const QString& d : ShownColumn(grid, 1))
                if (!d.contains(QLatin1String("ESTORNO"))) Fail("the filter was not applied");
            if (ShownColumn(grid, 1).isEmpty()) Fail("the filter left no rows");
            if (!keep) Picture(screen, "filtered");
            Close(screen);
        }
        // Saves last: they add entries.
        Saves(times, passes, times.layer[kSave]);
        if (!side_) sqlite3_trace_v2(static_cast<sqlite3*>(connection_->native), 0, nullptr, nullptr);
        return times;
    }

    // The saves alone on a register without the change history's triggers.
    void SavesWithoutTrail(TTimes& times, int passes) {
        dbSync_(nullptr, connection_, nullptr);
        Saves(times, passes, times.saveWithoutTrail);
    }

private:
    // The saves, their click-to-repaint times into `into`; on the embedded engine with the
    // engine's run of their statements beside them when `into` is the times' own.
    void Saves(TTimes& times, int passes, std::vector<double>& into) {
        for (int pass = 0; pass < passes; ++pass) {
            const bool keep = pass > 0;
            QWidget* screen = OpenScreen();
            QTableView* grid = GridOf(screen);
            Clock::time_point ok;
            const QString description = QStringLiteral("NOVO %1 %2").arg(pass).arg(qint64(this));
            double before = 0;
            NewEntry(screen, description, ok, before);
            const double layer = Repainted(grid, ok);
            const double grown = ResidentMb() - before;
            if (!Stored(description)) Fail("the new entry was not stored");
            if (ShownColumn(grid, 1).indexOf(description) < 0 &&
                grid->currentIndex().siblingAtColumn(1).data().toString() != description)
                Fail("the saved entry is not on the screen");
            if (keep && &into == &times.layer[kSave]) times.saveGrowthMb.push_back(grown);
            if (&into != &times.layer[kSave] || side_) {
                if (keep) into.push_back(layer);
            } else {
                // The engine runs the save's statements again over the same rows: the entry
                // goes first, outside the timing, so that its insert finds the file as it was.
                undo_ = [this, description] { Remove(description); };
                Record(times, kSave, keep, layer);
                undo_ = nullptr;
                if (!Stored(description)) Fail("the engine's run did not store the entry");
            }
            Close(screen);
        }
    }

    // Times an action that ends with the screen's grid painted, with the statements it ran.
    void Measure(TTimes& times, TStep step, bool keep, const std::function<void()>& action) {
        capture_.statements.clear();
        capture_.on = true;
        const auto t0 = Clock::now();
        action();
        const double layer = BenchData::Seconds(t0);
        capture_.on = false;
        Record(times, step, keep, layer);
    }

    void Record(TTimes& times, TStep step, bool keep, double layer) {
        if (side_) {
            if (keep) times.layer[step].push_back(layer);
            return;
        }
        sqlite3* db = static_cast<sqlite3*>(connection_->native);
        const bool writes = bool(undo_);
        if (undo_) undo_();
        const double engine = Engine(db, capture_.statements, Rows(), writes);
        const int read = grid_->model()->rowCount();
        if (undo_) undo_();
        const double engineRead = Engine(db, capture_.statements, read, writes);
        if (showStatements && !keep) {
            std::printf("-- %s: %zu statement(s)\n", kStepNames[step], capture_.statements.size());
            for (const std::string& sql : capture_.statements)
                std::printf("%s\n", sql.c_str());
        }
        if (!keep) return;
        times.layer[step].push_back(layer);
        times.engine[step].push_back(engine);
        times.engineRead[step].push_back(engineRead);
        times.rowsRead[step] = read;
    }

    int Rows() const { return rows_; }

    void Picture(QWidget* screen, const char* name) const {
        if (screenshots.isEmpty()) return;
        const QString file = QStringLiteral("%1/register-%2-%3.png")
                                 .arg(screenshots)
                                 .arg(entries_)
                                 .arg(QLatin1String(name));
        if (!screen->grab().save(file)) Fail("a picture could not be saved");
    }

    QWidget* OpenScreen() {
        const QList<QWidget*> before = Screens();
        open_(nullptr, 0);
        QWidget* screen = nullptr;
        for (QWidget* w : Screens())
            if (!before.contains(w)) screen = w;
        if (!screen) Fail("the register did not open");
        // The platform shows the window once it is exposed; the grid paints then.
        for (int i = 0;
             i < 100000 && !(screen->windowHandle() && screen->windowHandle()->isExposed()); ++i)
            QApplication::processEvents();
        QTableView* grid = GridOf(screen);
        grid->viewport()->repaint();
        grid_ = grid;
        rows_ = VisibleRows(grid);
        if (rows_ == 0) Fail("the register shows no rows");
        return screen;
    }

    void ClickTitle(QTableView* grid, int column) {
        QHeaderView* titles = grid->horizontalHeader();
        QTest::mouseClick(
            titles->viewport(), Qt::LeftButton, {},
            QPoint(titles->sectionViewportPosition(column) + 10, titles->height() / 2));
        grid->viewport()->repaint();
    }

    static void CheckSorted(QTableView* grid, int column) {
        const QStringList shown = ShownColumn(grid, column);
        for (int i = 1; i < shown.size(); ++i) {
            const bool ordered = column == 0 ? shown[i - 1].toLongLong() <= shown[i].toLongLong()
                                             : shown[i - 1] <= shown[i];
            if (!ordered) Fail("a title click did not sort the list");
        }
    }

    // Opens the filter dialog with the screen's button and enters "Descrição CONTENDO text"
    // as a user would; `ok` receives the moment OK is clicked.
    void Filter(QWidget* screen, const QString& text, Clock::time_point& ok) {
        bool answered = false;
        std::function<void()> answer = [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != QLatin1String("F_FiltroGlobal2")) {
                QTimer::singleShot(1, answer);
                return;
            }
            for (QToolButton* b : Child(dialog, "DBNavigator1")->findChildren<QToolButton*>())
                if (b->toolTip() == QLatin1String("Inserir registro")) Click(b);
            Pick(Child<QComboBox>(dialog, "DBComboBox1"), QStringLiteral("Descrição"));
            Pick(Child<QComboBox>(dialog, "DBComboBox2"), QStringLiteral("CONTENDO"));
            auto* value = Child<QLineEdit>(dialog, "DBEdit1");
            value->setFocus();
            QTest::keyClicks(value, text);
            answered = true;
            capture_.statements.clear();
            capture_.on = true;
            ok = Clock::now();
            Click(Child<QAbstractButton>(dialog, "B_OK"));
        };
        QTimer::singleShot(0, answer);
        Click(Child<QAbstractButton>(screen, "B_Filtro"));
        if (!answered) Fail("the filter dialog did not come");
    }

    // Opens the editor with the screen's button, types a description and saves; `saved`
    // receives the moment the save button is clicked, `residentMb` the memory then.
    void NewEntry(QWidget* screen, const QString& description, Clock::time_point& saved,
                  double& residentMb) {
        bool answered = false;
        std::function<void()> answer = [&] {
            QWidget* editor = QApplication::activeModalWidget();
            if (!editor || editor->objectName() != QLatin1String("F_HistoricoDetalhe")) {
                QTimer::singleShot(1, answer);
                return;
            }
            auto* edit = Child<QLineEdit>(editor, "DBEdit1");
            edit->setFocus();
            QTest::keyClicks(edit, description);
            answered = true;
            capture_.statements.clear();
            residentMb = ResidentMb();
            capture_.on = true;
            saved = Clock::now();
            Click(Child<QAbstractButton>(editor, "B_Grava"));
        };
        QTimer::singleShot(0, answer);
        Click(Child<QAbstractButton>(screen, "B_Novo"));
        capture_.on = false;
        if (!answered) Fail("the editor did not come");
    }

    bool Stored(const QString& description) {
        if (side_) {
            const QByteArray text = description.toUtf8();
            const char* values[] = {text.constData()};
            PgApi::TResult r(PQexecParams(side_,
                                          "SELECT count(*) FROM quira_fis.historico "
                                          "WHERE descricao = $1",
                                          1, nullptr, values, nullptr, nullptr, 0));
            return PQntuples(r.get()) == 1 && QByteArray(PQgetvalue(r.get(), 0, 0)) == "1";
        }
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(static_cast<sqlite3*>(connection_->native),
                           "SELECT count(*) FROM \"QUIRA_FIS.HISTORICO\" WHERE DESCRICAO = ?1", -1,
                           &stmt, nullptr);
        const QByteArray text = description.toUtf8();
        sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_STATIC);
        const bool found = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 1;
        sqlite3_finalize(stmt);
        return found;
    }

    void Remove(const QString& description) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(static_cast<sqlite3*>(connection_->native),
                           "DELETE FROM \"QUIRA_FIS.HISTORICO\" WHERE DESCRICAO = ?1", -1, &stmt,
                           nullptr);
        const QByteArray text = description.toUtf8();
        sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE) Fail("the saved entry could not be removed");
        sqlite3_finalize(stmt);
    }

    // Chooses an item of a list with the keyboard.
    static void Pick(QComboBox* box, const QString& item) {
        box->setFocus();
        for (int i = 0; i < box->count(); ++i)
            QTest::keyClick(box, Qt::Key_Up);
        for (int i = 0; i < box->count() && box->currentText() != item; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        if (box->currentText() != item) Fail("an item of the filter dialog is missing");
    }

    double Repainted(QTableView* grid, Clock::time_point since) {
        grid->viewport()->repaint();
        return BenchData::Seconds(since);
    }

    static void Close(QWidget* screen) {
        QPointer<QWidget> gone(screen);
        Click(Child<QAbstractButton>(screen, "B_Sair"));
        for (int i = 0; i < 1000 && gone; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (gone) Fail("the register did not close");
    }

    QuiraConnection* connection_;
    qint64 entries_;
    // On the server: a connection of its own that reads what the saves stored.
    PGconn* side_;
    void (*dbSync_)(void*, QuiraConnection*, void*);
    void (*open_)(void*, unsigned char);
    BenchData::TCapture capture_;
    // Puts the file back as it was before the step, when its statements write.
    std::function<void()> undo_;
    QPointer<QTableView> grid_;
    int rows_ = 0;
};

QuiraConnection* Open(const QString& where) {
    QuiraConnection* connection = nullptr;
    char error[512] = "";
    if (quira_connection_open(where.toUtf8().constData(), QUIRA_OPEN_CREATE, &connection, error,
                              sizeof error) != QUIRA_OK)
        Fail(error);
    return connection;
}

// A register of that many entries on the embedded engine, opened as a host opens it.
QuiraConnection* Generate(const QString& path, qint64 entries) {
    QuiraConnection* connection = Open(path);
    const auto t0 = Clock::now();
    TRegisterGenerator::Add(static_cast<sqlite3*>(connection->native), entries);
    std::printf("embedded: generated %lld entries in %.1f s\n", entries, BenchData::Seconds(t0));
    return connection;
}

// A copy of a register file whose change history's triggers are dropped (outside the suite's
// sessions, which refuse it).
QString WithoutTrail(const QString& path) {
    const QString copy = path + QStringLiteral(".sem-historico.db");
    if (!QFile::copy(path, copy)) Fail("the register could not be copied");
    sqlite3* raw = nullptr;
    if (sqlite3_open(copy.toUtf8().constData(), &raw) != SQLITE_OK) Fail("the copy did not open");
    for (const char* op : {"I", "U", "D"}) {
        const std::string sql =
            std::string("DROP TRIGGER \"QUIRA_FIS.TRG_HISTORICO_ALTERACAO_") + op + "\"";
        if (sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(sqlite3_errmsg(raw));
    }
    sqlite3_close(raw);
    return copy;
}

// A register of that many entries on the server, through COPY; gives the database's name.
QString GenerateOnServer(PgCluster& cluster, qint64 entries) {
    const QString name = cluster.NewDatabaseName();
    cluster.Psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name));
    QuiraConnection* connection = Open(cluster.ConnectionString(name));
    const auto t0 = Clock::now();
    TRegisterGenerator::Add(static_cast<PGconn*>(connection->native), entries);
    std::printf("server: generated %lld entries in %.1f s\n", entries, BenchData::Seconds(t0));
    quira_connection_close(connection);
    cluster.Psql(name, QStringLiteral("VACUUM ANALYZE quira_fis.historico"));
    return name;
}

void Report(const char* engine, const TTimes (&times)[2], qint64 small, qint64 large, int passes,
            bool engineSide) {
    std::printf("\n%s: medians of %d passes; first screen %d rows; times in ms\n", engine,
                passes - 1, times[1].rows);
    std::printf("%-20s %10s %10s %10s %8s %10s\n", "", "entries", "screen", "engine", "ratio",
                "screen-eng");
    double part[2][kSteps];
    for (int s = 0; s < kSteps; ++s) {
        for (int i = 0; i < 2; ++i) {
            const double layer = BenchData::Median(times[i].layer[s]) * 1000;
            if (!engineSide) {
                std::printf("%-20s %10lld %10.2f %10s\n", kStepNames[s], i ? large : small, layer,
                            "-");
                continue;
            }
            const double engine = BenchData::Median(times[i].engine[s]) * 1000;
            part[i][s] = layer - engine;
            std::printf("%-20s %10lld %10.2f %10.2f %8.2f %10.2f\n", kStepNames[s],
                        i ? large : small, layer, engine, layer / engine, part[i][s]);
        }
    }
    const double save = BenchData::Median(times[1].layer[kSave]) * 1000;
    const double bare = BenchData::Median(times[1].saveWithoutTrail) * 1000;
    std::printf("%s: the process grew by %.1f MB over a save at %lld entries (median)\n", engine,
                BenchData::Median(times[1].saveGrowthMb), large);
    std::printf("%s: goal: a save at %lld entries repainted within 30 ms: %.2f ms, %.2f of the "
                "goal\n",
                engine, large, save, save / 30);
    std::printf("%s: the save with the change history %.2f ms, on a copy without it %.2f ms: "
                "ratio %.2fx (target <= 1.2x)\n",
                engine, save, bare, save / bare);
    if (!engineSide) return;
    std::printf("the screen reads ahead of what it shows; the engine stepping as many rows, "
                "%lld entries:\n",
                large);
    for (int s = 0; s < kSave; ++s)
        std::printf("  %-20s %8d rows %10.2f ms, ratio screen/engine %.2f\n", kStepNames[s],
                    times[1].rowsRead[s], BenchData::Median(times[1].engineRead[s]) * 1000,
                    BenchData::Median(times[1].layer[s]) /
                        BenchData::Median(times[1].engineRead[s]));
    std::printf("  %-20s the list holds %d rows after the save\n", kStepNames[kSave],
                times[1].rowsRead[kSave]);
    std::printf("the save: %.2fx the engine running its statements\n",
                save / (BenchData::Median(times[1].engine[kSave]) * 1000));
    std::printf("the screen's own part (screen - engine), %lld entries against %lld:\n", large,
                small);
    for (int s = 0; s < kSteps; ++s) {
        // Where the engine's own work is long, its spread from pass to pass hides a part of a
        // few milliseconds: the ratio of parts says nothing then.
        const auto [low, high] =
            std::minmax_element(times[1].engine[s].begin(), times[1].engine[s].end());
        const double spread = (*high - *low) * 1000;
        if (part[0][s] <= 0 || part[1][s] <= 0 || spread > part[0][s] + part[1][s])
            std::printf("  %-20s within the engine's spread of %.0f ms (ratio screen/engine "
                        "%.2f)\n",
                        kStepNames[s], spread,
                        BenchData::Median(times[1].layer[s]) /
                            BenchData::Median(times[1].engine[s]));
        else
            std::printf("  %-20s %.2f\n", kStepNames[s], part[1][s] / part[0][s]);
    }
}

void Embedded(void* library, const QTemporaryDir& dir, qint64 small, qint64 large, int passes) {
    const QString largePath = dir.filePath(QStringLiteral("large.db"));
    QuiraConnection* connections[] = {Generate(dir.filePath(QStringLiteral("small.db")), small),
                                      Generate(largePath, large)};
    quira_connection_close(connections[1]);
    QuiraConnection* without = Open(WithoutTrail(largePath));
    connections[1] = Open(largePath);
    TTimes times[2];
    for (int i = 0; i < 2; ++i)
        times[i] = TBench(library, connections[i], i ? large : small).Run(passes);
    TBench(library, without, large).SavesWithoutTrail(times[1], passes);
    Report("embedded", times, small, large, passes, true);
    for (QuiraConnection* c : connections)
        quira_connection_close(c);
    quira_connection_close(without);
}

void Server(void* library, qint64 small, qint64 large, int passes) {
    PgCluster* cluster = PgCluster::Shared();
    if (!cluster) {
        std::printf("\nserver: skipped (%s)\n", qPrintable(PgCluster::MissingReason()));
        return;
    }
    const QString names[] = {GenerateOnServer(*cluster, small), GenerateOnServer(*cluster, large)};
    // The copy is made while nobody is connected to the register.
    const QString twin = cluster->NewDatabaseName();
    cluster->Psql(QStringLiteral("postgres"),
                  QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(twin, names[1]));
    cluster->Psql(twin,
                  QStringLiteral("DROP TRIGGER trg_historico_alteracao ON quira_fis.historico"));
    TTimes times[2];
    for (int i = 0; i < 2; ++i) {
        PgApi::TConnHandle side = PgApi::Connect(cluster->ConnectionString(names[i]));
        QuiraConnection* c = Open(cluster->ConnectionString(names[i]));
        times[i] = TBench(library, c, i ? large : small, side.get()).Run(passes);
        quira_connection_close(c);
    }
    PgApi::TConnHandle side = PgApi::Connect(cluster->ConnectionString(twin));
    QuiraConnection* c = Open(cluster->ConnectionString(twin));
    TBench(library, c, large, side.get()).SavesWithoutTrail(times[1], passes);
    quira_connection_close(c);
    Report("server", times, small, large, passes, false);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IONBF, 0);
    QStringList args = app.arguments().mid(1);
    TBench::showStatements = args.removeAll(QStringLiteral("--statements")) > 0;
    const bool embedded = args.removeAll(QStringLiteral("--server-only")) == 0;
    const bool server = args.removeAll(QStringLiteral("--embedded-only")) == 0;
    QByteArray module = QUIRA_MODULE_PATH;
    const qsizetype other = args.indexOf(QStringLiteral("--module"));
    if (other >= 0 && other + 1 < args.size()) {
        module = args[other + 1].toLocal8Bit();
        args.remove(other, 2);
    }
    const qsizetype pictures = args.indexOf(QStringLiteral("--screenshots"));
    if (pictures >= 0 && pictures + 1 < args.size()) {
        TBench::screenshots = args[pictures + 1];
        args.remove(pictures, 2);
    }
    const qint64 large = args.isEmpty() ? 1000000 : args.first().toLongLong();
    if (large < 1)
        Fail("usage: bench_register [entries] [--statements] [--screenshots FOLDER] "
             "[--embedded-only | --server-only]");
    const qint64 small = 10000;
    const int passes = 7;
    QTemporaryDir dir;
    void* library = dlopen(module.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) Fail(dlerror());

    if (embedded) Embedded(library, dir, small, large, passes);
    if (server) Server(library, small, large, passes);

    auto libExit = reinterpret_cast<void (*)()>(dlsym(library, "LibExit"));
    if (libExit) libExit();
    dlclose(library);
    PgCluster::StopShared();
    return 0;
}
