/*
 * Prepares the default report page and compares the items it yields with the places, texts and
 * fonts expected of them. Each test creates its own report, prepares it and looks items up by
 * name. Settings that shape the output, such as the print time, the company or an item's enabled
 * flag, are therefore made before Prepare(). Expected positions are given in band units of 1/96
 * inch and become page millimetres by adding the band's origin to Mm().
 */
#include "ReportsFixture.h"
#include "platform/print/TReportBand.h"
#include "platform/print/items/TReportImage.h"
#include "platform/print/items/TReportLabel.h"
#include "reports/TF_Relatorio_Default5.h"

namespace {
constexpr double kMargin = 10;
constexpr double kFooterTop =
    297 - kMargin - 33 * 25.4 / 96; // the footer sits on the bottom margin

class DefaultPageTest : public ReportsFixture {};
} // namespace

TEST_P(DefaultPageTest, PageSettingsAndItemsWhereTheyWereDrawn) {
    TF_Relatorio_Default5 report;
    EXPECT_EQ(report.PageSizeMm(), QSizeF(210, 297));
    EXPECT_EQ(report.Orientation(), QPageLayout::Portrait);
    EXPECT_EQ(report.MarginsMm(), QMarginsF(10, 10, 10, 10));
    // The band fills the page between its margins: 190 mm * 96 / 25.4 = 718.1, held as 718 units.
    EXPECT_EQ(report.QRBand2->Width(), 718);
    EXPECT_EQ(report.ReportTitle(), QStringLiteral("Visualização"));
    EXPECT_EQ(report.Font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(report.Font().pointSize(), 10);
    EXPECT_EQ(report.PrinterSettings().Copies, 1);
    EXPECT_EQ(report.PrinterSettings().Duplex, QPrinter::DuplexNone);
    // A fixed time makes the text of QRSysData1 predictable, with the day before the month and
    // zeros filled in.
    report.SetPrintDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));

    // No dataset: the empty report still prints its one page.
    const std::vector<TReportPage> pages = report.Prepare();
    ASSERT_EQ(pages.size(), 1u);
    const TReportPage& page = pages[0];

    struct Case {
        const char* name;
        double left, top; // units on the band; a left < 0 means "ends at the band's right edge"
        double bandTop;   // mm on the page
        const char* text;
        int points;
    };
    const double bandRight = 210 - kMargin;
    const Case cases[] = {
        {"QRLabel1", -1, 26, kMargin, "Título do Relatório", 14},
        {"QRLabel4", 0, 8, kFooterTop, " QUIRA - Sistemas Corporativos", 10},
        {"QRLabel5", 388, 8, kFooterTop, "Emissão:", 10},
        {"QRSysData1", 446, 8, kFooterTop, "05/03/2024 14:07:09", 10},
        {"QRLabel6", 624, 8, kFooterTop, "Página:", 10},
        {"QRSysData2", -1, 8, kFooterTop, "1", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TDisplayItem& text = Item(page, QString::fromLatin1(c.name));
        EXPECT_EQ(text.text, QString::fromUtf8(c.text));
        EXPECT_EQ(text.font.pointSize(), c.points);
        // QRLabel5, for example, has left 388, which is 102.66 mm on the band and 112.66 mm on the
        // page.
        EXPECT_NEAR(text.rect.top(), c.bandTop + Mm(c.top), 0.05);
        if (c.left >= 0)
            EXPECT_NEAR(text.rect.left(), kMargin + Mm(c.left), 0.05);
        else
            EXPECT_NEAR(text.rect.right(), bandRight, 0.05);
    }

    const TDisplayItem& logo = Item(page, QStringLiteral("QRImage1"));
    EXPECT_NEAR(logo.rect.left(), kMargin + Mm(4), 0.05);
    EXPECT_NEAR(logo.rect.top(), kMargin + Mm(2), 0.05);
    EXPECT_NEAR(logo.rect.width(), Mm(145), 0.05);
    EXPECT_NEAR(logo.rect.height(), Mm(47), 0.05);

    // The rules run the band's width, halfway down their frames.
    const TDisplayItem& headerRule = Item(page, QStringLiteral("QRShape2"));
    // The frame starts at 49 and is 5 units high, so the line is drawn at 51.5 units.
    EXPECT_NEAR(headerRule.rect.top(), kMargin + Mm(49 + 2.5), 0.05);
    EXPECT_NEAR(headerRule.rect.left(), kMargin, 0.05);
    EXPECT_NEAR(headerRule.rect.right(), kMargin + Mm(718), 0.05);
    const TDisplayItem& footerRule = Item(page, QStringLiteral("ShapeRodape"));
    EXPECT_NEAR(footerRule.rect.top(), kFooterTop + Mm(4 + 1.5), 0.05);
}

TEST_P(DefaultPageTest, NoLogoOrAFailedQueryLeavesTheFrameEmpty) {
    struct Case {
        const char* what;
        double company;
        bool breakConnection;
    };
    // The broken connection comes last because the loop never restores the handle, and a case
    // added after it would start without one. Company 1 does have a logo, so there the empty image
    // comes from the failed query alone.
    for (const Case& c :
         {Case{"company without a logo", 2, false}, Case{"logo query fails", 1, true}}) {
        SCOPED_TRACE(c.what);
        SetCompany(c.company);
        if (c.breakConnection) database_->SetHandle(QStringLiteral("SQLITE"), nullptr);
        TF_Relatorio_Default5 report;
        const std::vector<TReportPage> pages = report.Prepare();
        ASSERT_EQ(pages.size(), 1u);
        const TDisplayItem& logo = Item(pages[0], QStringLiteral("QRImage1"));
        EXPECT_EQ(logo.kind, TDisplayItem::Image);
        EXPECT_TRUE(logo.image.isNull()); // the design-time picture never prints
        EXPECT_NE(Item(pages[0], QStringLiteral("QRLabel1")).text, QString()); // prints on
    }
}

TEST_P(DefaultPageTest, ImageSwitchedOffNeverQueriesTheLogo) {
    // A company with a logo is chosen so that the count of zero queries can only come from the
    // disabled image.
    SetCompany(1);
    TF_Relatorio_Default5 report;
    report.QRImage1->SetEnabled(false);
    const std::vector<TReportPage> pages = report.Prepare();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Find(QStringLiteral("QRImage1")), nullptr);
    EXPECT_EQ(LogoQueries(), 0);
    EXPECT_EQ(report.QRImage1->Tag(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, DefaultPageTest, SuiteEngines::Both(), SuiteEngines::Name);
