// What the register's Imprime costs a user: the browse screen of the Histórico register,
// opened by the module as a host opens it (dlopen, DBSync, Ex_F_Historico) on an embedded
// database made by `quira-db create --entries N`; a click on Imprime until the preview's
// first page is painted, then "Salvar..." with the file dialog answered, until the PDF is
// written. The yardstick is a plain QPainter loop that reads the same rows straight from
// the engine and draws the same texts at the same places on as many pages into a PDF.
// Each run is a process of its own, so that each one's peak memory is its own; the two
// alternate and each keeps its best time. The words of the first and last pages of both
// PDFs are compared (pdftotext), so that the yardstick is seen to draw the same pages.
//
//   bench_print_listing [entries=1000000] [folder] [rounds=1] [--language 1|2|3]
//                       [--screenshots FOLDER]
//   (a database of that size left in the folder by an earlier run is used again; --language
//   hands that session language over as the host does; --screenshots saves the preview and
//   the progress window of the save)
#include "quira_connection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const QString& what) {
    std::fprintf(stderr, "bench_print_listing: %s\n", qPrintable(what));
    std::exit(1);
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time this process has used, user and system.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long MaxRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Pages of a PDF that Qt wrote: its page objects, read in pieces (the file is large).
int PdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    int pages = 0;
    QByteArray carry;
    const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    while (!file.atEnd()) {
        const QByteArray chunk = carry + file.read(8 << 20);
        const QString text = QString::fromLatin1(chunk);
        const qsizetype keep = std::min<qsizetype>(32, text.size());
        pages += int(text.left(text.size() - keep).count(page));
        carry = chunk.right(keep);
    }
    return pages + int(QString::fromLatin1(carry).count(page));
}

// Runs the action on the next visible modal window that passes the test, from inside its
// modal loop.
void OnModal(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> action) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, wanted, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !wanted(modal)) return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start(1);
}

template <class T = QWidget> T* Child(QWidget* window, const char* name) {
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    if (!child) Fail(QStringLiteral("no %1 in %2").arg(QLatin1String(name), window->objectName()));
    return child;
}

// ---- The Print button's road, in the module --------------------------------------------

struct TModule {
    void* library = nullptr;
    void (*dbSync)(void*, QuiraConnection*, void*) = nullptr;
    void (*open)(void*, unsigned char) = nullptr;
    void (*libExit)() = nullptr;
};

TModule LoadModule() {
    TModule m;
    m.library = dlopen(QUIRA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!m.library) Fail(QString::fromLocal8Bit(dlerror()));
    m.dbSync = reinterpret_cast<decltype(m.dbSync)>(dlsym(m.library, "DBSync"));
    m.open = reinterpret_cast<decltype(m.open)>(dlsym(m.library, "Ex_F_Historico"));
    m.libExit = reinterpret_cast<decltype(m.libExit)>(dlsym(m.library, "LibExit"));
    if (!m.dbSync || !m.open || !m.libExit) Fail(QStringLiteral("the module lacks its exports"));
    return m;
}

QuiraConnection* OpenDatabase(const QString& path) {
    QuiraConnection* connection = nullptr;
    char error[512] = "";
    if (quira_connection_open(path.toUtf8().constData(), 0, &connection, error, sizeof error) !=
        QUIRA_OK)
        Fail(QString::fromUtf8(error));
    return connection;
}

// The session's language, handed over as the host hands it.
void HandOverLanguage(QuiraConnection* connection, int language) {
    const std::string sql = "INSERT INTO \"QUIRA.QUIRA_SESSION\" (NAME, C_VALUE, N_VALUE) "
                            "VALUES ('*BDE*LANGUAGE', '" +
                            std::to_string(language) + "', 1)";
    char* error = nullptr;
    if (sqlite3_exec(static_cast<sqlite3*>(connection->native), sql.c_str(), nullptr, nullptr,
                     &error) != SQLITE_OK)
        Fail(QString::fromUtf8(error));
}

QWidget* OpenScreen(const TModule& module) {
    module.open(nullptr, 0);
    QWidget* screen = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_Historico") && w->isVisible()) screen = w;
    if (!screen) Fail(QStringLiteral("the register did not open"));
    for (int i = 0; i < 100000 && !(screen->windowHandle() && screen->windowHandle()->isExposed());
         ++i)
        QApplication::processEvents();
    Child(screen, "DBGrid1")->repaint();
    return screen;
}

// Saves a picture of the save's progress window once it is up.
void PictureOfProgress(QWidget* preview, const QString& file) {
    auto* poll = new QTimer(preview);
    QObject::connect(poll, &QTimer::timeout, [poll, preview, file] {
        auto* progress = preview->findChild<QWidget*>(QStringLiteral("ProgressDialog"));
        if (!progress || !progress->isVisible()) return;
        poll->stop();
        QTimer::singleShot(200, progress, [progress, file] { progress->grab().save(file); });
    });
    poll->start(20);
}

// One run of the Print button; prints "seconds first-page-seconds pages max-rss-MB
// processor-seconds".
int PrintChild(const QString& dbPath, const QString& pdf, int language, const QString& pictures) {
    const TModule module = LoadModule();
    QuiraConnection* connection = OpenDatabase(dbPath);
    if (language > 0) HandOverLanguage(connection, language);
    module.dbSync(nullptr, connection, nullptr);
    QWidget* screen = OpenScreen(module);
    if (!pictures.isEmpty()) screen->grab().save(pictures + QStringLiteral("/print-register.png"));

    double seconds = 0, firstPage = 0, cpu = 0;
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    OnModal([](QWidget* w) { return w->inherits("TReportPreview"); },
            [&](QWidget* preview) {
                Child(preview, "PageView")->repaint();
                firstPage = Since(start);
                if (!pictures.isEmpty()) {
                    preview->grab().save(pictures + QStringLiteral("/print-preview.png"));
                    PictureOfProgress(preview, pictures + QStringLiteral("/print-progress.png"));
                }
                OnModal([](QWidget* w) { return w->inherits("QFileDialog"); },
                        [&](QWidget* window) {
                            auto* dialog = static_cast<QFileDialog*>(window);
                            dialog->selectFile(pdf);
                            QMetaObject::invokeMethod(dialog, "accept");
                        });
                Child<QAbstractButton>(preview, "B_Save")->click();
                seconds = Since(start);
                cpu = CpuSeconds() - cpuStart;
                preview->close();
            });
    Child<QAbstractButton>(screen, "B_Print")->click();
    if (firstPage == 0) Fail(QStringLiteral("the preview did not open"));
    const int pages = PdfPages(pdf);

    QPointer<QWidget> gone(screen);
    Child<QAbstractButton>(screen, "B_Sair")->click();
    for (int i = 0; i < 1000 && gone; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    module.libExit();
    quira_connection_close(connection);
    std::printf("%.4f %.4f %d %ld %.4f\n", seconds, firstPage, pages, MaxRssMb(), cpu);
    return 0;
}

// ---- The yardstick ---------------------------------------------------------------------

// The listing's page as drawn, in units of 1/96 inch inside 10 mm margins of an A4 portrait
// page: the page header (title at the right edge, what the list shows under it), the silver
// column header, a line per entry, the count after the last one, the footer with a rule.
constexpr double kUnit = 25.4 / 96;             // millimetres
constexpr double kMargin = 10, kWidth = 718.11; // the printable width, in units
constexpr double kHeader = 84, kColumns = 20, kDetail = 17, kSummary = 24, kFooter = 33;

class TPlainPage {
public:
    explicit TPlainPage(QPdfWriter& writer) : painter_(&writer) {
        scale_ = writer.resolution() / 25.4; // device pixels per millimetre
        painter_.setRenderHint(QPainter::Antialiasing, true);
    }
    QPainter& Painter() { return painter_; }

    // A text in a frame given in units from the page's printable top-left corner.
    void Text(double left, double top, double width, double height, Qt::Alignment alignment,
              const QString& text) {
        painter_.drawText(Frame(left, top, width, height),
                          int(alignment | Qt::AlignTop | Qt::TextSingleLine), text);
    }
    void Fill(double top, double height, const QColor& color) {
        painter_.fillRect(Frame(0, top, kWidth, height), color);
    }
    void Rule(double top) {
        QPen pen(Qt::black, kUnit * scale_);
        pen.setCapStyle(Qt::FlatCap);
        painter_.setPen(pen);
        const QRectF line = Frame(0, top, kWidth, 0);
        painter_.drawLine(line.topLeft(), line.topRight());
        painter_.setPen(Qt::black);
    }

private:
    QRectF Frame(double left, double top, double width, double height) const {
        return QRectF((kMargin + left * kUnit) * scale_, (kMargin + top * kUnit) * scale_,
                      width * kUnit * scale_, height * kUnit * scale_);
    }
    QPainter painter_;
    double scale_ = 1;
};

QFont Arial(double points, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The listing's pages drawn by hand; prints "seconds 0 pages max-rss-MB processor-seconds".
int PlainChild(const QString& dbPath, const QString& pdf) {
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        Fail(QStringLiteral("the database did not open"));
    sqlite3_stmt* rows = nullptr;
    // The screen's list unsorted: the register in the order the engine keeps it.
    if (sqlite3_prepare_v2(db, "SELECT CODIGO_HISTORICO, DESCRICAO FROM \"QUIRA_FIS.HISTORICO\"",
                           -1, &rows, nullptr) != SQLITE_OK)
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));

    QPdfWriter writer(pdf);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    TPlainPage page(writer);
    QPainter& painter = page.Painter();
    const QFont plain = Arial(10), bold = Arial(10, true), title = Arial(14), small = Arial(8);
    const QDateTime now = QDateTime::currentDateTime();
    const QString printed = now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const double footerTop = (297 - 2 * kMargin) / kUnit - kFooter;
    const double firstRow = kHeader + kColumns;
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;

    int pages = 0;
    qint64 listed = 0;
    bool more = sqlite3_step(rows) == SQLITE_ROW, summary = false;
    while (!summary) {
        if (pages++ > 0) writer.newPage();
        painter.setPen(Qt::black);
        painter.setFont(title);
        page.Text(kWidth - 157, 40, 157, 23, right, QStringLiteral("Listagem Histórico"));
        painter.setFont(small);
        page.Text(0, 66, kWidth, 16, right, QStringLiteral("Todos os registros"));
        page.Fill(kHeader, kColumns, QColor(192, 192, 192));
        painter.setFont(bold);
        page.Text(1, kHeader + 2, 93, 16, right, QStringLiteral("Código"));
        page.Text(104, kHeader + 2, 477, 16, left, QStringLiteral("Descrição"));
        painter.setFont(plain);
        double y = firstRow;
        for (; more && y + kDetail <= footerTop + 1e-6; y += kDetail) {
            page.Text(1, y + 1, 93, 16, right, QString::number(sqlite3_column_int64(rows, 0)));
            page.Text(
                104, y + 1, 477, 16, left,
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 1))));
            ++listed;
            more = sqlite3_step(rows) == SQLITE_ROW;
        }
        // After the last entry, the count, where it fits.
        if (!more && y + kSummary <= footerTop + 1e-6) {
            page.Rule(y);
            painter.setFont(bold);
            page.Text(1, y + 5, 300, 16, left,
                      QStringLiteral("%1 registros listados")
                          .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(listed)));
            summary = true;
        }
        page.Rule(footerTop);
        painter.setFont(plain);
        page.Text(0, footerTop + 4, 189, 17, left,
                  QStringLiteral(" QUIRA - Sistemas Corporativos"));
        page.Text(393, footerTop + 4, 56, 17, left, QStringLiteral("Emissão:"));
        page.Text(451, footerTop + 4, 68, 17, left, printed);
        page.Text(624, footerTop + 4, 45, 17, left, QStringLiteral("Página:"));
        page.Text(kWidth - 46, footerTop + 4, 46, 17, right, QString::number(pages));
    }
    painter.end();
    sqlite3_finalize(rows);
    sqlite3_close(db);
    std::printf("%.4f 0 %d %ld %.4f\n", Since(start), pages, MaxRssMb(), CpuSeconds() - cpuStart);
    return 0;
}

// ---- The comparison --------------------------------------------------------------------

struct TRun {
    double seconds = 1e9, firstPage = 0, cpu = 0;
    int pages = 0;
    long rssMb = 0;
};

TRun RunChild(const QStringList& args) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        Fail(QStringLiteral("the %1 run failed").arg(args.value(1)));
    const QStringList f = QString::fromLatin1(child.readAllStandardOutput())
                              .trimmed()
                              .split(QLatin1Char('\n'))
                              .last()
                              .split(QLatin1Char(' '));
    TRun run;
    if (f.size() >= 5) {
        run.seconds = f[0].toDouble();
        run.firstPage = f[1].toDouble();
        run.pages = f[2].toInt();
        run.rssMb = f[3].toLong();
        run.cpu = f[4].toDouble();
    }
    return run;
}

// The words of a page with their boxes, from pdftotext; empty without the program.
QStringList Words(const QString& pdf, int page) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(-1) || text.exitCode() != 0) return {};
    QStringList words;
    const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                                                 "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)<"));
    for (const auto& m : word.globalMatch(QString::fromUtf8(text.readAllStandardOutput()))) {
        // The time of printing differs by the seconds between the runs.
        QString w = m.captured(5);
        w.replace(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")),
                  QStringLiteral("hh:mm:ss"));
        // Boxes to the nearest half point: the two draw through the same painter.
        words << QStringLiteral("%1 %2 %3")
                     .arg(std::round(m.captured(1).toDouble() * 2) / 2)
                     .arg(std::round(m.captured(2).toDouble() * 2) / 2)
                     .arg(w);
    }
    return words;
}

// Whether the plain loop's page reads as the Print button's, and how it differs if not.
QString SamePage(const QString& printPdf, const QString& plainPdf, int page) {
    const QStringList a = Words(printPdf, page), b = Words(plainPdf, page);
    if (a.isEmpty() && b.isEmpty()) return QStringLiteral("not compared (no pdftotext)");
    if (a == b) return QStringLiteral("same %1 words at the same places").arg(a.size());
    QStringList onlyA, onlyB;
    for (const QString& w : a)
        if (!b.contains(w)) onlyA << w;
    for (const QString& w : b)
        if (!a.contains(w)) onlyB << w;
    return QStringLiteral("DIFFERENT: Print only [%1]; plain only [%2]")
        .arg(onlyA.mid(0, 8).join(QStringLiteral(", ")),
             onlyB.mid(0, 8).join(QStringLiteral(", ")));
}

QString MakeDatabase(const QString& folder, qint64 entries) {
    const QString path = QStringLiteral("%1/print-%2.db").arg(folder).arg(entries);
    if (QFile::exists(path)) return path;
    const auto t0 = Clock::now();
    QProcess create;
    create.setProcessChannelMode(QProcess::ForwardedChannels);
    create.start(QStringLiteral(QUIRA_DB_TOOL),
                 {QStringLiteral("create"), path + QStringLiteral(".part"),
                  QStringLiteral("--entries"), QString::number(entries)});
    if (!create.waitForFinished(-1) || create.exitCode() != 0)
        Fail(QStringLiteral("quira-db create failed"));
    QFile::rename(path + QStringLiteral(".part"), path);
    std::printf("quira-db create --entries %lld: %.1f s\n", entries, Since(t0));
    return path;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child")) {
        // A file left by an earlier run would make the save dialog ask about replacing it.
        QFile::remove(args.value(3));
        if (args.value(1) == QLatin1String("plain"))
            return PlainChild(args.value(2), args.value(3));
        return PrintChild(args.value(2), args.value(3), args.value(4).toInt(), args.value(5));
    }
    int language = 0;
    QString pictures;
    if (const qsizetype i = args.indexOf(QStringLiteral("--language")); i >= 0) {
        language = args.value(i + 1).toInt();
        args.remove(i, 2);
    }
    if (const qsizetype i = args.indexOf(QStringLiteral("--screenshots")); i >= 0) {
        pictures = QDir(args.value(i + 1)).absolutePath();
        args.remove(i, 2);
    }
    const qint64 entries = args.isEmpty() ? 1000000 : args[0].toLongLong();
    if (entries < 1)
        Fail(QStringLiteral("usage: bench_print_listing [entries] [folder] [rounds] "
                            "[--language N] [--screenshots FOLDER]"));
    QTemporaryDir temp;
    const QString folder = args.size() > 1 ? QDir(args[1]).absolutePath() : temp.path();
    const int rounds = args.size() > 2 ? std::max(1, args[2].toInt()) : 1;

    const QString dbPath = MakeDatabase(folder, entries);
    const QString printPdf = folder + QStringLiteral("/print.pdf");
    const QString plainPdf = folder + QStringLiteral("/plain.pdf");
    TRun print, plain;
    for (int round = 0; round < rounds; ++round) {
        const TRun p = RunChild({QStringLiteral("--child"), QStringLiteral("print"), dbPath,
                                 printPdf, QString::number(language), pictures});
        if (p.seconds < print.seconds) print = p;
        print.rssMb = std::max(print.rssMb, p.rssMb);
        const TRun q =
            RunChild({QStringLiteral("--child"), QStringLiteral("plain"), dbPath, plainPdf});
        if (q.seconds < plain.seconds) plain = q;
        plain.rssMb = std::max(plain.rssMb, q.rssMb);
    }

    std::printf("entries: %lld, best of %d run(s) each, each run a process of its own\n", entries,
                rounds);
    std::printf("Print (click on Imprime, preview, Salvar as PDF): %d pages in %.2f s (processor "
                "%.2f s), first page painted after %.3f s, peak memory %ld MB\n",
                print.pages, print.seconds, print.cpu, print.firstPage, print.rssMb);
    std::printf("plain QPainter loop (rows from the engine, the same pages into a PDF): %d pages "
                "in %.2f s (processor %.2f s), peak memory %ld MB\n",
                plain.pages, plain.seconds, plain.cpu, plain.rssMb);
    if (language <= 1) {
        std::printf("first page: %s\n", qPrintable(SamePage(printPdf, plainPdf, 1)));
        std::printf("last page: %s\n",
                    qPrintable(SamePage(printPdf, plainPdf, std::max(1, print.pages))));
    }
    const double speed = plain.seconds / print.seconds;
    std::printf("goal: Print at least 0.9x the plain loop's speed: %.2fx (%.2f of the goal)\n",
                speed, speed / 0.9);
    // On a loaded machine the wall times say more of the neighbours than of the two runs.
    const double cpuSpeed = plain.cpu / print.cpu;
    std::printf("      the same by processor time: %.2fx (%.2f of the goal)\n", cpuSpeed,
                cpuSpeed / 0.9);
    std::printf("goal: peak memory of Print at most 250 MB: %ld MB (%.2f of the goal)\n",
                print.rssMb, print.rssMb / 250.0);
    std::printf("goal: first page within 1 s: %.3f s (%.2f of the goal)\n", print.firstPage,
                print.firstPage / 1.0);
    return print.pages == plain.pages ? 0 : 1;
}
