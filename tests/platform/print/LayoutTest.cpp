#include "ReportFixture.h"
#include "platform/print/TTextMetrics.h"

#include <QBuffer>
#include <QPointer>

namespace {

void ExpectRect(const TDisplayItem& item, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(item.rect.x(), x);
    EXPECT_DOUBLE_EQ(item.rect.y(), y);
    EXPECT_DOUBLE_EQ(item.rect.width(), w);
    EXPECT_DOUBLE_EQ(item.rect.height(), h);
}

} // namespace

// A position given in either unit lands on paper at exactly the converted place: margin,
// bands above, then the item's own offset.
TEST_F(ReportFixture, PositionsInBothUnitsConvertExactly) {
    struct Case {
        TReportUnits units;
        QMarginsF margins;
        double header, columns; // band heights
        double left, top, width, height;
    };
    const Case cases[] = {
        {TReportUnits::ruUnits96, {10, 10, 10, 10}, 56, 20, 4, 2, 145, 47},
        {TReportUnits::ruUnits96, {10, 10, 10, 10}, 66, 20, 104, 0, 477, 17},
        {TReportUnits::ruMillimetres, {6.35, 6.35, 6.35, 19.05}, 38.1, 0, 107.95, 0, 85.461, 3.704},
        {TReportUnits::ruMillimetres,
         {6.35, 6.35, 6.35, 19.05},
         38.1,
         0,
         0.529,
         0.0,
         11.113,
         3.704},
    };
    AddRows(2);
    for (const Case& c : cases) {
        const double toMm = c.units == TReportUnits::ruUnits96 ? 25.4 / 96 : 1.0;
        TReport report;
        report.SetUnits(c.units);
        report.SetMarginsMm(c.margins);
        TReportBand* header = report.AddBand(TBandType::btPageHeader, QStringLiteral("H"));
        header->SetHeight(c.header);
        auto* inHeader = header->Add<TReportLabel>(QStringLiteral("InHeader"));
        inHeader->SetBounds(c.left, c.top, c.width, c.height);
        inHeader->SetAutoSize(false);
        inHeader->SetCaption(QStringLiteral("x"));
        if (c.columns > 0)
            report.AddBand(TBandType::btColumnHeader, QStringLiteral("C"))->SetHeight(c.columns);
        TReportBand* detail = report.AddBand(TBandType::btDetail, QStringLiteral("D"));
        detail->SetHeight(c.height);
        auto* inDetail = detail->Add<TReportDBText>(QStringLiteral("InDetail"));
        inDetail->SetBounds(c.left, c.top, c.width, c.height);
        inDetail->SetAutoSize(false);
        inDetail->SetDataField(QStringLiteral("NAME"));
        report.SetDataSet(OpenQuery());

        const std::vector<TReportPage> pages = report.Prepare();
        ASSERT_EQ(pages.size(), 1u);
        const double x = c.margins.left() + c.left * toMm;
        ExpectRect(Item(pages[0], QStringLiteral("InHeader")), x, c.margins.top() + c.top * toMm,
                   c.width * toMm, c.height * toMm);
        const std::vector<const TDisplayItem*> rows = pages[0].FindAll(QStringLiteral("InDetail"));
        ASSERT_EQ(rows.size(), 2u);
        const double firstRow = c.margins.top() + c.header * toMm + c.columns * toMm;
        ExpectRect(*rows[1], x, firstRow + c.height * toMm + c.top * toMm, c.width * toMm,
                   c.height * toMm);
    }
}

// Switching units keeps everything where it was on paper.
TEST_F(ReportFixture, SwitchingUnitsConvertsGeometry) {
    const std::vector<TReportPage> before = report_->Prepare();
    report_->SetUnits(TReportUnits::ruMillimetres);
    EXPECT_DOUBLE_EQ(header_->Height(), Mm(kHeader));
    EXPECT_DOUBLE_EQ(rule_->Width(), Mm(718));
    EXPECT_DOUBLE_EQ(header_->Width(), 190);
    const std::vector<TReportPage> after = report_->Prepare();
    const TDisplayItem& a = Item(before[0], QStringLiteral("Rule"));
    const TDisplayItem& b = Item(after[0], QStringLiteral("Rule"));
    EXPECT_NEAR(a.rect.left(), b.rect.left(), 1e-9);
    EXPECT_NEAR(a.rect.top(), b.rect.top(), 1e-9);
    EXPECT_NEAR(a.rect.right(), b.rect.right(), 1e-9);
}

// Aligned to the band's right edge, the item ends at the printable width whatever its
// Left, on portrait and landscape pages, sized to its text or not; to the left edge it
// starts at the margin.
TEST_F(ReportFixture, AlignmentToTheBandEdges) {
    struct Case {
        QPageLayout::Orientation orientation;
        bool autoSize;
        TAlignment alignment;
        double expectedLeft; // NaN: from the right edge
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {QPageLayout::Portrait, false, TAlignment::taRightJustify, nan},
        {QPageLayout::Portrait, true, TAlignment::taRightJustify, nan},
        {QPageLayout::Landscape, false, TAlignment::taRightJustify, nan},
        {QPageLayout::Landscape, true, TAlignment::taRightJustify, nan},
        {QPageLayout::Portrait, false, TAlignment::taLeftJustify, 10},
        {QPageLayout::Landscape, true, TAlignment::taLeftJustify, 10},
    };
    TTextMetrics metrics;
    const double textWidth = metrics.WidthMm(title_->Font(), title_->Caption());
    for (const Case& c : cases) {
        report_->SetOrientation(c.orientation);
        title_->SetLeft(300); // ignored when aligned to the band
        title_->SetAutoSize(c.autoSize);
        title_->SetAlignment(c.alignment);
        const double bandRight = c.orientation == QPageLayout::Portrait ? 200 : 287;
        const double width = c.autoSize ? textWidth : Mm(157);
        const std::vector<TReportPage> pages = report_->Prepare();
        const TDisplayItem& title = Item(pages[0], QStringLiteral("Title"));
        EXPECT_NEAR(title.rect.width(), width, 1e-9);
        if (std::isnan(c.expectedLeft)) {
            EXPECT_DOUBLE_EQ(title.rect.right(), bandRight);
        } else {
            EXPECT_DOUBLE_EQ(title.rect.left(), c.expectedLeft);
        }
        EXPECT_EQ(title.alignment,
                  c.alignment == TAlignment::taRightJustify ? Qt::AlignRight : Qt::AlignLeft);
    }
    // A right-justified text sized to its text keeps its right edge where it was.
    title_->SetAlignToBand(false);
    title_->SetAutoSize(true);
    title_->SetAlignment(TAlignment::taRightJustify);
    title_->SetLeft(100);
    report_->SetOrientation(QPageLayout::Portrait);
    const std::vector<TReportPage> pages = report_->Prepare();
    const TDisplayItem& title = Item(pages[0], QStringLiteral("Title"));
    EXPECT_NEAR(title.rect.right(), 10 + Mm(100 + 157), 1e-9);
}

// Landscape widens the bands from 718 to 1047 units and brings the footer up.
TEST_F(ReportFixture, LandscapePageWidths) {
    EXPECT_EQ(detail_->Width(), 718);
    EXPECT_EQ(columns_->Width(), 718);
    report_->SetOrientation(QPageLayout::Landscape);
    EXPECT_EQ(detail_->Width(), 1047);
    EXPECT_EQ(footer_->Width(), 1047);
    AddRows(60);
    OpenQuery();
    const std::vector<TReportPage> pages = report_->Prepare();
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages[0].sizeMm, QSizeF(297, 210));
    const TDisplayItem& number = Item(pages[0], QStringLiteral("PageNumber"));
    EXPECT_DOUBLE_EQ(number.rect.right(), 287);
    EXPECT_DOUBLE_EQ(number.rect.top(), FooterTop(210) + Mm(4));
    const TDisplayItem& band = Item(pages[0], QStringLiteral("Columns"));
    EXPECT_DOUBLE_EQ(band.rect.width(), 277);
}

// Header, column header and footer on every page, first and last included; rows in the
// dataset's order from its first row, each once, none below the footer's top; page
// numbers count up; the dataset is back on its row afterwards.
TEST_F(ReportFixture, EveryPageHasItsHeadersFooterAndNumber) {
    AddRows(150);
    TQuery* query = OpenQuery(QStringLiteral("CODE DESC"));
    query->SetRecNo(5);
    const std::vector<TReportPage> pages = report_->Prepare();
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(query->RecNo(), 5);

    QStringList codes;
    for (const TReportPage& page : pages) {
        SCOPED_TRACE(page.number);
        ExpectRect(Item(page, QStringLiteral("Rule")), 10, 10 + Mm(49 + 2.5), Mm(718), 0);
        const TDisplayItem& band = Item(page, QStringLiteral("Columns"));
        ExpectRect(band, 10, 10 + Mm(kHeader), 190, Mm(kColumns));
        EXPECT_EQ(band.kind, TDisplayItem::Rect);
        EXPECT_EQ(band.color, QColor(192, 192, 192));
        ExpectRect(Item(page, QStringLiteral("CodeTitle")), 10 + Mm(1), 10 + Mm(kHeader + 2),
                   Mm(93), Mm(17));
        const TDisplayItem& number = Item(page, QStringLiteral("PageNumber"));
        EXPECT_EQ(number.text, QString::number(page.number));
        EXPECT_DOUBLE_EQ(number.rect.top(), FooterTop() + Mm(4));
        EXPECT_EQ(Item(page, QStringLiteral("PrintedAt")).text,
                  QStringLiteral("05/03/2024 14:30:00"));
        const TDisplayItem& frame = Item(page, QStringLiteral("Footer"));
        EXPECT_EQ(frame.kind, TDisplayItem::Line);
        EXPECT_DOUBLE_EQ(frame.rect.top(), FooterTop());

        const std::vector<const TDisplayItem*> rows = page.FindAll(QStringLiteral("Code"));
        ASSERT_FALSE(rows.empty());
        EXPECT_DOUBLE_EQ(rows.front()->rect.top(), FirstDetailTop());
        EXPECT_LE(rows.back()->rect.bottom(), FooterTop() + 1e-9);
        // A page ends only when the next row would not fit.
        if (page.number < int(pages.size())) {
            EXPECT_GT(rows.back()->rect.bottom() + Mm(kDetail), FooterTop());
        }
        for (const TDisplayItem* row : rows)
            codes << row->text;
    }
    QStringList expected;
    for (int i = 150; i >= 1; --i)
        expected << QString::number(i);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Name")).first(), QStringLiteral("Item 150"));
}

// With no rows, or no dataset at all, the report is one page with header and footer.
TEST_F(ReportFixture, EmptyReportIsOnePage) {
    for (bool withDataSet : {true, false}) {
        SCOPED_TRACE(withDataSet);
        if (withDataSet)
            OpenQuery();
        else
            report_->SetDataSet(nullptr);
        const std::vector<TReportPage> pages = report_->Prepare();
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NE(pages[0].Find(QStringLiteral("Title")), nullptr);
        EXPECT_NE(pages[0].Find(QStringLiteral("Columns")), nullptr);
        EXPECT_EQ(Item(pages[0], QStringLiteral("PageNumber")).text, QStringLiteral("1"));
        EXPECT_EQ(pages[0].Find(QStringLiteral("Code")), nullptr);
    }
}

// A stretching memo wraps at words, keeps empty lines, and grows its band: the next row
// starts below the last line.
TEST_F(ReportFixture, StretchingMemoGrowsItsBand) {
    auto* memo = detail_->Add<TReportMemo>(QStringLiteral("Note"));
    memo->SetBounds(600, 0, 100, 17);
    memo->SetDataField(QStringLiteral("NOTE"));
    memo->SetStretch(true);
    AddRows(2, QStringLiteral("alpha beta gamma delta epsilon zeta eta theta\r\n\r\nlast"));
    OpenQuery();
    const std::vector<TReportPage> pages = report_->Prepare();
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<const TDisplayItem*> lines = pages[0].FindAll(QStringLiteral("Note"));
    TTextMetrics metrics;
    const double lineHeight = metrics.LineHeightMm(memo->Font());
    const QStringList wrapped = metrics.Wrap(
        memo->Font(), QStringLiteral("alpha beta gamma delta epsilon zeta eta theta"), Mm(100));
    ASSERT_GE(wrapped.size(), 2);
    const int perRow = int(wrapped.size()) + 1; // the empty line prints nothing
    ASSERT_EQ(int(lines.size()), 2 * perRow);

    QStringList words;
    for (int i = 0; i < perRow - 1; ++i) {
        EXPECT_DOUBLE_EQ(lines[i]->rect.top(), FirstDetailTop() + i * lineHeight);
        EXPECT_LE(metrics.WidthMm(memo->Font(), lines[i]->text), Mm(100) + 1e-9);
        words << lines[i]->text.split(QLatin1Char(' '));
    }
    EXPECT_EQ(words.join(QLatin1Char(' ')),
              QStringLiteral("alpha beta gamma delta epsilon zeta eta theta"));
    EXPECT_EQ(lines[perRow - 1]->text, QStringLiteral("last"));
    EXPECT_DOUBLE_EQ(lines[perRow - 1]->rect.top(), FirstDetailTop() + perRow * lineHeight);

    const double grown = (perRow + 1) * lineHeight; // taller than the 17-unit band
    ASSERT_GT(grown, Mm(kDetail));
    const std::vector<const TDisplayItem*> codes = pages[0].FindAll(QStringLiteral("Code"));
    EXPECT_NEAR(codes[1]->rect.top(), FirstDetailTop() + grown, 1e-9);
    EXPECT_NEAR(lines[perRow]->rect.top(), FirstDetailTop() + grown, 1e-9);
}

// A memo longer than a page breaks between lines across pages: every line once, in
// order, each page's part right under the column header, none over the footer; the
// band's other items print once; the next row follows the memo's end.
TEST_F(ReportFixture, MemoLongerThanAPageBreaksAcrossPages) {
    auto* memo = detail_->Add<TReportMemo>(QStringLiteral("Note"));
    memo->SetBounds(600, 0, 100, 17);
    memo->SetDataField(QStringLiteral("NOTE"));
    memo->SetStretch(true);
    QStringList text;
    for (int i = 1; i <= 150; ++i)
        text << QStringLiteral("line %1").arg(i);
    AddRows(1, text.join(QLatin1Char('\n')));
    Exec(QStringLiteral("INSERT INTO ITEM VALUES (2, 'after', NULL, NULL)"));
    AddRows(0);
    // A short row first, so that the long one must leave page 1 and break on its own.
    Exec(QStringLiteral("UPDATE ITEM SET CODE = 0 WHERE NAME = 'after'"));
    Exec(QStringLiteral("INSERT INTO ITEM VALUES (-1, 'first', 'short', NULL)"));
    OpenQuery();

    const std::vector<TReportPage> pages = report_->Prepare();
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(
        TextsOf(pages, QStringLiteral("Name")),
        QStringList({QStringLiteral("first"), QStringLiteral("after"), QStringLiteral("Item 1")}));
    QStringList expected = text;
    expected.prepend(QStringLiteral("short"));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Note")), expected);

    for (const TReportPage& page : pages) {
        SCOPED_TRACE(page.number);
        const std::vector<const TDisplayItem*> lines = page.FindAll(QStringLiteral("Note"));
        ASSERT_FALSE(lines.empty());
        EXPECT_DOUBLE_EQ(lines.front()->rect.top(), FirstDetailTop());
        EXPECT_LE(lines.back()->rect.bottom(), FooterTop() + 1e-6);
        EXPECT_NE(page.Find(QStringLiteral("Title")), nullptr);
        EXPECT_NE(page.Find(QStringLiteral("PageNumber")), nullptr);
    }
}

// Bad input: a field the dataset lacks prints nothing; contents that are no picture
// leave an empty frame.
TEST_F(ReportFixture, BadInputPrintsEmpty) {
    AddRows(1);
    name_->SetDataField(QStringLiteral("NO_SUCH_FIELD"));
    auto* logo = header_->Add<TReportImage>(QStringLiteral("Logo"));
    logo->SetBounds(4, 2, 145, 47);
    logo->SetStretch(true);
    EXPECT_FALSE(logo->LoadFromData(QByteArray("not a picture")));
    OpenQuery();
    const std::vector<TReportPage> pages = report_->Prepare();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Find(QStringLiteral("Name")), nullptr);
    EXPECT_EQ(Item(pages[0], QStringLiteral("Code")).text, QStringLiteral("1"));
    const TDisplayItem& frame = Item(pages[0], QStringLiteral("Logo"));
    ExpectRect(frame, 10 + Mm(4), 10 + Mm(2), Mm(145), Mm(47));
    EXPECT_TRUE(frame.image.isNull());

    // A real picture fills the frame.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    EXPECT_TRUE(logo->LoadFromData(png));
    const TReportPage withPicture = report_->Prepare()[0];
    const TDisplayItem& filled = Item(withPicture, QStringLiteral("Logo"));
    EXPECT_EQ(filled.image.size(), QSize(20, 10));
    EXPECT_DOUBLE_EQ(filled.rect.width(), Mm(145));
}

// Events: the report's once per run, headers' once per page, the detail's once per row
// (and it may skip the row); a handler reads and sets an image's tag to load it once.
// Switched-off bands and items print nothing.
TEST_F(ReportFixture, BeforePrintEventsAndSwitches) {
    AddRows(100);
    OpenQuery();
    auto* logo = header_->Add<TReportImage>(QStringLiteral("Logo"));
    logo->SetBounds(4, 2, 145, 47);
    int runs = 0, headers = 0, rows = 0, loads = 0;
    report_->BeforePrint = [&](TReport&) {
        ++runs;
        if (logo->Tag() == 0) {
            logo->SetTag(1);
            ++loads;
        }
    };
    header_->BeforePrint = [&](TReportBand& band, bool&) {
        EXPECT_EQ(&band, header_);
        ++headers;
    };
    detail_->BeforePrint = [&](TReportBand&, bool& print) {
        ++rows;
        print = query_->FieldByName(QStringLiteral("CODE"))->AsInteger() % 2 == 0;
    };
    const std::vector<TReportPage> pages = report_->Prepare();
    report_->Prepare();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(headers, 2 * int(pages.size()));
    EXPECT_EQ(rows, 200);
    const QStringList codes = TextsOf(pages, QStringLiteral("Code"));
    EXPECT_EQ(codes.size(), 50);
    EXPECT_EQ(codes.first(), QStringLiteral("2"));

    columns_->SetEnabled(false);
    rule_->SetEnabled(false);
    const TReportPage page = report_->Prepare()[0];
    EXPECT_EQ(page.Find(QStringLiteral("Columns")), nullptr);
    EXPECT_EQ(page.Find(QStringLiteral("CodeTitle")), nullptr);
    EXPECT_EQ(page.Find(QStringLiteral("Rule")), nullptr);
    // Without the column header the rows move up.
    EXPECT_DOUBLE_EQ(Item(page, QStringLiteral("Code")).rect.top(), 10 + Mm(kHeader));
}

// Items added and removed at run time; a band lists its items in the order they came,
// which is how a layout finds the rightmost one; the report owns them all.
TEST_F(ReportFixture, ItemsAddedAndRemovedAtRunTime) {
    auto* extra = columns_->Add<TReportLabel>(QStringLiteral("Extra"));
    extra->SetBounds(591, 2, 100, 17);
    extra->SetCaption(QStringLiteral("Extra"));
    const QList<TReportItem*> items = columns_->Items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.first(), codeTitle_);
    EXPECT_EQ(items.last(), extra);
    double rightmost = 0;
    for (const TReportItem* item : items)
        rightmost = std::max(rightmost, item->Right());
    EXPECT_EQ(rightmost, 691);
    EXPECT_NE(report_->Prepare()[0].Find(QStringLiteral("Extra")), nullptr);

    columns_->Remove(extra);
    EXPECT_EQ(columns_->Items().size(), 2);
    EXPECT_EQ(report_->Prepare()[0].Find(QStringLiteral("Extra")), nullptr);

    QPointer<TReportItem> owned = name_;
    report_.reset();
    EXPECT_TRUE(owned.isNull());
}
