// Pages per second of a two-column listing written as PDF: the report engine against a
// plain QPainter loop that draws the same texts at the same places.
//
//   bench_print_listing [rows=100000] [folder]
#include "platform/base/FormatSettings.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/db/sqlite/SqliteDriver.h"
#include "platform/db/sqlite/SqliteStmt.h"
#include "platform/print/TReport.h"
#include "platform/print/TReportBand.h"
#include "platform/print/items/TReportDBText.h"
#include "platform/print/items/TReportLabel.h"
#include "platform/print/items/TReportSysData.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdio>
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
    return int(QString::fromLatin1(file.readAll())
                   .count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

long MaxRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

template <class F> double Seconds(F&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SqliteDriver::Register();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir temp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();

    const QString dbPath = folder + QStringLiteral("/bench-print.db");
    QFile::remove(dbPath);
    CreateTable(dbPath, rows);
    TDatabase database;
    database.SetDatabaseName(QStringLiteral("Data_Base"));
    database.Params().Add(QStringLiteral("PATH=") + dbPath);

    TReport report;
    BuildListing(report);
    const QString enginePdf = folder + QStringLiteral("/engine.pdf");
    const QString plainPdf = folder + QStringLiteral("/plain.pdf");

    // Warm the font caches of both paths on a few rows.
    {
        auto warm = OpenListing();
        report.SetDataSet(warm.get());
        report.ExportToPdf(enginePdf);
        PlainLoop(*warm, plainPdf, report.Font());
    }

    // Alternate the two, three times, and keep each one's best: the first big run also pays for
    // growing the process's heap.
    double engineSeconds = 1e9, plainSeconds = 1e9;
    int enginePages = 0, plainPages = 0;
    long engineRss = 0;
    for (int round = 0; round < 3; ++round) {
        auto engineRows = OpenListing();
        report.SetDataSet(engineRows.get());
        engineSeconds = std::min(engineSeconds, Seconds([&] { report.ExportToPdf(enginePdf); }));
        enginePages = PdfPages(enginePdf);
        if (round == 0) engineRss = MaxRssMb();
        report.SetDataSet(nullptr);
        engineRows.reset();

        auto plainRows = OpenListing();
        plainSeconds =
            std::min(plainSeconds,
                     Seconds([&] { plainPages = PlainLoop(*plainRows, plainPdf, report.Font()); }));
    }

    const double enginePps = enginePages / engineSeconds, plainPps = plainPages / plainSeconds;
    std::printf("rows: %d\n", rows);
    std::printf("engine: %d pages in %.2f s = %.1f pages/s (max RSS after it %ld MB)\n",
                enginePages, engineSeconds, enginePps, engineRss);
    std::printf("plain QPainter: %d pages in %.2f s = %.1f pages/s\n", plainPages, plainSeconds,
                plainPps);
    std::printf("ratio engine/plain: %.2f of the plain loop's speed (%.2fx its time)\n",
                enginePps / plainPps, engineSeconds / plainSeconds);

    // The preview's road keeps every page's display list.
    auto previewRows = OpenListing();
    report.SetDataSet(previewRows.get());
    size_t kept = 0;
    const double prepareSeconds = Seconds([&] { kept = report.Prepare().size(); });
    std::printf("preview (all pages kept): %zu pages in %.2f s, max RSS %ld MB\n", kept,
                prepareSeconds, MaxRssMb());
    return enginePages == plainPages ? 0 : 1;
}
