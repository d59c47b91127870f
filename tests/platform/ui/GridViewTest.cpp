/*
 * Exercises the table views of the grid against real rows: footer totals, check box editing,
 * custom drawing, header clicks, late binding and bands. The fixture puts one view on a form and
 * binds it to the scratch query; each test adds its own columns, opens the query and then looks at
 * the view, the dataset or the painted pixels. Tests that click or measure call Show first,
 * because cell and header positions are meaningful only once the window has been laid out. Rows in
 * the view count from 0 while the dataset's RecNo counts from 1, so row 1 is record 2.
 */
#include "DataUiTest.h"
#include "platform/db/TField.h"
#include "platform/ui/forms/TForm.h"
#include "platform/ui/grid/FormatFloat.h"
#include "platform/ui/grid/TcxGrid.h"
#include "platform/ui/grid/TcxGridBand.h"
#include "platform/ui/grid/TcxGridDBBandedColumn.h"
#include "platform/ui/grid/TcxGridDBBandedTableView.h"
#include "platform/ui/grid/TcxGridDBTableView.h"
#include "platform/ui/grid/TcxGridFooter.h"

#include <QHeaderView>
#include <QTest>

namespace {

// A form with one grid that fills it and one table view inside. The tests reach both through its
// public pointers.
class ViewForm : public TForm {
public:
    ViewForm() {
        setObjectName(QStringLiteral("F_View"));
        resize(500, 260);
        cxGrid1 = new TcxGrid(this, QStringLiteral("cxGrid1"));
        cxGrid1->SetAlign(TAlign::alClient);
        View = new TcxGridDBTableView(cxGrid1, QStringLiteral("cxGrid1DBTableView1"));
    }
    TcxGrid* cxGrid1;
    TcxGridDBTableView* View;
};

} // namespace

// Checks number formats with literal text, grouping, sections and optional digits, away from any
// grid.
TEST(FormatFloatTest, FormatsAsTheFooterFormatsSay) {
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    // Text outside the digit pattern is copied, and a comma in the pattern turns on grouping:
    // 1234567 gives 1,234,567, while 12 has nothing to group. Semicolons split the format into
    // positive, negative and zero parts; -2 takes the second, whose parentheses replace the minus
    // sign. A # drops an unneeded digit, so 2.5 stays 2.5 under "0.##", whereas each 0 forces one
    // and 7 becomes 007.
    const Case cases[] = {
        {"Total:,0", 1234, "Total:1,234"},
        {"Total:,0", 1234567, "Total:1,234,567"},
        {"Total:,0", 12, "Total:12"},
        {"Total:,0", 0, "Total:0"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"0.00;(0.00);zero", -2, "(2.00)"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"'R$ '#,##0.00", 1234.5, "R$ 1,234.50"},
        {"0.##", 2.5, "2.5"},
        {"000", 7, "007"},
        {"", 1.5, "1.5"},
    };
    // The format is streamed into the failure message, because the loop would otherwise not say
    // which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text))
            << c.format;
}

class GridViewTest : public DataUiTest {
protected:
    // The base goes first: the form needs the application it creates, and the view needs its data
    // source.
    void SetUp() override {
        DataUiTest::SetUp();
        form_ = TForm::Create<ViewForm>();
        view_ = form_->View;
        view_->SetDataSource(source_.get());
    }
    // Adds a column to the fixture's view, which becomes its owner through the constructor.
    // Columns take their places in the order of these calls.
    TcxGridDBColumn* AddColumn(const QString& name, const QString& field, const QString& caption) {
        auto* c = new TcxGridDBColumn(view_, name);
        c->DataBinding()->SetFieldName(field);
        c->SetCaption(caption);
        return c;
    }
    // A failed wait returns from Show alone, so the test goes on with a window that may not be
    // laid out.
    void Show() {
        form_->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_));
    }
    // Gives the cell's rectangle in viewport coordinates, which is why clicks go to
    // view_->viewport() and not to the view. The row counts from 0, and ModelColumn turns the
    // column object into its index in the model.
    QRect CellRect(int row, const TcxGridDBColumn* column) const {
        return view_->visualRect(view_->model()->index(row, view_->ModelColumn(column)));
    }

    ViewForm* form_ = nullptr;
    TcxGridDBTableView* view_ = nullptr;
};

// The footer must cover all 1234 rows although the grid has fetched only some of them when the
// query opens.
TEST_F(GridViewTest, FooterCountsEveryRowWithThousandsSeparators) {
    AddNumbers(1234);
    query_->SQL().SetText(QStringLiteral("SELECT N, LABEL FROM NUMBERS"));
    TcxGridDBColumn* n =
        AddColumn(QStringLiteral("colN"), QStringLiteral("N"), QStringLiteral("N"));
    TcxGridDBColumn* label =
        AddColumn(QStringLiteral("colLabel"), QStringLiteral("LABEL"), QStringLiteral("Label"));
    view_->OptionsView().SetFooter(true);
    view_->Summary().AddFooterItem(n, TcxSummaryKind::skCount, QStringLiteral("Total:,0"));
    view_->Summary().AddFooterItem(label, TcxSummaryKind::skMax);
    query_->Open();
    EXPECT_LT(query_->FetchedCount(), 1234); // the grid alone reads the first screen
    EXPECT_EQ(view_->DataController()->Summary().FooterSummaryTexts(0),
              QStringLiteral("Total:1,234"));
    EXPECT_EQ(view_->Summary().FooterTextOf(n), QStringLiteral("Total:1,234"));
    // The labels are compared as text: "row 999" beats "row 1234" because 9 sorts after 1 at the
    // first differing character. With no format given, the text gets the prefix "Max: ".
    EXPECT_EQ(view_->Summary().FooterTextOf(label), QStringLiteral("Max: row 999"));
    EXPECT_TRUE(form_->cxGrid1->Footer()->isVisibleTo(form_));

    // Rows that go are counted out; a closed dataset has none.
    query_->Delete();
    // Delete removes the current record, the first one after opening, and the count drops from
    // 1234 to 1233.
    EXPECT_EQ(view_->Summary().FooterTextOf(n), QStringLiteral("Total:1,233"));
    query_->Close();
    EXPECT_EQ(view_->Summary().FooterTextOf(n), QStringLiteral("Total:0"));
    // With no rows a count is still 0, but a maximum has no value, so its text is empty.
    EXPECT_EQ(view_->Summary().FooterTextOf(label), QString());
}

// One click on a check box selects the record, flips the value and posts it. The three rows start
// with the flags 1, empty and 0.
TEST_F(GridViewTest, CheckBoxColumnEditsTheDataSet) {
    TcxGridDBColumn* flag =
        AddColumn(QStringLiteral("grdColunSelecionado"), QStringLiteral("FLAG"), QString());
    flag->SetPropertiesKind(TcxEditKind::ekCheckBox);
    flag->SetWidth(41);
    TcxGridDBColumn* name = AddColumn(QStringLiteral("colName"), QStringLiteral("NAME"), "Name");
    name->SetReadOnly(true);
    query_->Open();
    Show();
    // Takes a record number counted from 1 and reads that row of the query, which counts from 0,
    // so a row can be checked by its number.
    auto flagOf = [&](int recNo) {
        return query_->RowValue(recNo - 1, query_->FieldByName(QStringLiteral("FLAG"))->Index());
    };
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, CellRect(1, flag).center());
    EXPECT_EQ(query_->RecNo(), 2);
    EXPECT_EQ(flagOf(2), QVariant(qint64(1)));           // empty became checked
    EXPECT_EQ(query_->State(), TDataSetState::dsBrowse); // posted at once
    EXPECT_TRUE(query_->UpdatesPending());
    // Row 0 starts at 1, so this click clears it to 0, and the space key below sets it back to 1.
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, CellRect(0, flag).center());
    EXPECT_EQ(flagOf(1), QVariant(qint64(0)));
    view_->setFocus();
    // The key acts on the current cell, which the click above left on the flag of row 0. The view
    // needs the focus to receive it.
    QTest::keyClick(view_, Qt::Key_Space);
    EXPECT_EQ(flagOf(1), QVariant(qint64(1)));

    // Read-only columns, and text columns, change nothing.
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, CellRect(2, name).center());
    // A click on a read-only cell still moves the current record; only the value must stay as it
    // was.
    EXPECT_EQ(query_->RecNo(), 3);
    EXPECT_EQ(query_->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("clientes"));
    flag->SetReadOnly(true);
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, CellRect(2, flag).center());
    EXPECT_EQ(flagOf(3), QVariant(qint64(0)));
}

// The handler runs while cells are painted, so the results are read from a picture of the
// viewport. Each row covers one branch: row 0 is left alone, row 1 is the selected one and row 2
// is marked as inactive.
TEST_F(GridViewTest, CustomDrawingSetsTextAndColours) {
    TcxGridDBColumn* name = AddColumn(QStringLiteral("colName"), QStringLiteral("NAME"), "Name");
    TcxGridDBColumn* flag = AddColumn(QStringLiteral("grdAtivo"), QStringLiteral("FLAG"), "Flag");
    flag->SetVisible(false); // hidden, still read by the drawing
    const QColor selected(10, 36, 106);
    QList<int> selectedRows;
    view_->OnCustomDrawCell = [&](TcxGridTableView* sender, TcxCanvas& canvas,
                                  TcxGridTableDataCellViewInfo& info, bool&) {
        EXPECT_EQ(sender, view_);
        // Selection is tested first. Row 1 has an empty flag and would also meet the second
        // condition, but it must get the selection colours.
        if (info.GridRecord.Selected()) {
            selectedRows << info.GridRecord.Index();
            canvas.FontColor = Qt::white;
            canvas.BrushColor = selected;
        } else if (info.GridRecord.DisplayTexts(flag->Index()) != QLatin1String("1")) {
            canvas.FontColor = Qt::red;
            canvas.BrushColor = QColor(255, 230, 230);
            info.Text = info.Text.toUpper();
        }
    };
    query_->Open();
    // Moves to the second record, which makes row 1 the selected one.
    query_->Next();
    Show();
    const QImage image = view_->viewport()->grab().toImage();
    auto background = [&](int row) {
        const QRect r = CellRect(row, name);
        // Near the right edge, past the end of these short names, so the sample hits the
        // background and not a letter.
        return image.pixelColor(r.right() - 2, r.center().y()); // right of the text
    };
    EXPECT_EQ(background(1), selected);
    EXPECT_EQ(background(2), QColor(255, 230, 230));                  // FLAG 0
    EXPECT_EQ(background(0), view_->palette().color(QPalette::Base)); // FLAG 1
    // Without this check, the loop below would pass even if the handler had never seen a selected
    // row.
    EXPECT_FALSE(selectedRows.isEmpty());
    for (int row : selectedRows)
        EXPECT_EQ(row, 1);
    // Red text in the cell of the inactive row.
    bool red = false;
    const QRect r = CellRect(2, name);
    // Looks for one strongly red pixel. The row's background has a green value of 230 and fails
    // the limit of 80, so only the drawn text can match.
    for (int x = r.left(); x < r.right() && !red; ++x)
        for (int y = r.top(); y < r.bottom() && !red; ++y)
            red = image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 80;
    EXPECT_TRUE(red);
}

// The screen sorts its query on the click: it sees the column focused and the order the
// view kept before the click.
TEST_F(GridViewTest, HeaderClickFocusesTheColumnThenTogglesItsSortOrder) {
    TcxGridDBColumn* code = AddColumn(QStringLiteral("colCode"), QStringLiteral("CODE"), "Código");
    TcxGridDBColumn* name = AddColumn(QStringLiteral("colName"), QStringLiteral("NAME"), "Nome");
    code->SetHeaderAlignmentHorz(TAlignment::taCenter);
    query_->Open();
    Show();
    QList<TcxDataSortOrder> seen;
    // Records the order at the moment of the click, before the view has changed it, and checks
    // that the focus has already moved to the clicked column.
    view_->OnColumnHeaderClick = [&](TcxGridTableView* sender, TcxGridDBColumn* column) {
        EXPECT_EQ(sender->Controller()->FocusedColumn(), column);
        seen << column->SortOrder();
    };
    auto clickTitle = [&](TcxGridDBColumn* column) {
        const QHeaderView* header = view_->horizontalHeader();
        const int x = header->sectionViewportPosition(view_->ModelColumn(column)) + 5;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    clickTitle(name);
    clickTitle(name);
    clickTitle(name);
    // Each click sees what the one before it left: none, then ascending, then descending. The
    // third click turns descending back into ascending, which is the state checked next.
    EXPECT_EQ(seen,
              (QList<TcxDataSortOrder>{TcxDataSortOrder::soNone, TcxDataSortOrder::soAscending,
                                       TcxDataSortOrder::soDescending}));
    EXPECT_EQ(name->SortOrder(), TcxDataSortOrder::soAscending);
    clickTitle(code);
    EXPECT_EQ(code->SortOrder(), TcxDataSortOrder::soAscending);
    // Sorting moves to the clicked column, and the one sorted before it returns to no order.
    EXPECT_EQ(name->SortOrder(), TcxDataSortOrder::soNone);
    EXPECT_EQ(view_->FocusedColumn(), code);
    // The role's value may also carry a vertical alignment, so only its horizontal bits are
    // compared.
    EXPECT_EQ(view_->model()
                      ->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole)
                      .value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
}

// A view with positional columns that the code binds, titles and hides after the open.
TEST_F(GridViewTest, PositionalColumnsBoundAndHiddenAtRunTime) {
    // Six columns for a query with three fields: the first three are bound, and those from index 3
    // on are hidden.
    QList<TcxGridDBColumn*> columns;
    for (int i = 0; i < 6; ++i)
        columns << new TcxGridDBColumn(view_,
                                       QStringLiteral("cxGrid1DBTableView1Column%1").arg(i + 1));
    columns[0]->SetMinWidth(50);
    query_->SQL().SetText(QStringLiteral("SELECT CODE, NAME, FLAG FROM ITEM"));
    query_->Open();
    Show();
    const QStringList fields = query_->FieldNames();
    for (int i = 0; i < fields.size(); ++i)
        columns[i]->DataBinding()->SetFieldName(fields[i]);
    // Replaces the binding to FLAG made in the loop above with a name the query does not have; the
    // view must accept it and show an empty text.
    columns[2]->DataBinding()->SetFieldName(QStringLiteral("NO_SUCH_FIELD"));
    for (int i = fields.size(); i < columns.size(); ++i)
        columns[i]->SetVisible(false);
    EXPECT_EQ(view_->RowText(0, 0), QStringLiteral("10"));
    EXPECT_EQ(view_->RowText(1, 1), QStringLiteral("banco"));
    EXPECT_EQ(view_->RowText(1, 2), QString());               // bound to nothing there
    EXPECT_EQ(columns[1]->Caption(), QStringLiteral("NAME")); // the field's label
    EXPECT_EQ(columns[4]->ActualWidth(), 0);

    // Fitting: each column as wide as its longest text; automatic widths fill the view.
    view_->ApplyBestFit();
    EXPECT_GE(columns[1]->Width(), view_->fontMetrics().horizontalAdvance("clientes"));
    // The codes have only two digits, so the minimum set earlier is what keeps this column at 50
    // or more.
    EXPECT_GE(columns[0]->Width(), 50);
    view_->OptionsView().SetColumnAutoWidth(true);
    // All six columns are added up. Hidden ones have an actual width of 0, so the sum must equal
    // the viewport's width.
    int total = 0;
    for (TcxGridDBColumn* c : columns)
        total += c->ActualWidth();
    EXPECT_EQ(total, view_->viewport()->width());
}

TEST_F(GridViewTest, BandedViewGroupsColumnsUnderBands) {
    auto* banded =
        new TcxGridDBBandedTableView(form_->cxGrid1, QStringLiteral("cxGrid1DBBandedTableView1"));
    // The form already has a table view in this grid, so the banded one has to be made the active
    // one.
    form_->cxGrid1->SetActiveView(banded);
    banded->SetDataSource(source_.get());
    TcxGridBand* ids = banded->AddBand(QStringLiteral("Identificação"));
    TcxGridBand* data = banded->AddBand(QStringLiteral("Dados"));
    auto column = [&](const QString& field, int band, int col) {
        auto* c =
            static_cast<TcxGridDBBandedColumn*>(banded->CreateColumn(QStringLiteral("b") + field));
        c->DataBinding()->SetFieldName(field);
        c->SetPosition(band, col);
        return c;
    };
    // The columns are created in the order NAME, BORN, CODE, which differs from their positions.
    // The view must sort by band and then by place: CODE (0, 0), BORN (1, 0), NAME (1, 1).
    TcxGridDBBandedColumn* name = column(QStringLiteral("NAME"), 1, 1);
    TcxGridDBBandedColumn* born = column(QStringLiteral("BORN"), 1, 0);
    TcxGridDBBandedColumn* code = column(QStringLiteral("CODE"), 0, 0);
    query_->Open();
    Show();
    EXPECT_EQ(banded->ColumnAt(0), code);
    EXPECT_EQ(banded->ColumnAt(1), born);
    EXPECT_EQ(banded->ColumnAt(2), name);
    // A band spans exactly its columns, from the left edge of its first to the right edge of its
    // last.
    EXPECT_EQ(banded->BandBounds(1).left(), banded->ColumnBounds(born).left());
    EXPECT_EQ(banded->BandBounds(1).right(), banded->ColumnBounds(name).right());
    EXPECT_EQ(data->Width(), born->Width() + name->Width());
    // Hiding a band takes its columns off the screen without changing their own setting, so
    // showing the band again need not remember which of them were visible.
    ids->SetVisible(false);
    EXPECT_EQ(code->ActualWidth(), 0);
    EXPECT_TRUE(code->Visible()); // hidden with its band, not by itself
    EXPECT_EQ(banded->horizontalHeader()->height(),
              banded->horizontalHeader()->sizeHint().height());
}
