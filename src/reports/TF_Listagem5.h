#pragma once

#include "TF_Relatorio_Default5.h"
#include "platform/base/ValueTexts.h"
#include "platform/db/TFieldType.h"

#include <QString>
#include <functional>
#include <vector>

class TDBGrid;
class TDataSet;
class TReportDBText;
class TReportLabel;
class TcxGridDBBandedTableView;
class TcxGridDBTableView;
class TcxGridTableView;

// The listing of what a browse screen's grid shows: the default page, a column header and
// one detail line per row of the grid's dataset, with one column per grid column laid out
// at run time by CriaRelatorio. Columns go in from the left while they fit; the first one
// that does not fit a portrait page turns the report to landscape, and in landscape a
// column that still does not fit is left out.
class TF_Listagem5 : public TF_Relatorio_Default5 {
    Q_OBJECT

public:
    explicit TF_Listagem5(QObject* owner = nullptr);
    ~TF_Listagem5() override;

    TReportBand* ColumnHeaderBand1 = nullptr; // one bold title per column
    TReportBand* DetailBand1 = nullptr;       // one data text per column
    // Under the title: what the list shows (filter, search, sort), once Descreve is called.
    TReportLabel* QRLabelCriterios = nullptr;
    // After the last row: how many entries were listed, once Descreve is called.
    TReportBand* SummaryBand1 = nullptr;
    TReportLabel* QRLabelTotal = nullptr;

    // A grid column as the listing takes it.
    struct TListingColumn {
        QString Title;
        int Width = 0; // units of 1/96 inch
        QString FieldName;
        TFieldType FieldType = TFieldType::ftUnknown;
        // A plain grid's hidden column (it reports a width of -1): it keeps its place in
        // the column order but takes no room and prints nothing.
        bool Hidden = false;
        // Words printed instead of the values, as the grid's column shows them.
        TValueTexts ValueTexts = {};
    };
    using TFieldTypes = std::vector<TFieldType>;

    // Lays out the columns of a grid over the grid's dataset. A plain grid gives every
    // column, hidden ones too (taking no room); a table view every column with its width;
    // a banded view its visible columns only. Numbers print right-aligned, and in the
    // table views strings and date-times too; a column printed as words aligns left.
    void CriaRelatorio(TDBGrid* Grid);
    void CriaRelatorio(TcxGridDBTableView* cxGridTV);
    void CriaRelatorio(TcxGridDBBandedTableView* cxGridBDTV);

    // Field types printed right-aligned: in a plain grid, and in the grid table views
    // (which add strings and date-times).
    static const TFieldTypes& GridRightAligned();
    static const TFieldTypes& TableViewRightAligned();

    // The column rules, on columns already read from a grid: makes the dataset the
    // report's and adds the columns in order. Without a dataset no column is added.
    void LayOutColumns(TDataSet* dataSet, const std::vector<TListingColumn>& columns,
                       const TFieldTypes& rightAligned);

    // Says under the title what the list shows, and after the last row how many entries
    // were listed (contagem gives the text for a number).
    void Descreve(const QString& criterios, std::function<QString(qint64)> contagem);

    // The title label and data text of the column at that position (1-based) among those
    // added; null when it was left out.
    TReportLabel* ColumnTitle(int position) const;
    TReportDBText* ColumnText(int position) const;

private:
    static std::vector<TListingColumn> ViewColumns(TcxGridTableView& view, bool hiddenToo);
    void AdicionaColuna(int position, const TListingColumn& column,
                        const TFieldTypes& rightAligned);
    // Where the next column starts: 1 on an empty band, else 10 after the rightmost item.
    double NextLeft() const;
    void TurnToLandscape();
};

// The listing being produced, while the print action runs.
extern TF_Listagem5* F_Listagem5;
