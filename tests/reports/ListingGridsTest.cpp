/*
 * Feeds real grids to TF_Listagem5::CriaRelatorio() and checks which columns reach the printed
 * page, where they stand and how they are aligned. Data runs from the query through one
 * TDataSource into a grid or grid view, and the listing takes both its dataset and its columns
 * from there. The fixture owns the query, source and listing, while the grids belong to a widget
 * under the application object, so teardown has to follow the pointers between them. Two further
 * tests carry the result on to a PDF file and to the modal preview.
 */
#include "../support/ModalDriver.h"
#include "ReportsFixture.h"
#include "platform/db/TDataSource.h"
#include "platform/print/TReportBand.h"
#include "platform/print/TReportPreview.h"
#include "platform/print/items/TReportDBText.h"
#include "platform/print/items/TReportLabel.h"
#include "platform/ui/app/TApplication.h"
#include "platform/ui/grid/TDBGrid.h"
#include "platform/ui/grid/TcxGrid.h"
#include "platform/ui/grid/TcxGridDBBandedColumn.h"
#include "platform/ui/grid/TcxGridDBBandedTableView.h"
#include "platform/ui/grid/TcxGridDBTableView.h"
#include "reports/TF_Listagem5.h"

#include <QFile>
#include <QWidget>

namespace {
constexpr double kMargin = 10;

// The columns a listing printed on its first page: title, left (units), width (units) and
// alignment, joined in one line each.
QStringList Printed(TF_Listagem5& listing) {
    const std::vector<TReportPage> pages = listing.Prepare();
    QStringList printed;
    // Item names carry the column's position in the grid, so a hidden or dropped column leaves a
    // gap in the numbering and is skipped below. A test with more than ten columns would need a
    // higher limit here.
    for (int position = 1; position <= 10; ++position) {
        const TDisplayItem* title = pages.at(0).Find(QStringLiteral("ColumnTitle%1").arg(position));
        const TDisplayItem* text = pages.at(0).Find(QStringLiteral("ColumnText%1").arg(position));
        if (!title) continue;
        // Title and text of a column must share alignment and left edge. The null check comes
        // first, so a title without its text fails the expectation instead of crashing.
        EXPECT_TRUE(text && text->alignment == title->alignment &&
                    qFuzzyCompare(text->rect.left(), title->rect.left()));
        // Turns page millimetres back into band units, which keeps the expected strings in the
        // numbers used for layout. A title 37.52 mm from the page edge gives (37.52 - 10) * 96 /
        // 25.4, rounded to 104.
        printed << QStringLiteral("%1 %2 %3 %4")
                       .arg(title->text)
                       .arg(qRound((title->rect.left() - kMargin) * 96 / 25.4))
                       .arg(qRound(title->rect.width() * 96 / 25.4))
                       .arg(title->alignment == Qt::AlignRight ? QStringLiteral("right")
                                                               : QStringLiteral("left"));
    }
    return printed;
}

class ListingGridsTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        app_ = new TApplication;
        host_widget_ = new QWidget(app_);
        source_ = std::make_unique<TDataSource>();
        listing_ = std::make_unique<TF_Listagem5>();
    }
    // Releases users before what they use. The listing goes first, then the application with its
    // widgets and grids, then the source those grids point to, and last the query behind the
    // source. The base fixture is taken down only after that.
    void TearDown() override {
        listing_.reset();
        delete app_; // the grids go with it
        source_.reset();
        query_.reset();
        ReportsFixture::TearDown();
    }

    // The source gets a plain pointer, so the query is kept in query_ to outlive the call and stay
    // valid for the grids and the listing.
    void Open(std::unique_ptr<TQuery> query) {
        query_ = std::move(query);
        query_->Open();
        source_->SetDataSet(query_.get());
    }

    TDBGrid* PlainGrid() {
        auto* grid = new TDBGrid(host_widget_, QStringLiteral("DBGrid1"));
        grid->SetDataSource(source_.get());
        return grid;
    }
    static TColumn* AddColumn(TDBGrid* grid, const QString& field, int width,
                              const QString& caption = QString()) {
        TColumn* column = grid->Columns().Add();
        column->SetFieldName(field);
        column->SetWidth(width);
        // A null caption means that none was given and leaves the title to the column itself. An
        // empty but non-null string would still be set as the caption.
        if (!caption.isNull()) column->Title()->SetCaption(caption);
        return column;
    }
    // Works for view classes built from a grid and a name. The grid is parented to the host
    // widget, so the caller gets a pointer it must not delete.
    template <class View> View* NewView() {
        auto* grid = new TcxGrid(host_widget_, QStringLiteral("cxGrid1"));
        auto* view = new View(grid, QStringLiteral("cxGrid1View"));
        view->DataController()->SetDataSource(source_.get());
        return view;
    }
    // Takes the common base of both view kinds, so the same helper fills the plain and the banded
    // table view. The first argument tells this overload from the one for TDBGrid.
    static TcxGridDBColumn* AddColumn(TcxGridTableView* view, const QString& field, int width,
                                      const QString& caption, bool visible = true) {
        TcxGridDBColumn* column = view->CreateColumn();
        column->DataBinding()->SetFieldName(field);
        column->SetWidth(width);
        column->SetCaption(caption);
        column->SetVisible(visible);
        return column;
    }

    TApplication* app_ = nullptr;
    QWidget* host_widget_ = nullptr;
    std::unique_ptr<TQuery> query_;
    std::unique_ptr<TDataSource> source_;
    std::unique_ptr<TF_Listagem5> listing_;
};
} // namespace

// The register screen's grid, with a hidden column and a title taken from the field.
TEST_P(ListingGridsTest, PlainGridTakesEveryColumnAndGivesHiddenOnesNoRoom) {
    Open(RegisterQuery());
    TDBGrid* grid = PlainGrid();
    AddColumn(grid, QStringLiteral("Código"), 93, QStringLiteral("Código"));
    AddColumn(grid, QStringLiteral("Tipo"), 40)->SetVisible(false);
    AddColumn(grid, QStringLiteral("Descrição"), 477); // the field's label as its title
    // Hiding the column replaces its width of 40 by -1. The layout checked below has to cope with
    // that value, so the test stops here if the grid reports anything else.
    ASSERT_EQ(grid->Columns()[1]->Width(), -1);

    listing_->CriaRelatorio(grid);
    EXPECT_EQ(listing_->DataSet(), query_.get());
    // The first column starts at 1 and the next one 10 units after its end: 1 + 93 + 10 = 104. The
    // hidden column between them adds neither width nor gap.
    EXPECT_EQ(Printed(*listing_), QStringList({QStringLiteral("Código 1 93 right"),
                                               QStringLiteral("Descrição 104 477 left")}));
    // Still added, bound to its field, but switched off.
    ASSERT_NE(listing_->ColumnText(2), nullptr);
    EXPECT_EQ(listing_->ColumnText(2)->DataField(), QStringLiteral("Tipo"));
    EXPECT_FALSE(listing_->ColumnText(2)->Enabled());
    EXPECT_EQ(listing_->Orientation(), QPageLayout::Portrait);
}

TEST_P(ListingGridsTest, GridWithoutDataSourceGivesNoColumns) {
    Open(RegisterQuery());
    TDBGrid* grid = PlainGrid();
    AddColumn(grid, QStringLiteral("Código"), 93);
    // The source is taken away after the column was added, so the grid still has a column but no
    // dataset to bind it to. The listing must then add no column at all and still prepare one
    // page.
    grid->SetDataSource(nullptr);
    listing_->CriaRelatorio(grid);
    EXPECT_EQ(listing_->DataSet(), nullptr);
    EXPECT_EQ(listing_->ColumnHeaderBand1->Items().size(), 0);
    EXPECT_EQ(listing_->Prepare().size(), 1u);
}

// Strings and date-times print right-aligned in the table views, left in a plain grid; a
// table view prints its hidden columns with their widths, a banded view leaves them out.
TEST_P(ListingGridsTest, ViewsAndPlainGridDifferInAlignmentAndHiddenColumns) {
    // The three fields cover a date-time, a string and an amount, which is enough to tell the
    // alignment rules of the grid kinds apart.
    Open(Query(QStringLiteral("select DATA, DOCUMENTO, VALOR from QUIRA_FIS.LANCAMENTO_CONTABIL "
                              "order by ID_LANCAMENTO")));
    struct Field {
        const char* name;
        const char* caption;
        bool visible;
    };
    const Field fields[] = {
        {"DATA", "Data", true}, {"DOCUMENTO", "Documento", false}, {"VALOR", "Valor", true}};

    auto* table = NewView<TcxGridDBTableView>();
    auto* banded = NewView<TcxGridDBBandedTableView>();
    banded->AddBand(QStringLiteral("Lançamento"));
    TDBGrid* grid = PlainGrid();
    for (const Field& f : fields) {
        const QString name = QString::fromLatin1(f.name), caption = QString::fromLatin1(f.caption);
        AddColumn(table, name, 150, caption, f.visible);
        AddColumn(banded, name, 150, caption, f.visible);
        AddColumn(grid, name, 150, caption);
    }

    // The hidden Documento keeps its place here: 1 + 150 + 10 = 161, and Valor follows at 161 +
    // 150 + 10 = 321.
    listing_->CriaRelatorio(table);
    EXPECT_EQ(listing_->DataSet(), query_.get());
    EXPECT_EQ(Printed(*listing_), QStringList({QStringLiteral("Data 1 150 right"),
                                               QStringLiteral("Documento 161 150 right"),
                                               QStringLiteral("Valor 321 150 right")}));

    // Each grid gets a fresh listing, so no column laid out for the previous one can show up in
    // the result.
    listing_ = std::make_unique<TF_Listagem5>();
    listing_->CriaRelatorio(banded);
    EXPECT_EQ(listing_->DataSet(), query_.get());
    // With Documento left out, Valor moves up to 161, the place the hidden column takes in the
    // table view.
    EXPECT_EQ(Printed(*listing_), QStringList({QStringLiteral("Data 1 150 right"),
                                               QStringLiteral("Valor 161 150 right")}));

    listing_ = std::make_unique<TF_Listagem5>();
    listing_->CriaRelatorio(grid);
    EXPECT_EQ(Printed(*listing_), QStringList({QStringLiteral("Data 1 150 left"),
                                               QStringLiteral("Documento 161 150 left"),
                                               QStringLiteral("Valor 321 150 right")}));
}

// The demo register as the register screen lists it, as PDF; QUIRA_LISTING_PDF names a
// file to keep it for a look.
TEST_P(ListingGridsTest, RegisterListingAsPdf) {
    SetCompany(1);
    Open(RegisterQuery());
    TDBGrid* grid = PlainGrid();
    AddColumn(grid, QStringLiteral("Código"), 93, QStringLiteral("Código"));
    AddColumn(grid, QStringLiteral("Descrição"), 477, QStringLiteral("Descrição"));
    listing_->CriaRelatorio(grid);
    listing_->QRLabel1->SetCaption(QStringLiteral("Listagem Histórico"));
    // An unset or empty variable falls back to the test's own folder. When it is set, the runs for
    // all engines write to the same path.
    const QString kept = qEnvironmentVariable("QUIRA_LISTING_PDF");
    const QString path = kept.isEmpty() ? folder_.Path(QStringLiteral("listing.pdf")) : kept;
    listing_->ExportToPdf(path);
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
}

// As the browse form's print action runs it: owned by the application, laid out from the
// grid, titled, previewed until the user closes the window, freed.
TEST_P(ListingGridsTest, PreviewAsThePrintActionRunsIt) {
    Open(RegisterQuery());
    TDBGrid* grid = PlainGrid();
    AddColumn(grid, QStringLiteral("Código"), 93, QStringLiteral("Código"));
    F_Listagem5 = new TF_Listagem5(app_);
    F_Listagem5->CriaRelatorio(grid);
    F_Listagem5->QRLabel1->SetCaption(QStringLiteral("Listagem ") + QStringLiteral("Histórico"));

    ModalDriver driver;
    // The handler is registered before Preview() because that call returns only once the window is
    // closed, and the click on B_Close at the end of the handler is what closes it.
    driver.Expect(QStringLiteral("TReportPreview"), [](QWidget* window) {
        auto* preview = qobject_cast<TReportPreview*>(window);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("Visualização"));
        EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(Item(preview->Page(1), QStringLiteral("QRLabel1")).text,
                  QStringLiteral("Listagem Histórico"));
        EXPECT_EQ(Item(preview->Page(1), QStringLiteral("ColumnTitle1")).text,
                  QStringLiteral("Código"));
        ModalDriver::Click(window, QStringLiteral("B_Close"));
    });
    F_Listagem5->Preview();
    EXPECT_TRUE(driver.Done());
    // Deleted here, ahead of its owner, as the print action does. The destructor must also clear
    // the global, or later code would find a pointer to a freed form.
    delete F_Listagem5;
    EXPECT_EQ(F_Listagem5, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListingGridsTest, SuiteEngines::Both(), SuiteEngines::Name);
