/*
 * Gives each test a new scratch database with an empty ITEM table and a four-band report that has
 * no dataset yet. SetUp creates the table first and the report last; a test then fills the table
 * with AddRows, connects it with OpenQuery, and picks the printed texts out of the pages with
 * TextsOf. The bands and the items a test may want to change are kept as plain pointers into the
 * report. The position helpers use the same height constants as the bands, so a changed height
 * moves the expected positions with it.
 */
#pragma once

#include "../../support/ReportPages.h"
#include "../../support/ScratchDb.h"
#include "../../support/TempFolder.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReport.h"
#include "platform/print/TReportBand.h"
#include "platform/print/items/TReportDBText.h"
#include "platform/print/items/TReportImage.h"
#include "platform/print/items/TReportLabel.h"
#include "platform/print/items/TReportLine.h"
#include "platform/print/items/TReportMemo.h"
#include "platform/print/items/TReportSysData.h"

#include <gtest/gtest.h>
#include <memory>

// A scratch table ITEM(CODE, NAME, NOTE, BORN) and a listing-like report over it: page
// header with title and rule, silver column header, one line per row, footer with the
// printing date and the page number; positions in units of 1/96 inch, 10 mm margins.
class ReportFixture : public ::testing::Test {
protected:
    // Band heights in the report's units. At 96 units to 25.4 mm, the header's 56 is about 14.8 mm
    // and the column header's 20 about 5.3 mm.
    static constexpr double kHeader = 56, kColumns = 20, kDetail = 17, kFooter = 33;

    void SetUp() override {
        path_ = folder_.Path(QStringLiteral("print.db"));
        db_ = SqliteApi::Open(path_, SqliteApi::kOpenCreate);
        Exec("CREATE TABLE ITEM (CODE NUMBER(10), NAME VARCHAR2(40), NOTE CLOB, BORN DATE)");
        // The queries find the database by name and do not use db_, so this object has to stay
        // alive as long as a query is in use.
        database_ = ScratchDb::Alias(path_);
        BuildReport();
    }

    void TearDown() override {
        // Closed in the reverse of the opening order: the query, the database it reads through,
        // then the direct handle. All three are gone before folder_ is destroyed with the fixture.
        query_.reset();
        database_.reset();
        db_.reset();
    }

    void Exec(const QString& sql) { SqliteApi::Exec(db_.get(), sql); }

    // Rows 1..count named "Item n", with a note when given.
    void AddRows(int count, const QString& note = {}) {
        // One transaction for all the rows, so SQLite commits once and not once per insert.
        Exec(QStringLiteral("BEGIN"));
        // The first arg puts the number in both %1 places, and the note goes in last, so a percent
        // sign in it is not taken for a marker. A null note is stored as NULL, an empty one as ''.
        // Quotes are doubled: it's becomes 'it''s'.
        for (int i = 1; i <= count; ++i)
            Exec(
                QStringLiteral("INSERT INTO ITEM VALUES (%1, 'Item %1', %2, '2024-03-05 00:00:00')")
                    .arg(i)
                    .arg(note.isNull() ? QStringLiteral("NULL")
                                       : QStringLiteral("'%1'").arg(QString(note).replace(
                                             QLatin1Char('\''), QLatin1String("''")))));
        Exec(QStringLiteral("COMMIT"));
    }

    // The report's dataset, open, in the given order.
    TQuery* OpenQuery(const QString& order = QStringLiteral("CODE")) {
        // A second call destroys the query of the first, so a pointer returned earlier must not be
        // used after it.
        query_ = std::make_unique<TQuery>();
        query_->SetDatabaseName(QStringLiteral("Data_Base"));
        // The order is pasted in as it stands, so it may be a list or carry a direction, such as
        // NAME DESC.
        query_->SQL().SetText(QStringLiteral("SELECT * FROM ITEM ORDER BY ") + order);
        query_->Open();
        // The report is given a plain pointer; query_ remains the owner.
        report_->SetDataSet(query_.get());
        return query_.get();
    }

    void BuildReport() {
        report_ = std::make_unique<TReport>();
        report_->SetReportTitle(QStringLiteral("Visualização"));
        // A fixed moment keeps the printed date the same on every run.
        report_->SetPrintDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0)));

        header_ = report_->AddBand(TBandType::btPageHeader, QStringLiteral("Header"));
        header_->SetHeight(kHeader);
        title_ = header_->Add<TReportLabel>(QStringLiteral("Title"));
        // The title ends at 26 + 23 = 49, just where the rule begins, and the rule ends at 54,
        // inside the header's 56.
        title_->SetBounds(0, 26, 157, 23);
        title_->SetCaption(QStringLiteral("Listagem Histórico"));
        title_->SetAlignment(TAlignment::taRightJustify);
        title_->SetAlignToBand(true);
        title_->SetFont(QFont(QStringLiteral("Arial"), 14));
        rule_ = header_->Add<TReportLine>(QStringLiteral("Rule"));
        rule_->SetBounds(0, 49, 718, 5);

        columns_ = report_->AddBand(TBandType::btColumnHeader, QStringLiteral("Columns"));
        columns_->SetHeight(kColumns);
        columns_->SetColor(QColor(192, 192, 192));
        // Each title has the same left, width and alignment as its data text in the detail band,
        // so change them in pairs. The code column ends at 1 + 93 = 94, and the name column runs
        // from 104 to 581.
        codeTitle_ = AddColumnTitle(QStringLiteral("CodeTitle"), QStringLiteral("Código"), 1, 93,
                                    TAlignment::taRightJustify);
        AddColumnTitle(QStringLiteral("NameTitle"), QStringLiteral("Descrição"), 104, 477,
                       TAlignment::taLeftJustify);

        detail_ = report_->AddBand(TBandType::btDetail, QStringLiteral("Detail"));
        detail_->SetHeight(kDetail);
        code_ = AddDataText(QStringLiteral("Code"), QStringLiteral("CODE"), 1, 93,
                            TAlignment::taRightJustify);
        name_ = AddDataText(QStringLiteral("Name"), QStringLiteral("NAME"), 104, 477,
                            TAlignment::taLeftJustify);

        footer_ = report_->AddBand(TBandType::btPageFooter, QStringLiteral("Footer"));
        footer_->SetHeight(kFooter);
        footer_->Frame().DrawTop = true;
        printedAt_ = footer_->Add<TReportSysData>(QStringLiteral("PrintedAt"));
        printedAt_->SetBounds(451, 4, 68, 17);
        pageNumber_ = footer_->Add<TReportSysData>(QStringLiteral("PageNumber"));
        pageNumber_->SetKind(TSysDataKind::sdPageNumber);
        pageNumber_->SetBounds(0, 4, 46, 17);
        pageNumber_->SetAlignment(TAlignment::taRightJustify);
        pageNumber_->SetAlignToBand(true);
        pageNumber_->SetAutoSize(false);
    }

    TReportLabel* AddColumnTitle(const QString& name, const QString& caption, double left,
                                 double width, TAlignment alignment) {
        auto* label = columns_->Add<TReportLabel>(name);
        label->SetBounds(left, 2, width, 17);
        // Without automatic sizing the box keeps the width given, and a right-justified title has
        // a fixed edge to line up with.
        label->SetAutoSize(false);
        label->SetCaption(caption);
        // Font() is copied into a local, so the bold setting reaches the label only through
        // SetFont.
        QFont bold = label->Font();
        bold.setBold(true);
        label->SetFont(bold);
        label->SetAlignment(alignment);
        // Lets the silver of the band show behind the caption.
        label->SetTransparent(true);
        return label;
    }

    TReportDBText* AddDataText(const QString& name, const QString& field, double left, double width,
                               TAlignment alignment) {
        auto* text = detail_->Add<TReportDBText>(name);
        // The 17 units fill the detail band exactly, so successive rows follow without a gap.
        text->SetBounds(left, 0, width, 17);
        text->SetAutoSize(false);
        text->SetDataField(field);
        text->SetAlignment(alignment);
        return text;
    }

    // Texts an item printed, page after page.
    static QStringList TextsOf(const std::vector<TReportPage>& pages, const QString& name) {
        // Display items of another kind under the same name are skipped, and a name that was not
        // printed gives an empty list.
        QStringList texts;
        for (const TReportPage& page : pages)
            for (const TDisplayItem* item : page.FindAll(name))
                if (item->kind == TDisplayItem::Text) texts << item->text;
        return texts;
    }

    // Where the first detail band of a page starts, and where the footer starts.
    double FirstDetailTop() const { return 10 + Mm(kHeader) + Mm(kColumns); }
    // On the default 297 mm page this is 297 - 10 - 8.7, about 278.3 mm from the top.
    double FooterTop(double pageHeight = 297) const { return pageHeight - 10 - Mm(kFooter); }

    // Declared first and so destroyed last, after the members that work on the file inside it.
    TempFolder folder_;
    QString path_;
    SqliteApi::THandle db_;
    std::unique_ptr<TDatabase> database_;
    std::unique_ptr<TQuery> query_;
    std::unique_ptr<TReport> report_;
    // The report makes these bands and the items below; BuildReport sets the pointers, and nothing
    // here deletes them.
    TReportBand *header_ = nullptr, *columns_ = nullptr, *detail_ = nullptr, *footer_ = nullptr;
    TReportLabel *title_ = nullptr, *codeTitle_ = nullptr;
    TReportLine* rule_ = nullptr;
    TReportDBText *code_ = nullptr, *name_ = nullptr;
    TReportSysData *printedAt_ = nullptr, *pageNumber_ = nullptr;
};
