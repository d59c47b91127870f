/*
 * Turns the columns of an on-screen grid into a printed listing, built at run time on top of the
 * common report page. Each CriaRelatorio overload reads its kind of grid into the same plain
 * column records; LayOutColumns then binds the dataset and places them one by one, so the width
 * and alignment rules live in one place. A column becomes a title in the header band and a data
 * text in the detail band, tied together by a position number. The titles already placed decide
 * where the next one starts. Descreve is optional and switches on the criteria line and closing
 * count, which start out disabled.
 */
#include "TF_Listagem5.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/print/TReportBand.h"
#include "platform/print/items/TReportDBText.h"
#include "platform/print/items/TReportImage.h"
#include "platform/print/items/TReportLabel.h"
#include "platform/print/items/TReportLine.h"
#include "platform/print/items/TReportSysData.h"
#include "platform/ui/grid/TDBGrid.h"
#include "platform/ui/grid/TcxGridDBBandedTableView.h"
#include "platform/ui/grid/TcxGridDBTableView.h"

#include <algorithm>
#include <initializer_list>

// The constructor does not set this; the destructor clears it only if it still points at the
// listing being destroyed.
TF_Listagem5* F_Listagem5 = nullptr;

namespace {
constexpr double kColumnGap = 10;
// The footer texts on the right follow the wider landscape band; one unit short of its
// growth of 329, as the page was drawn.
constexpr double kFooterShift = 328;

// A missing dataset or an unknown field name gives ftUnknown, which is in neither right-aligned
// list, so such a column prints on the left.
TFieldType FieldType(TDataSet* dataSet, const QString& fieldName) {
    const TField* field = dataSet ? dataSet->FindField(fieldName) : nullptr;
    return field ? field->DataType() : TFieldType::ftUnknown;
}

// These generated names are the only link from a position to its items: ColumnTitle and ColumnText
// search by them, so creation and lookup must use the same helper.
QString TitleName(int position) {
    return QStringLiteral("ColumnTitle%1").arg(position);
}
QString TextName(int position) {
    return QStringLiteral("ColumnText%1").arg(position);
}
} // namespace

TF_Listagem5::TF_Listagem5(QObject* owner) : TF_Relatorio_Default5(owner) {
    setObjectName(QStringLiteral("F_Listagem5"));

    // The base constructor has already built these header items, so they are only adjusted here.
    // The logo starts at 2 and now ends at 63, inside the band's 66.
    QRBand2->SetHeight(66);
    QRLabel1->SetTop(40);
    QRImage1->SetHeight(61);
    QRShape2->SetEnabled(false);

    ColumnHeaderBand1 = AddBand(TBandType::btColumnHeader, QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->SetHeight(20);
    ColumnHeaderBand1->SetColor(QColor(0xC0, 0xC0, 0xC0)); // silver

    DetailBand1 = AddBand(TBandType::btDetail, QStringLiteral("DetailBand1"));
    DetailBand1->SetHeight(17);
    DetailBand1->SetColor(Qt::white);

    QRLabelCriterios = QRBand2->Add<TReportLabel>(QStringLiteral("QRLabelCriterios"));
    QRLabelCriterios->SetAutoSize(false);
    // Starts at 66, just below the header's present height. Descreve has to enlarge the band
    // before this can show: 66 + 16 = 82 fits in its 84.
    QRLabelCriterios->SetBounds(0, 66, DetailBand1->Width(), 16);
    QRLabelCriterios->SetAlignment(TAlignment::taRightJustify);
    QRLabelCriterios->SetAlignToBand(true);
    QRLabelCriterios->SetFont(QFont(QStringLiteral("Arial"), 8));
    QRLabelCriterios->SetEnabled(false);

    SummaryBand1 = AddBand(TBandType::btSummary, QStringLiteral("SummaryBand1"));
    SummaryBand1->SetHeight(24);
    SummaryBand1->Frame().DrawTop = true;
    SummaryBand1->SetEnabled(false);
    QRLabelTotal = SummaryBand1->Add<TReportLabel>(QStringLiteral("QRLabelTotal"));
    QRLabelTotal->SetBounds(1, 5, 300, 16);
    QFont bold = Font();
    bold.setBold(true);
    QRLabelTotal->SetFont(bold);

    QRBand4->SetHeight(33);
    // The band's own top frame serves as the rule in place of ShapeRodape, which lets the footer
    // texts move up from 8 to 4.
    QRBand4->Frame().DrawTop = true;
    ShapeRodape->SetEnabled(false);
    for (TReportItem* item :
         std::initializer_list<TReportItem*>{QRLabel4, QRLabel5, QRSysData1, QRLabel6, QRSysData2})
        item->SetTop(4);
    QRLabel5->SetLeft(393);
    QRSysData1->SetLeft(451);
}

TF_Listagem5::~TF_Listagem5() {
    // The global must not outlive the listing it names.
    if (F_Listagem5 == this) F_Listagem5 = nullptr;
}

const TF_Listagem5::TFieldTypes& TF_Listagem5::GridRightAligned() {
    static const TFieldTypes types{
        TFieldType::ftSmallint, TFieldType::ftInteger, TFieldType::ftWord,    TFieldType::ftFloat,
        TFieldType::ftCurrency, TFieldType::ftBCD,     TFieldType::ftLargeint};
    return types;
}

const TF_Listagem5::TFieldTypes& TF_Listagem5::TableViewRightAligned() {
    static const TFieldTypes types{
        TFieldType::ftString, TFieldType::ftSmallint, TFieldType::ftInteger,
        TFieldType::ftWord,   TFieldType::ftFloat,    TFieldType::ftCurrency,
        TFieldType::ftBCD,    TFieldType::ftDateTime, TFieldType::ftLargeint};
    return types;
}

void TF_Listagem5::CriaRelatorio(TDBGrid* Grid) {
    TDataSet* dataSet = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
    std::vector<TListingColumn> columns;
    // In the order the titles show (the user may have dragged them).
    for (const TColumn* column : Grid->ColumnsInViewOrder()) {
        // Without a dataset the list stays empty and LayOutColumns receives null, so the page
        // keeps only its fixed items.
        if (!dataSet) break;
        // A hidden column reports a width of -1.
        columns.push_back(TListingColumn{
            column->Title()->Caption(), column->Width(), column->FieldName(),
            FieldType(dataSet, column->FieldName()), !column->Visible(), column->ValueTexts()});
    }
    LayOutColumns(dataSet, columns, GridRightAligned());
}

void TF_Listagem5::CriaRelatorio(TcxGridDBTableView* cxGridTV) {
    LayOutColumns(cxGridTV->DataController()->DataSet(), ViewColumns(*cxGridTV, true),
                  TableViewRightAligned());
}

void TF_Listagem5::CriaRelatorio(TcxGridDBBandedTableView* cxGridBDTV) {
    LayOutColumns(cxGridBDTV->DataController()->DataSet(), ViewColumns(*cxGridBDTV, false),
                  TableViewRightAligned());
}

// Columns let through are recorded with Hidden false even when the view does not show them, so
// AdicionaColuna gives them room like the others. ValueTexts stays empty, which means a view's
// columns align by field type alone.
std::vector<TF_Listagem5::TListingColumn> TF_Listagem5::ViewColumns(TcxGridTableView& view,
                                                                    bool hiddenToo) {
    TDataSet* dataSet = view.DataController()->DataSet();
    std::vector<TListingColumn> columns;
    for (int i = 0; i < view.ColumnCount(); ++i) {
        TcxGridDBColumn* column = view.Columns(i);
        if (!hiddenToo && !column->Visible()) continue;
        const QString fieldName = column->DataBinding()->FieldName();
        // A view's hidden column keeps its width and prints.
        columns.push_back(TListingColumn{column->Caption(), column->Width(), fieldName,
                                         FieldType(dataSet, fieldName), false});
    }
    return columns;
}

void TF_Listagem5::LayOutColumns(TDataSet* dataSet, const std::vector<TListingColumn>& columns,
                                 const TFieldTypes& rightAligned) {
    // Must come before the columns, because AdicionaColuna hands DataSet() to each data text.
    // Positions count every column given, also hidden ones and those dropped for lack of room: if
    // the second of three is left out, the third is still position 3.
    SetDataSet(dataSet);
    if (!DataSet()) return;
    int position = 0;
    for (const TListingColumn& column : columns)
        AdicionaColuna(++position, column, rightAligned);
}

// Measures the enabled titles on the band instead of keeping a running offset, so a removed or
// disabled title gives its room back by itself. A first column 100 wide runs from 1 to 101 and the
// next starts at 111.
double TF_Listagem5::NextLeft() const {
    bool any = false;
    double right = 0;
    for (const TReportItem* item : ColumnHeaderBand1->Items()) {
        if (!item->Enabled()) continue; // hidden columns take no room
        right = any ? std::max(right, item->Right()) : item->Right();
        any = true;
    }
    return any ? right + kColumnGap : 1;
}

// Must run once at most per report, which the Portrait test in AdicionaColuna ensures; a second
// call would shift the footer texts again. QRLabel5, for one, goes from 393 to 721. QRLabel4 stays
// at the left edge.
void TF_Listagem5::TurnToLandscape() {
    SetOrientation(QPageLayout::Landscape);
    for (TReportItem* item :
         std::initializer_list<TReportItem*>{QRLabel5, QRSysData1, QRLabel6, QRSysData2})
        item->SetLeft(item->Left() + kFooterShift);
}

void TF_Listagem5::AdicionaColuna(int position, const TListingColumn& column,
                                  const TFieldTypes& rightAligned) {
    // Words read as text, whatever the field holds.
    const TAlignment alignment =
        column.ValueTexts.IsEmpty() && std::find(rightAligned.begin(), rightAligned.end(),
                                                 column.FieldType) != rightAligned.end()
            ? TAlignment::taRightJustify
            : TAlignment::taLeftJustify;
    // Keeps a negative width, such as a plain grid's -1, from reaching SetBounds.
    const double width = column.Hidden ? 0 : std::max(column.Width, 0);

    const double left = NextLeft(); // before the new label is on the band
    auto* title = ColumnHeaderBand1->Add<TReportLabel>(TitleName(position));
    title->SetAutoSize(false);
    title->SetCaption(column.Title);
    title->SetBounds(left, 2, width, 16);
    QFont bold = Font();
    bold.setBold(true);
    title->SetFont(bold);
    title->SetAlignment(alignment);
    title->SetTransparent(true);

    auto* text = DetailBand1->Add<TReportDBText>(TextName(position));
    text->SetAutoSize(false);
    text->SetDataSet(DataSet());
    text->SetDataField(column.FieldName);
    text->SetValueTexts(column.ValueTexts);
    // Copies the title's left and width so that heading and data line up, which also lets the fit
    // tests below check the text alone for both.
    text->SetBounds(title->Left(), 1, title->Width(), 16);
    text->SetAlignment(alignment);

    // Leaves before the fit tests, so a hidden column cannot turn the page. Both items stay on
    // their bands, disabled, and can still be found by position.
    if (column.Hidden) {
        title->SetEnabled(false);
        text->SetEnabled(false);
        return;
    }
    // With columns of 300, 300 and 150 units, the third runs from 621 to 771. That passes the
    // portrait width of 718, so the page turns and the column stays where it is.
    if (text->Right() > DetailBand1->Width() && Orientation() == QPageLayout::Portrait)
        TurnToLandscape();
    // The width is read again because the band may just have grown. If the column is still too
    // wide, title and text go together so that the bands stay paired. The next column is measured
    // from the last one kept, so a narrower one later in the order can still get in.
    if (text->Right() > DetailBand1->Width()) {
        ColumnHeaderBand1->Remove(title);
        DetailBand1->Remove(text);
    }
}

// Touches only the header and summary bands, so it may come before or after CriaRelatorio, but
// must precede printing. The contagem function runs when the summary prints, so anything it refers
// to has to live until then.
void TF_Listagem5::Descreve(const QString& criterios, std::function<QString(qint64)> contagem) {
    QRBand2->SetHeight(84);
    QRLabelCriterios->SetCaption(criterios);
    QRLabelCriterios->SetEnabled(true);
    SummaryBand1->SetEnabled(true);
    // Every row has been read when the summary prints: the count costs nothing more.
    SummaryBand1->BeforePrint = [this, contagem](TReportBand&, bool&) {
        QRLabelTotal->SetCaption(contagem(DataSet() ? DataSet()->RecordCount() : 0));
    };
}

TReportLabel* TF_Listagem5::ColumnTitle(int position) const {
    return ColumnHeaderBand1->findChild<TReportLabel*>(TitleName(position),
                                                       Qt::FindDirectChildrenOnly);
}

TReportDBText* TF_Listagem5::ColumnText(int position) const {
    return DetailBand1->findChild<TReportDBText*>(TextName(position), Qt::FindDirectChildrenOnly);
}
