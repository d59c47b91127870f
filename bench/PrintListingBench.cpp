// What the listing's Print button costs: the preview until its first page is painted, then
// "Salvar" with the file dialog answered, until the PDF is written; against a plain QPainter
// loop that draws the same texts at the same places into a PDF. Each run is a process of its
// own, so that each one's peak memory is its own; the two alternate and each keeps its best.
//
//   bench_print_listing [rows=1000000] [folder] [rounds=2]
//   (QUIRA_BENCH_SCREENSHOTS=FOLDER saves pictures of the preview and of the progress window)
#include "platform/base/FormatSettings.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteDriver.h"
#include "platform/db/sqlite/SqliteStmt.h"
#include "platform/print/TReport.h"
#include "platform/print/TReportBand.h"
#include "platform/print/TReportPreview.h"
#include "platform/print/items/TReportDBText.h"
#include "platform/print/items/TReportLabel.h"
#include "platform/print/items/TReportSysData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr double kMm = 25.4 / 96; // millimetres per report unit
constexpr double kHeader = 66, kColumns = 20, kDetail = 17, kFooter = 33;
const QDateTime kPrinted(QDate(2024, 3, 5), QTime(14, 30, 0));

void CreateTable(const QString& path, int rows) {
    const SqliteApi::THandle db = SqliteApi::Open(path, SqliteApi::kOpenCreate);
    SqliteApi::Exec(db.get(), "CREATE TABLE HISTORICO (CODIGO NUMBER(10), DESCRICAO VARCHAR2(60));"
                              "BEGIN;");
    TSqliteStmt insert(db.get(), "INSERT INTO HISTORICO VALUES (?1, ?2)");
    for (int i = 1; i <= rows; ++i) {
        insert.Reset();
        insert.Bind(1, i);
        insert.Bind(2, QStringLiteral("Descrição do histórico número %1").arg(i));
        insert.Run();
    }
    SqliteApi::Exec(db.get(), "COMMIT;");
}

std::unique_ptr<TQuery> OpenListing() {
    auto query = std::make_unique<TQuery>();
    query->SetDatabaseName(QStringLiteral("Data_Base"));
    query->SQL().SetText(QStringLiteral("SELECT CODIGO, DESCRICAO FROM HISTORICO ORDER BY CODIGO"));
    query->Open();
    return query;
}

QFont Bold(QFont font) {
    font.setBold(true);
    return font;
}

// The listing: title, silver column header with two titles, one line per row, footer
// with a rule, the printing date and the page number.
void BuildListing(TReport& report) {
    report.SetReportTitle(QStringLiteral("Listagem Histórico"));
    report.SetPrintDateTime(kPrinted);
    TReportBand* header = report.AddBand(TBandType::btPageHeader, QStringLiteral("QRBand2"));
    header->SetHeight(kHeader);
    auto* title = header->Add<TReportLabel>(QStringLiteral("QRLabel1"));
    title->SetBounds(561, 40, 157, 23);
    title->SetAutoSize(false);
    title->SetCaption(QStringLiteral("Listagem Histórico"));
    title->SetAlignment(TAlignment::taRightJustify);
    title->SetFont(QFont(QStringLiteral("Arial"), 14));

    TReportBand* columns =
        report.AddBand(TBandType::btColumnHeader, QStringLiteral("ColumnHeaderBand1"));
    columns->SetHeight(kColumns);
    columns->SetColor(QColor(192, 192, 192));
    TReportBand* detail = report.AddBand(TBandType::btDetail, QStringLiteral("DetailBand1"));
    detail->SetHeight(kDetail);
    const struct {
        const char* title;
        const char* field;
        double left, width;
        TAlignment alignment;
    } cols[] = {{"Código", "CODIGO", 1, 93, TAlignment::taRightJustify},
                {"Descrição", "DESCRICAO", 104, 477, TAlignment::taLeftJustify}};
    for (const auto& c : cols) {
        auto* label = columns->Add<TReportLabel>(QString());
        label->SetBounds(c.left, 0, c.width, 17);
        label->SetAutoSize(false);
        label->SetCaption(QString::fromUtf8(c.title));
        label->SetFont(Bold(report.Font()));
        label->SetAlignment(c.alignment);
        label->SetTransparent(true);
        auto* text = detail->Add<TReportDBText>(QString());
        text->SetBounds(c.left, 0, c.width, 17);
        text->SetAutoSize(false);
        text->SetDataField(QString::fromLatin1(c.field));
        text->SetAlignment(c.alignment);
    }

    TReportBand* footer = report.AddBand(TBandType::btPageFooter, QStringLiteral("QRBand4"));
    footer->SetHeight(kFooter);
    footer->Frame().DrawTop = true;
    auto* printed = footer->Add<TReportSysData>(QStringLiteral("QRSysData1"));
    printed->SetBounds(451, 4, 130, 17);
    printed->SetAutoSize(false);
    auto* page = footer->Add<TReportSysData>(QStringLiteral("QRSysData2"));
    page->SetKind(TSysDataKind::sdPageNumber);
    page->SetBounds(672, 4, 46, 17);
    page->SetAutoSize(false);
    page->SetAlignment(TAlignment::taRightJustify);
}

// The same page, drawn by hand.
int PlainLoop(TDataSet& rows, const QString& path, const QFont& font) {
    QPdfWriter writer(path);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    const double s = writer.resolution() / 25.4; // pixels per millimetre
    auto rect = [s](double xMm, double yMm, double wUnits, double hUnits) {
        return QRectF(xMm * s, yMm * s, wUnits * kMm * s, hUnits * kMm * s);
    };
    const QFont bold = Bold(font), big(QStringLiteral("Arial"), 14);
    const double firstRow = 10 + (kHeader + kColumns) * kMm;
    const double footerTop = 297 - 10 - kFooter * kMm;
    const int perPage = int(std::floor((footerTop - firstRow) / (kDetail * kMm) + 1e-9));
    const int right = Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine;
    const int left = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    const QString printed = FormatSettings::DateToStr(kPrinted.date()) + QLatin1Char(' ') +
                            kPrinted.time().toString(QStringLiteral("HH:mm:ss"));
    rows.First();
    int pages = 0;
    do {
        if (pages++ > 0) writer.newPage();
        painter.setFont(big);
        painter.setPen(Qt::black);
        painter.drawText(rect(10 + 561 * kMm, 10 + 40 * kMm, 157, 23), right,
                         QStringLiteral("Listagem Histórico"));
        painter.fillRect(rect(10, 10 + kHeader * kMm, 718.11, kColumns), QColor(192, 192, 192));
        painter.setFont(bold);
        painter.drawText(rect(10 + 1 * kMm, 10 + kHeader * kMm, 93, 17), right,
                         QStringLiteral("Código"));
        painter.drawText(rect(10 + 104 * kMm, 10 + kHeader * kMm, 477, 17), left,
                         QStringLiteral("Descrição"));
        painter.setFont(font);
        for (int i = 0; i < perPage && !rows.Eof(); ++i, rows.Next()) {
            const double y = firstRow + i * kDetail * kMm;
            painter.drawText(rect(10 + 1 * kMm, y, 93, 17), right, rows.Fields(0)->DisplayText());
            painter.drawText(rect(10 + 104 * kMm, y, 477, 17), left, rows.Fields(1)->DisplayText());
        }
        painter.setPen(QPen(Qt::black, kMm * s, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(10 * s, footerTop * s), QPointF(200 * s, footerTop * s));
        painter.setPen(Qt::black);
        painter.drawText(rect(10 + 451 * kMm, footerTop + 4 * kMm, 130, 17), left, printed);
        painter.drawText(rect(10 + 672 * kMm, footerTop + 4 * kMm, 46, 17), right,
                         QString::number(pages));
    } while (!rows.Eof());
    return pages;
}

int PdfPages(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    int pages = 0;
    // Read in pieces: the file of a long listing is large.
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

long MaxRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the action on the next modal window of that class, from inside its modal loop.
void OnModal(const char* className, std::function<void(QWidget*)> action) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, className, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->inherits(className) || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start(1);
}

// One run in this process: prints "seconds first-page-seconds pages max-rss-MB".
int Child(const QString& kind, const QString& dbPath, const QString& pdf) {
    TDatabase database;
    database.SetDatabaseName(QStringLiteral("Data_Base"));
    database.Params().Add(QStringLiteral("PATH=") + dbPath);
    TReport report;
    BuildListing(report);
    auto rows = OpenListing();
    double seconds = 0, firstPage = 0;
    int pages = 0;
    const auto start = std::chrono::steady_clock::now();
    if (kind == QLatin1String("plain")) {
        pages = PlainLoop(*rows, pdf, report.Font());
        seconds = Since(start);
    } else {
        // The Print button's road: the preview, then its save button and the file dialog.
        report.SetDataSet(rows.get());
        OnModal("TReportPreview", [&](QWidget* preview) {
            QWidget* view = preview->findChild<QWidget*>(QStringLiteral("PageView"));
            view->repaint();
            firstPage = Since(start);
            // Pictures of the preview and of the save's progress window, when asked for.
            const QString pictures = qEnvironmentVariable("QUIRA_BENCH_SCREENSHOTS");
            if (!pictures.isEmpty()) {
                preview->grab().save(pictures + QStringLiteral("/print-preview.png"));
                auto* poll = new QTimer(preview);
                QObject::connect(poll, &QTimer::timeout, [poll, preview, pictures] {
                    auto* progress = preview->findChild<QWidget*>(QStringLiteral("ProgressDialog"));
                    if (!progress || !progress->isVisible()) return;
                    poll->stop();
                    QTimer::singleShot(200, progress, [progress, pictures] {
                        progress->grab().save(pictures + QStringLiteral("/print-progress.png"));
                    });
                });
                poll->start(20);
            }
            OnModal("QFileDialog", [&](QWidget* window) {
                auto* dialog = static_cast<QFileDialog*>(window);
                dialog->selectFile(pdf);
                QMetaObject::invokeMethod(dialog, "accept");
            });
            preview->findChild<QAbstractButton*>(QStringLiteral("B_Save"))->click();
            seconds = Since(start);
            preview->close();
        });
        report.Preview();
        pages = PdfPages(pdf);
    }
    std::printf("%.4f %.4f %d %ld\n", seconds, firstPage, pages, MaxRssMb());
    return 0;
}

struct TRun {
    double seconds = 1e9, firstPage = 0;
    int pages = 0;
    long rssMb = 0;
};

TRun RunChild(const QString& kind, const QString& dbPath, const QString& pdf) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), kind, dbPath, pdf});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "bench_print_listing: the %s run failed: %s\n", qPrintable(kind),
                     child.readAllStandardError().constData());
        std::exit(1);
    }
    const QStringList f = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
    TRun run;
    if (f.size() >= 4) {
        run.seconds = f[0].toDouble();
        run.firstPage = f[1].toDouble();
        run.pages = f[2].toInt();
        run.rssMb = f[3].trimmed().toLong();
    }
    return run;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SqliteDriver::Register();
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == QLatin1String("--child"))
        return Child(args[1], args[2], args[3]);

    const int rows = args.size() > 0 ? args[0].toInt() : 1000000;
    QTemporaryDir temp;
    const QString folder = args.size() > 1 ? args[1] : temp.path();
    const int rounds = args.size() > 2 ? std::max(1, args[2].toInt()) : 2;

    const QString dbPath = folder + QStringLiteral("/bench-print.db");
    QFile::remove(dbPath);
    CreateTable(dbPath, rows);
    const QString enginePdf = folder + QStringLiteral("/engine.pdf");
    const QString plainPdf = folder + QStringLiteral("/plain.pdf");

    TRun engine, plain;
    for (int round = 0; round < rounds; ++round) {
        const TRun e = RunChild(QStringLiteral("engine"), dbPath, enginePdf);
        if (e.seconds < engine.seconds) engine = e;
        engine.rssMb = std::max(engine.rssMb, e.rssMb);
        const TRun p = RunChild(QStringLiteral("plain"), dbPath, plainPdf);
        if (p.seconds < plain.seconds) plain = p;
        plain.rssMb = std::max(plain.rssMb, p.rssMb);
    }

    std::printf("rows: %d, best of %d runs each\n", rows, rounds);
    std::printf("Print button (preview, then save as PDF): %d pages in %.2f s, first page shown "
                "after %.3f s, peak memory %ld MB\n",
                engine.pages, engine.seconds, engine.firstPage, engine.rssMb);
    std::printf("plain QPainter loop: %d pages in %.2f s, peak memory %ld MB\n", plain.pages,
                plain.seconds, plain.rssMb);
    const double speed = plain.seconds / engine.seconds;
    std::printf("goal: speed at least 0.9x the plain loop: %.2fx (%.2f of the goal)\n", speed,
                speed / 0.9);
    std::printf("goal: peak memory at most 250 MB: %ld MB (%.2f of the goal)\n", engine.rssMb,
                engine.rssMb / 250.0);
    std::printf("goal: first page within 1 s: %.3f s (%.2f of the goal)\n", engine.firstPage,
                engine.firstPage / 1.0);
    return engine.pages == plain.pages ? 0 : 1;
}
