/*
 * Exports, prints and paints the fixture's report, then checks the result from outside: by
 * counting page dictionaries in the PDF bytes, or by reading pixels of a painted image. Each test
 * fills the ITEM table, opens the query and only then lays out or prints, since the report takes
 * its rows from that open query. The expected page counts depend on how many rows are added, so
 * changing a row count or a band's height can upset them. Files go to the fixture's folder, except
 * that the sample report can be sent elsewhere.
 */
#include "ReportFixture.h"
#include "platform/base/Exception.h"
#include "platform/print/TPagePainter.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

namespace {

// A file that cannot be opened reads as empty, so a missing PDF fails the "%PDF" check and counts
// as 0 pages instead of stopping the test.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pages in a PDF as Qt writes it: one "/Type /Page" dictionary each.
int PdfPages(const QString& path) {
    // Latin-1 turns each byte into one character, so the compressed streams in the file cannot
    // spoil the conversion.
    const QString pdf = QString::fromLatin1(ReadAll(path));
    // The lookahead refuses a letter after "/Page": "/Type /Page" counts, while "/Type /Pages",
    // the page tree's node, does not.
    return int(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

} // namespace

// A PDF gets every page; a second export replaces the first; the output device set to
// a PDF file prints there without a dialog.
TEST_F(ReportFixture, PdfHasEveryPage) {
    AddRows(150);
    OpenQuery();
    const int pages = int(report_->Prepare().size());
    // With fewer pages the comparison below would say little about a report that runs over
    // several.
    ASSERT_GE(pages, 3);
    const QString path = folder_.Path(QStringLiteral("listing.pdf"));
    report_->ExportToPdf(path);
    EXPECT_TRUE(ReadAll(path).startsWith("%PDF"));
    EXPECT_EQ(PdfPages(path), pages);

    // Leaves few enough rows for one page. Exporting to the same path must then give a count of 1;
    // a file that was added to would still show the old pages.
    Exec(QStringLiteral("DELETE FROM ITEM WHERE CODE > 10"));
    OpenQuery();
    // Print() takes its target from these two settings, so both must be in place before the call.
    report_->SetOutputDevice(TOutputDevice::odPdfFile);
    report_->SetPdfFileName(path);
    report_->Print();
    EXPECT_EQ(PdfPages(path), 1);
}

// A PDF that cannot be written fails with a message naming the file; a run that fails
// half-way leaves an existing file as it was.
TEST_F(ReportFixture, PdfThatCannotBeWrittenFails) {
    AddRows(100);
    OpenQuery();
    const QString missingFolder = folder_.Path(QStringLiteral("no/such/folder/x.pdf"));
    const QString folder = folder_.Path();
    // Three kinds of bad target: a folder that does not exist, a path that is itself a folder, and
    // an empty name. The message must quote the path as given in each case.
    for (const QString& path : {missingFolder, folder, QString()}) {
        SCOPED_TRACE(path.toStdString());
        try {
            report_->ExportToPdf(path);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("PDF"))) << e.what();
            EXPECT_TRUE(e.Message().contains(QLatin1Char('"') + path + QLatin1Char('"')))
                << e.what();
        }
    }
    // The export must not create the missing folders on its way to failing.
    EXPECT_FALSE(QFile::exists(missingFolder));

    const QString existing = folder_.Path(QStringLiteral("old.pdf"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // Throws at record 80 of 100, when the run is well under way, so the test covers a failure
    // after work has begun and not one at the start.
    detail_->BeforePrint = [&](TReportBand&, bool&) {
        if (query_->RecNo() == 80) throw Exception(QStringLiteral("handler failed"));
    };
    EXPECT_THROW(report_->ExportToPdf(existing), Exception);
    EXPECT_EQ(ReadAll(existing), QByteArray("old"));
    // No half-written copy left beside it either.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*pdf*")}, QDir::Files),
              QStringList({QStringLiteral("old.pdf")}));
}

// Printing without a dialog honours the printer's page range and copies.
TEST_F(ReportFixture, PrinterGetsItsRangeAndCopies) {
    AddRows(150);
    OpenQuery();
    ASSERT_GE(report_->Prepare().size(), 3u);
    struct Case {
        int from, to, copies, pages;
    };
    // The last number is the sheets expected with copies written out: pages 2 to 3 once give 2,
    // page 3 twice gives 2. The range 0 to 0 means no range is set, and its 6 is three pages
    // twice, so this case needs the 150 rows to make exactly three pages.
    for (const Case& c : {Case{2, 3, 1, 2}, Case{0, 0, 2, 6}, Case{3, 3, 2, 2}}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = folder_.Path(QStringLiteral("printed.pdf"));
        printer.setOutputFileName(path);
        if (c.from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(c.from, c.to);
        }
        printer.setCopyCount(c.copies);
        report_->Print(printer);
        // A printer that handles copies itself gets each page once, so the count is divided: 6 / 2
        // = 3 for the whole report.
        EXPECT_EQ(PdfPages(path), printer.supportsMultipleCopies() ? c.pages / c.copies : c.pages)
            << c.from << "-" << c.to << " x" << c.copies;
    }
}

// The painter puts each element where the display list says, at any scale.
TEST_F(ReportFixture, PaintingFollowsTheDisplayList) {
    AddRows(3);
    OpenQuery();
    const TReportPage page = report_->Prepare()[0];
    const double scale = 4; // pixels per millimetre
    // An A4 sheet at 4 pixels per millimetre: 840 by 1188 pixels. The fill matters because a new
    // QImage holds undefined pixels.
    QImage image(qRound(210 * scale), qRound(297 * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TPagePainter::Paint(painter, page, scale);
    }
    // Takes millimetres, as the display list does, and rounds to the nearest pixel.
    auto at = [&](double xMm, double yMm) {
        return image.pixelColor(qRound(xMm * scale), qRound(yMm * scale));
    };
    const QRectF band = Item(page, QStringLiteral("Columns")).rect;
    // The column header's silver, away from its titles' letters.
    EXPECT_EQ(at(band.right() - 2, band.center().y()), QColor(192, 192, 192));
    EXPECT_EQ(at(band.right() + 2, band.center().y()), QColor(Qt::white));
    // The header rule, one screen dot thick: ink within a pixel of it, none 0.6 mm off.
    const QRectF rule = Item(page, QStringLiteral("Rule")).rect;
    const int ruleY = qRound(rule.top() * scale), ruleX = qRound(rule.center().x() * scale);
    int darkest = 255;
    // A thin line can fall between two pixel rows and be blended into both, so the darkest of
    // three rows is taken and a mid grey is enough.
    for (int y = ruleY - 1; y <= ruleY + 1; ++y)
        darkest = std::min(darkest, image.pixelColor(ruleX, y).lightness());
    EXPECT_LT(darkest, 160);
    // 0.6 mm is 2.4 pixels at this scale, just clear of the rows searched above.
    EXPECT_EQ(at(rule.center().x(), rule.top() + 0.6), QColor(Qt::white));
    EXPECT_EQ(at(rule.center().x(), rule.top() - 0.6), QColor(Qt::white));
    // Some ink inside the first row's code frame (right-aligned "1"), none left of it.
    const QRectF code = Item(page, QStringLiteral("Code")).rect;
    int inkRight = 0, inkLeft = 0;
    // Splits the frame at its centre and adds 1 to the matching counter for each dark pixel.
    // Right-aligned text as short as "1" must leave the left half empty.
    for (int x = qRound(code.left() * scale); x < qRound(code.right() * scale); ++x)
        for (int y = qRound(code.top() * scale); y < qRound(code.bottom() * scale); ++y)
            (x > code.center().x() * scale ? inkRight : inkLeft) +=
                image.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(inkRight, 0);
    EXPECT_EQ(inkLeft, 0);
}

// A sample of everything, for looking at: set QUIRA_SAMPLE_DIR to keep the PDF there.
TEST_F(ReportFixture, SampleReport) {
    auto* logo = header_->Add<TReportImage>(QStringLiteral("Logo"));
    logo->SetBounds(4, 2, 145, 47);
    logo->SetStretch(true);
    // Twice the frame's size, 290 by 94 for 145 by 47, so fitting it to the frame keeps its
    // proportions.
    QImage picture(290, 94, QImage::Format_RGB32);
    picture.fill(QColor(30, 60, 140));
    {
        QPainter p(&picture);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Arial"), 28, QFont::Bold));
        p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("LOGO"));
    }
    logo->SetPicture(picture);
    auto* memo = detail_->Add<TReportMemo>(QStringLiteral("Note"));
    memo->SetBounds(591, 0, 126, 17);
    memo->SetDataField(QStringLiteral("NOTE"));
    memo->SetStretch(true);
    auto* noteTitle = columns_->Add<TReportLabel>(QStringLiteral("NoteTitle"));
    // Same left edge and width as the memo in the detail band, so the title stands over its
    // column.
    noteTitle->SetBounds(591, 2, 126, 17);
    noteTitle->SetCaption(QStringLiteral("Observação"));
    noteTitle->SetTransparent(true);
    QFont bold = noteTitle->Font();
    bold.setBold(true);
    noteTitle->SetFont(bold);
    auto* label = footer_->Add<TReportLabel>(QStringLiteral("Product"));
    label->SetBounds(0, 4, 189, 17);
    label->SetCaption(QStringLiteral(" QUIRA - Sistemas Corporativos"));
    label->SetAlignToBand(true);
    auto* pageLabel = footer_->Add<TReportLabel>(QStringLiteral("PageLabel"));
    pageLabel->SetBounds(624, 4, 45, 17);
    pageLabel->SetCaption(QStringLiteral("Página:"));
    printedAt_->SetText(QStringLiteral("Emissão: "));
    printedAt_->SetLeft(390);

    AddRows(40, QStringLiteral("curta"));
    QStringList longNote;
    for (int i = 1; i <= 70; ++i)
        longNote
            << QStringLiteral("Linha %1 de uma observação comprida que quebra nas palavras").arg(i);
    // The text goes into the SQL literal unescaped, so it must not contain an apostrophe.
    Exec(QStringLiteral("UPDATE ITEM SET NOTE = '%1' WHERE CODE = 30")
             .arg(longNote.join(QLatin1Char('\n'))));
    Exec(QStringLiteral(
        "UPDATE ITEM SET NOTE = 'primeira linha\n\ndepois de uma linha vazia' WHERE CODE = 3"));
    Exec(QStringLiteral(
        "UPDATE ITEM SET NAME = 'Um nome bem mais comprido que a largura da coluna do nome "
        "para ver o corte na margem' WHERE CODE = 5"));
    // Opened after the updates, so that the layout reads the changed notes and names.
    OpenQuery();

    const QString folder = qEnvironmentVariable("QUIRA_SAMPLE_DIR", folder_.Path());
    const QString path = QDir(folder).filePath(QStringLiteral("sample-portrait.pdf"));
    report_->ExportToPdf(path);
    EXPECT_GE(PdfPages(path), 3);
    // The same report object is exported again with only the orientation changed, so the second
    // file also shows that a finished export does not hinder the next.
    report_->SetOrientation(QPageLayout::Landscape);
    const QString landscape = QDir(folder).filePath(QStringLiteral("sample-landscape.pdf"));
    report_->ExportToPdf(landscape);
    EXPECT_GE(PdfPages(landscape), 3);
}
