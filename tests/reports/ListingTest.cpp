/*
 * Tests how TF_Listagem5 places columns and breaks rows into pages, without a grid in between. The
 * tests pass column descriptions straight to LayOutColumns() together with a dataset and the set
 * of field types to align right, then call Prepare() and inspect the display items by name. Layout
 * has to come before Prepare(), since it decides the orientation, the band widths and the position
 * of the footer texts. The fixture holds one listing at a time, and queries belong to the single
 * tests.
 */
#include "ReportsFixture.h"
#include "platform/print/TReportBand.h"
#include "platform/print/items/TReportDBText.h"
#include "platform/print/items/TReportImage.h"
#include "platform/print/items/TReportLabel.h"
#include "platform/print/items/TReportSysData.h"
#include "reports/TF_Listagem5.h"

namespace {
constexpr double kMargin = 10;
using TColumn = TF_Listagem5::TListingColumn;

class ListingTest : public ReportsFixture {
protected:
    // The listing goes while the base fixture is still set up, since the base may take down things
    // the report was built on.
    void TearDown() override {
        listing_.reset();
        ReportsFixture::TearDown();
    }

    // A column as a grid hands it over: the field's type read from the open dataset.
    static TColumn Column(TDataSet& dataSet, const QString& field, int width,
                          const QString& title = QString()) {
        return TColumn{title.isEmpty() ? field : title, width, field,
                       dataSet.FieldByName(field)->DataType(), false};
    }

    // Replaces the listing held by the fixture, so a reference from an earlier call is dead once
    // this returns. The fixed print time keeps the footer the same from run to run.
    TF_Listagem5& NewListing() {
        listing_ = std::make_unique<TF_Listagem5>();
        listing_->SetPrintDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        return *listing_;
    }

    std::unique_ptr<TF_Listagem5> listing_;
};

// The texts an item printed on a page, top to bottom.
QStringList Texts(const TReportPage& page, const QString& name) {
    QStringList texts;
    for (const TDisplayItem* item : page.FindAll(name))
        if (item->kind == TDisplayItem::Text) texts << item->text;
    return texts;
}
} // namespace

TEST_P(ListingTest, RegisterColumnsInPortrait) {
    SetCompany(1);
    auto q = RegisterQuery();
    TF_Listagem5& listing = NewListing();
    listing.LayOutColumns(
        q.get(),
        {Column(*q, QStringLiteral("Código"), 93), Column(*q, QStringLiteral("Descrição"), 477)},
        TF_Listagem5::GridRightAligned());
    listing.QRLabel1->SetCaption(QStringLiteral("Listagem Histórico"));
    EXPECT_EQ(listing.DataSet(), q.get());

    const std::vector<TReportPage> pages = listing.Prepare();
    ASSERT_FALSE(pages.empty());
    const TReportPage& page = pages[0];
    EXPECT_EQ(page.sizeMm, QSizeF(210, 297));

    struct Case {
        int position;
        const char* title;
        double left, width;
        Qt::Alignment alignment;
    };
    // The column header starts below a page header of 66 units, 17.46 mm, which puts it at 27.46
    // mm on the page. It is 20 units high, so the first row can start at 32.75 mm.
    const double columnTop = kMargin + Mm(66); // right under the taller page header
    // The second left follows from the first column: 1 + 93 + 10 = 104. The integer code goes to
    // the right and the description to the left, under the rule for plain grids.
    for (const Case& c : {Case{1, "Código", 1, 93, Qt::AlignRight},
                          Case{2, "Descrição", 104, 477, Qt::AlignLeft}}) {
        SCOPED_TRACE(c.title);
        const TDisplayItem& title = Item(page, QStringLiteral("ColumnTitle%1").arg(c.position));
        EXPECT_EQ(title.text, QString::fromUtf8(c.title));
        EXPECT_TRUE(title.font.bold());
        EXPECT_EQ(title.font.pointSize(), 10);
        EXPECT_EQ(title.alignment, c.alignment);
        EXPECT_TRUE(title.clip); // not auto-sized: the frame keeps the column's width
        EXPECT_NEAR(title.rect.left(), kMargin + Mm(c.left), 0.05);
        EXPECT_NEAR(title.rect.width(), Mm(c.width), 0.05);
        EXPECT_GE(title.rect.top(), columnTop);
        EXPECT_LE(title.rect.bottom(), columnTop + Mm(20) + 0.05);

        const TDisplayItem& text = Item(page, QStringLiteral("ColumnText%1").arg(c.position));
        EXPECT_FALSE(text.font.bold());
        EXPECT_EQ(text.alignment, c.alignment);
        // The text is compared with the title rather than with the expected number, and far more
        // tightly, because both must come from the same column frame.
        EXPECT_NEAR(text.rect.left(), title.rect.left(), 1e-9);
        EXPECT_NEAR(text.rect.width(), title.rect.width(), 1e-9);
        EXPECT_GE(text.rect.top(), columnTop + Mm(20) - 0.05);
    }
    // Expected values are read from the dataset's current row. Printing walks through the rows, so
    // the dataset is put back on the first one before comparing.
    q->First();
    // value(0) yields an empty string when nothing was printed, so the comparison fails without
    // reading past the end of the list.
    EXPECT_EQ(Texts(page, QStringLiteral("ColumnText1")).value(0),
              q->FieldByName(QStringLiteral("Código"))->DisplayText());
    EXPECT_EQ(Texts(page, QStringLiteral("ColumnText2")).value(0),
              q->FieldByName(QStringLiteral("Descrição"))->DisplayText());
    // The title labels are transparent on the silver band.
    EXPECT_EQ(Item(page, QStringLiteral("ColumnHeaderBand1")).color, QColor(0xC0, 0xC0, 0xC0));
    // The title belongs to the column header, so it prints once on the page however many rows
    // follow.
    EXPECT_EQ(page.FindAll(QStringLiteral("ColumnTitle1")).size(), 1u);

    // The page around the columns: the title lower in the taller header, no header rule, a
    // line along the footer's top edge instead of its rule, the footer texts at top 4.
    EXPECT_EQ(Item(page, QStringLiteral("QRLabel1")).text, QStringLiteral("Listagem Histórico"));
    EXPECT_NEAR(Item(page, QStringLiteral("QRLabel1")).rect.top(), kMargin + Mm(40), 0.05);
    EXPECT_NEAR(Item(page, QStringLiteral("QRImage1")).rect.height(), Mm(61), 0.05);
    EXPECT_EQ(page.Find(QStringLiteral("QRShape2")), nullptr);
    EXPECT_EQ(page.Find(QStringLiteral("ShapeRodape")), nullptr);
    // The footer is 33 units high and sits on the bottom margin: 297 - 10 - 8.73 = 278.27 mm. Its
    // line spans the full 190 mm between the side margins.
    const double footerTop = 297 - kMargin - Mm(33);
    const TDisplayItem& footerLine = Item(page, QStringLiteral("QRBand4"));
    EXPECT_EQ(footerLine.kind, TDisplayItem::Line);
    EXPECT_NEAR(footerLine.rect.top(), footerTop, 0.05);
    EXPECT_NEAR(footerLine.rect.width(), 190, 0.05);
    EXPECT_NEAR(Item(page, QStringLiteral("QRLabel5")).rect.left(), kMargin + Mm(393), 0.05);
    EXPECT_NEAR(Item(page, QStringLiteral("QRSysData1")).rect.left(), kMargin + Mm(451), 0.05);
    for (const char* name : {"QRLabel4", "QRLabel5", "QRSysData1", "QRLabel6", "QRSysData2"})
        EXPECT_NEAR(Item(page, QString::fromLatin1(name)).rect.top(), footerTop + Mm(4), 0.05)
            << name;
}

// Columns go in from the left 10 units apart while they fit; the first that does not fit
// the portrait page turns it to landscape once; in landscape a column that still does not
// fit is dropped and the next is placed after the last one that stayed.
TEST_P(ListingTest, ColumnPlacingLandscapeAndDroppedColumns) {
    struct Case {
        const char* what;
        std::vector<int> widths;   // -1: a plain grid's hidden column
        std::vector<double> lefts; // -1: dropped; -2: hidden, takes no room
        bool landscape;
    };
    // A column fits while left + width stays within the band, the exact edge included: 1 + 717 =
    // 718 stays in portrait and 1 + 1046 = 1047 stays in landscape. Widths 400, 300 and 100 put
    // the third column at 721, where 821 passes 718 and turns the page. With 700, 400 and 200 the
    // second would end at 711 + 400 = 1111, too far even for landscape, so it is dropped and the
    // third takes its place at 711. A hidden column after 710 would start at 721, past the edge,
    // yet must not turn the page.
    const Case cases[] = {
        {"register", {93, 477}, {1, 104}, false},
        {"third column turns the page", {400, 300, 100}, {1, 411, 721}, true},
        {"fills the portrait band exactly", {717}, {1}, false},
        {"wider than landscape", {1047}, {-1}, true},
        {"as wide as landscape", {1046}, {1}, true},
        {"narrower column after a dropped one", {700, 400, 200}, {1, -1, 711}, true},
        {"hidden column takes no room", {93, -1, 477}, {1, -2, 104}, false},
        {"hidden column past the edge turns nothing", {710, -1}, {1, -2}, false},
    };
    auto q = RegisterQuery();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TColumn> columns;
        // Only the widths matter here, so all columns share one title and one field. They can
        // still be told apart, because the printed items are named by position.
        for (int width : c.widths)
            columns.push_back(TColumn{QStringLiteral("Col"), width, QStringLiteral("Código"),
                                      TFieldType::ftInteger, width < 0});
        TF_Listagem5& listing = NewListing();
        listing.LayOutColumns(q.get(), columns, TF_Listagem5::GridRightAligned());

        EXPECT_EQ(listing.Orientation(),
                  c.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // Both widths are the page between its margins in units: 190 mm gives 718 and 277 mm gives
        // 1047.
        EXPECT_EQ(listing.DetailBand1->Width(), c.landscape ? 1047 : 718);
        // In landscape the items on the right of the footer move by 328 units, QRLabel5 from 393
        // to 721 and QRLabel6 from 624 to 952, while QRLabel4 stays at the left edge.
        const double shift = c.landscape ? 328 : 0;
        EXPECT_EQ(listing.QRLabel4->Left(), 0);
        EXPECT_EQ(listing.QRLabel5->Left(), 393 + shift);
        EXPECT_EQ(listing.QRSysData1->Left(), 451 + shift);
        EXPECT_EQ(listing.QRLabel6->Left(), 624 + shift);
        EXPECT_EQ(listing.QRSysData2->Left(), 718 - 46 + shift);

        const std::vector<TReportPage> pages = listing.Prepare();
        ASSERT_FALSE(pages.empty());
        const TReportPage& page = pages[0];
        EXPECT_EQ(page.sizeMm, c.landscape ? QSizeF(297, 210) : QSizeF(210, 297));
        // The expected lefts run parallel to the widths, one entry for each column. Item names
        // count from 1, hence the position one above the index.
        for (size_t i = 0; i < c.lefts.size(); ++i) {
            const int position = int(i) + 1;
            SCOPED_TRACE(position);
            const QString title = QStringLiteral("ColumnTitle%1").arg(position);
            const QString text = QStringLiteral("ColumnText%1").arg(position);
            // Covers both markers, since neither a dropped nor a hidden column prints anything.
            if (c.lefts[i] < 0) {
                EXPECT_EQ(page.Find(title), nullptr);
                EXPECT_EQ(page.Find(text), nullptr);
                // This is where the two differ. A dropped column has no title label in the listing
                // at all, while a hidden one keeps its label and merely does not print it.
                EXPECT_EQ(listing.ColumnTitle(position) == nullptr, c.lefts[i] == -1);
                continue;
            }
            EXPECT_NEAR(Item(page, title).rect.left(), kMargin + Mm(c.lefts[i]), 0.05);
            EXPECT_NEAR(Item(page, title).rect.width(), Mm(c.widths[i]), 0.05);
            EXPECT_NEAR(Item(page, text).rect.left(), kMargin + Mm(c.lefts[i]), 0.05);
        }
        // The footer texts on the right follow the page's right side.
        EXPECT_NEAR(Item(page, QStringLiteral("QRLabel5")).rect.left(), kMargin + Mm(393 + shift),
                    0.05);
        EXPECT_NEAR(Item(page, QStringLiteral("QRLabel6")).rect.left(), kMargin + Mm(624 + shift),
                    0.05);
        // Items at the right edge are checked against the page itself, 200 mm in portrait and 287
        // mm in landscape, and not against their left position.
        EXPECT_NEAR(Item(page, QStringLiteral("QRSysData2")).rect.right(),
                    page.sizeMm.width() - kMargin, 0.05);
        EXPECT_NEAR(Item(page, QStringLiteral("QRLabel1")).rect.right(),
                    page.sizeMm.width() - kMargin, 0.05);
    }
}

TEST_P(ListingTest, RightAlignedTypesFollowTheGridKind) {
    auto q = Query(QStringLiteral("select DATA, DOCUMENTO, VALOR, ID_LANCAMENTO from "
                                  "QUIRA_FIS.LANCAMENTO_CONTABIL order by ID_LANCAMENTO"));
    q->Open();
    // The alignments expected below rest on these two types. If an engine reported another type
    // for either field, the test would stop here instead of failing later with a misleading
    // alignment.
    ASSERT_EQ(q->FieldByName(QStringLiteral("DATA"))->DataType(), TFieldType::ftDateTime);
    ASSERT_EQ(q->FieldByName(QStringLiteral("DOCUMENTO"))->DataType(), TFieldType::ftString);
    const std::vector<TColumn> columns{
        Column(*q, QStringLiteral("DATA"), 120), Column(*q, QStringLiteral("DOCUMENTO"), 120),
        Column(*q, QStringLiteral("VALOR"), 120), Column(*q, QStringLiteral("ID_LANCAMENTO"), 80)};

    // The type set is held by reference, which works because both functions return a reference to
    // a set that outlives the call.
    struct Case {
        const char* kind;
        const TF_Listagem5::TFieldTypes& types;
        std::vector<Qt::Alignment> alignments;
    };
    const Case cases[] = {
        {"plain grid",
         TF_Listagem5::GridRightAligned(),
         {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight}},
        {"table view",
         TF_Listagem5::TableViewRightAligned(),
         {Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TF_Listagem5& listing = NewListing();
        listing.LayOutColumns(q.get(), columns, c.types);
        const std::vector<TReportPage> pages = listing.Prepare();
        ASSERT_FALSE(pages.empty());
        // Title and text are checked separately, since a column whose heading and values were
        // aligned differently would be hard to read.
        for (size_t i = 0; i < columns.size(); ++i) {
            SCOPED_TRACE(columns[i].FieldName.toStdString());
            const int position = int(i) + 1;
            EXPECT_EQ(Item(pages[0], QStringLiteral("ColumnTitle%1").arg(position)).alignment,
                      c.alignments[i]);
            EXPECT_EQ(Item(pages[0], QStringLiteral("ColumnText%1").arg(position)).alignment,
                      c.alignments[i]);
        }
    }
    // A memo is left-aligned in every kind of grid.
    for (const auto* types :
         {&TF_Listagem5::GridRightAligned(), &TF_Listagem5::TableViewRightAligned()})
        EXPECT_EQ(std::count(types->begin(), types->end(), TFieldType::ftMemo), 0);
}

TEST_P(ListingTest, EmptyDatasetOrNoneGivesOnePageWithHeaderAndFooter) {
    // The condition is never true, so the query has its fields but no rows. That separates a
    // dataset without rows from having no dataset at all.
    auto empty = RegisterQuery(QStringLiteral("WHERE 1 = 0"));
    struct Case {
        const char* what;
        TDataSet* dataSet;
        bool columns;
    };
    for (const Case& c :
         {Case{"empty dataset", empty.get(), true}, Case{"no dataset", nullptr, false}}) {
        SCOPED_TRACE(c.what);
        TF_Listagem5& listing = NewListing();
        // Both cases pass the same column. With a null dataset it must be ignored, because there
        // is nothing to bind its text to, while the empty dataset still gets its title.
        listing.LayOutColumns(c.dataSet,
                              {TColumn{QStringLiteral("Código"), 93, QStringLiteral("Código"),
                                       TFieldType::ftInteger, false}},
                              TF_Listagem5::GridRightAligned());
        EXPECT_EQ(listing.ColumnTitle(1) != nullptr, c.columns);
        const std::vector<TReportPage> pages = listing.Prepare();
        ASSERT_EQ(pages.size(), 1u);
        const TReportPage& page = pages[0];
        for (const char* name :
             {"QRImage1", "QRLabel1", "QRLabel4", "QRLabel5", "QRSysData1", "QRLabel6"})
            EXPECT_NE(page.Find(QString::fromLatin1(name)), nullptr) << name;
        // The page number must read 1 in both cases, so even a page without rows is counted.
        EXPECT_EQ(Item(page, QStringLiteral("QRSysData2")).text, QStringLiteral("1"));
        EXPECT_EQ(page.Find(QStringLiteral("ColumnTitle1")) != nullptr, c.columns);
        // Values print once for each row, so there are none in either case, even where the column
        // and its title exist.
        EXPECT_EQ(page.Find(QStringLiteral("ColumnText1")), nullptr);
    }
}

// Also the logo: loaded once for the whole report, printed on every page.
TEST_P(ListingTest, ManyRowsBreakIntoPagesWithColumnHeaderOnEach) {
    SetCompany(1);
    // Joins the table with itself to get enough rows for several pages. Adding the second code to
    // the description tells the rows of one entry apart, and ordering by both codes fixes which
    // text comes first and which last.
    auto q = Query(QStringLiteral(
        "select T.CODIGO_HISTORICO \"Código\", T.DESCRICAO || ' / ' || H.CODIGO_HISTORICO "
        "\"Descrição\" from QUIRA_FIS.HISTORICO T, QUIRA_FIS.HISTORICO H "
        "where H.CODIGO_HISTORICO <= 103 order by T.CODIGO_HISTORICO, H.CODIGO_HISTORICO"));
    q->Open();
    // Fetches the whole result before counting, so that the count covers all rows and not just
    // those read so far.
    q->FetchAll();
    const int rows = q->RecordCount();
    q->Last(); // printing starts at the first row whatever the current one

    TF_Listagem5& listing = NewListing();
    listing.LayOutColumns(
        q.get(),
        {Column(*q, QStringLiteral("Código"), 93), Column(*q, QStringLiteral("Descrição"), 477)},
        TF_Listagem5::GridRightAligned());
    const std::vector<TReportPage> pages = listing.Prepare();
    // Three pages guarantee one in the middle, with a page break both before and after it. The
    // test stops if the data yields fewer.
    ASSERT_GE(pages.size(), 3u);

    QStringList printed;
    for (const TReportPage& page : pages) {
        SCOPED_TRACE(page.number);
        // The column header stands at the same height on later pages as on the first, because the
        // page header above it is repeated too.
        EXPECT_NEAR(Item(page, QStringLiteral("ColumnHeaderBand1")).rect.top(), kMargin + Mm(66),
                    0.05);
        EXPECT_EQ(Item(page, QStringLiteral("ColumnTitle1")).text, QStringLiteral("Código"));
        EXPECT_EQ(Item(page, QStringLiteral("ColumnTitle2")).text, QStringLiteral("Descrição"));
        EXPECT_EQ(Item(page, QStringLiteral("QRSysData2")).text, QString::number(page.number));
        EXPECT_FALSE(Item(page, QStringLiteral("QRImage1")).image.isNull());
        const QStringList texts = Texts(page, QStringLiteral("ColumnText2"));
        EXPECT_FALSE(texts.isEmpty());
        printed << texts;
        // Rows stay above the footer.
        for (const TDisplayItem* text : page.FindAll(QStringLiteral("ColumnText2")))
            EXPECT_LE(text->rect.bottom(), 297 - kMargin - Mm(33) + 0.05);
    }
    // The count over all pages shows whether rows went missing or printed twice at a page break.
    // The first and last texts then show that printing ran from the first row to the last,
    // although the dataset stood on its last row before.
    ASSERT_EQ(printed.size(), rows);
    q->First();
    EXPECT_EQ(printed.first(), q->FieldByName(QStringLiteral("Descrição"))->AsString());
    q->Last();
    EXPECT_EQ(printed.last(), q->FieldByName(QStringLiteral("Descrição"))->AsString());

    EXPECT_EQ(LogoQueries(), 1);
    listing.Prepare(); // printed again after its preview: the first load stands
    EXPECT_EQ(LogoQueries(), 1);
    // This destroys the listing used above, so the reference to it must not be used from here on.
    NewListing().Prepare();
    EXPECT_EQ(LogoQueries(), 2); // a new report loads again
}

// The global is set by hand to the fixture's listing. Destroying that listing must reset the
// global to null, whoever owned the object, so that code testing the pointer never meets a freed
// form.
TEST_P(ListingTest, GlobalForgetsADestroyedListing) {
    F_Listagem5 = &NewListing();
    listing_.reset();
    EXPECT_EQ(F_Listagem5, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListingTest, SuiteEngines::Both(), SuiteEngines::Name);
