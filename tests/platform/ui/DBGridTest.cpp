/*
 * Tests the data grid against a small three-row item table and, for fetching, against 200000
 * numbered rows. The fixture connects the grid while the query is still closed, so each test
 * decides whether to add columns before it opens the query. Grid and dataset share one current
 * row, and the tests move it from either side and read it from the other. Tests that use mouse or
 * keys call Show first, because focus and cell positions depend on a visible window. Errors raised
 * while events are handled are collected in errors_ or caught by a handler the test sets.
 */
#include "DataUiTest.h"
#include "platform/db/TField.h"
#include "platform/ui/dialogs/TTranslation.h"
#include "platform/ui/forms/Components.h"
#include "platform/ui/forms/TForm.h"
#include "platform/ui/grid/TDBGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace {

// A browse form: a grid filling it, and the framework's Enter rule in the key preview.
class GridForm : public TForm {
public:
    GridForm() {
        setObjectName(QStringLiteral("F_Grid"));
        resize(500, 300);
        DBGrid1 = new TDBGrid(this, QStringLiteral("DBGrid1"));
        DBGrid1->SetAlign(TAlign::alClient);
        // Lets the form's OnKeyPress see a key that is typed into the grid.
        SetKeyPreview(true);
        OnKeyPress = [this](QObject*, QChar& key) {
            // 13 is the carriage return that Enter produces; other keys pass through untouched.
            if (key != QChar(13)) return;
            if (auto* grid = qobject_cast<TDBGrid*>(ActiveControl())) {
                // Steps one column to the right and wraps after the last: with five columns, 3
                // goes to 4 and 4 goes to 0. With no columns the comparison is against -1, and the
                // result is 0.
                grid->SetSelectedIndex(
                    grid->SelectedIndex() < grid->FieldCount() - 1 ? grid->SelectedIndex() + 1 : 0);
            }
        };
    }
    TDBGrid* DBGrid1;
};

} // namespace

class DBGridTest : public DataUiTest {
protected:
    void SetUp() override {
        DataUiTest::SetUp();
        form_ = TForm::Create<GridForm>();
        grid_ = form_->DBGrid1;
        grid_->SetDataSource(source_.get());
    }
    void Show() {
        form_->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
        grid_->setFocus();
    }
    // Reads the text the model would display, not the field's value. Rows count from zero here,
    // while RecNo counts from one, so row 2 is record 3.
    QString Cell(int row, int column) const {
        return grid_->model()->index(row, column).data().toString();
    }
    // visualRect answers in viewport coordinates, hence the click on the viewport and not on the
    // grid. The cell has to be scrolled into view, or the click lands elsewhere.
    void ClickCell(int row, int column) {
        const QRect r = grid_->visualRect(grid_->model()->index(row, column));
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, r.center());
    }

    GridForm* form_ = nullptr;
    TDBGrid* grid_ = nullptr;
};

TEST_F(DBGridTest, ColumnsShowTheirFieldsTitlesWidthsAndAlignment) {
    // Columns added by hand before the open replace the automatic ones: only these four appear, in
    // this order.
    TColumn* code = grid_->Columns().Add();
    code->SetFieldName(QStringLiteral("CODE"));
    code->Title()->SetCaption(QStringLiteral("Código"));
    code->Title()->SetAlignment(TAlignment::taCenter);
    code->SetWidth(93);
    TColumn* name = grid_->Columns().Add();
    name->SetFieldName(QStringLiteral("NAME"));
    name->SetWidth(477);
    TColumn* born = grid_->Columns().Add();
    born->SetFieldName(QStringLiteral("BORN"));
    TColumn* missing = grid_->Columns().Add();
    missing->SetFieldName(QStringLiteral("NO_SUCH_FIELD"));
    query_->Open();

    EXPECT_EQ(grid_->model()->rowCount(), 3);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("10"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("caixa"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("05/01/2024")); // the short date format
    EXPECT_EQ(Cell(0, 3), QString());                    // no such field: empty, no failure
    EXPECT_EQ(missing->Field(), nullptr);
    EXPECT_EQ(code->Title()->Caption(), QStringLiteral("Código"));
    EXPECT_EQ(name->Title()->Caption(), QStringLiteral("NAME")); // the field's label
    EXPECT_EQ(grid_->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(code->Alignment(), TAlignment::taRightJustify); // a number field
    EXPECT_EQ(name->Alignment(), TAlignment::taLeftJustify);
    EXPECT_EQ(grid_->horizontalHeader()->sectionSize(0), 93);
    EXPECT_EQ(grid_->horizontalHeader()->sectionSize(1), 477);

    // A hidden column reports the width -1 but remembers the one it was given, and 477 comes back
    // when it is shown again.
    name->SetVisible(false);
    EXPECT_EQ(name->Width(), -1);
    EXPECT_TRUE(grid_->horizontalHeader()->isSectionHidden(1));
    name->SetVisible(true);
    EXPECT_EQ(name->Width(), 477);

    // Titles follow the form's translation table.
    auto* lang = new TTranslation(form_, QStringLiteral("siLang_F_Grid"));
    // The key names the column by its index from zero, so Columns.1 is the name column. It had no
    // caption of its own and showed the field's name until now.
    lang->AddText(QStringLiteral("DBGrid1"), QStringLiteral("Columns.1.Title"),
                  QStringLiteral("Descrição"), QStringLiteral("Nombre"));
    lang->SetLanguage(lgSpanish);
    EXPECT_EQ(name->Title()->Caption(), QStringLiteral("Nombre"));

    // Closed under the grid: empty, columns kept.
    query_->Close();
    EXPECT_EQ(grid_->model()->rowCount(), 0);
    EXPECT_EQ(grid_->Columns().Count(), 4);
    // The column outlives the open dataset, but its field does not, so a field pointer must not be
    // kept across a close.
    EXPECT_EQ(code->Field(), nullptr);
}

TEST_F(DBGridTest, WithoutColumnsOfItsOwnItShowsEveryFieldOfWhatIsOpen) {
    query_->Open();
    EXPECT_TRUE(grid_->Columns().IsDefault());
    EXPECT_EQ(grid_->FieldCount(), 5);
    EXPECT_EQ(grid_->Columns()[2]->FieldName(), QStringLiteral("NAME"));
    // A handler after the open may hide one; the next open builds them again.
    query_->AfterOpen = [this](TDataSet*) { grid_->Columns()[0]->SetVisible(false); };
    query_->Close();
    // Automatic columns go away with the close, unlike columns added by hand, which stay.
    EXPECT_EQ(grid_->FieldCount(), 0);
    query_->SQL().SetText(QStringLiteral("SELECT ID, NAME FROM ITEM"));
    query_->Open();
    EXPECT_EQ(grid_->FieldCount(), 2);
    // The hiding done in AfterOpen is still in effect, so the new columns were already built when
    // the handler ran. Built later, they would have replaced the hidden one.
    EXPECT_EQ(grid_->Columns()[0]->Width(), -1);
    EXPECT_EQ(Cell(1, 1), QStringLiteral("banco"));
}

TEST_F(DBGridTest, CurrentRowAndDataSetMoveTogether) {
    query_->Open();
    Show();
    EXPECT_EQ(grid_->currentIndex().row(), 0);
    query_->Next();
    EXPECT_EQ(grid_->currentIndex().row(), 1);
    // Row 2 is the third record, and the click selects the column as well.
    ClickCell(2, 1);
    EXPECT_EQ(query_->RecNo(), 3);
    EXPECT_EQ(grid_->SelectedIndex(), 1);
    QTest::keyClick(grid_, Qt::Key_Up);
    EXPECT_EQ(query_->RecNo(), 2);
    // The Up key changes the row only; column 1 remains selected.
    EXPECT_EQ(grid_->currentIndex(), grid_->model()->index(1, 1));
    QTest::keyClick(grid_, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(query_->RecNo(), 3);
    query_->First();
    EXPECT_EQ(grid_->currentIndex().row(), 0);

    // A row whose post fails cannot be left: the grid stays on it.
    query_->BeforePost = [](TDataSet*) { throw Exception(QStringLiteral("recusado")); };
    // The change on record 1 is pending when the click asks for record 3. Leaving the row has to
    // post it, BeforePost throws, and the move is given up.
    query_->Edit();
    query_->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x"));
    ClickCell(2, 1);
    // Gives the event loop time for anything the click left pending before the position is
    // checked.
    QTest::qWait(10);
    EXPECT_EQ(errors_, QStringList{QStringLiteral("recusado")});
    EXPECT_EQ(query_->RecNo(), 1);
    // The highlighted row must agree with the dataset; a grid left on row 2 would show a current
    // row that is not the one being edited.
    EXPECT_EQ(grid_->currentIndex().row(), 0);
}

TEST_F(DBGridTest, TitleClickDoubleClickAndKeysTheFormHandles) {
    query_->Open();
    Show();
    TColumn* clicked = nullptr;
    grid_->OnTitleClick = [&](TColumn* column) { clicked = column; };
    // The click goes to the header's own viewport, 5 pixels inside section 2 and half way down.
    const QHeaderView* header = grid_->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    EXPECT_EQ(clicked, grid_->Columns()[2]);

    int doubleClicks = 0;
    grid_->OnDblClick = [&](QObject* sender) {
        EXPECT_EQ(sender, grid_);
        ++doubleClicks;
    };
    const QRect cell = grid_->visualRect(grid_->model()->index(1, 0));
    QTest::mouseDClick(grid_->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(doubleClicks, 1);
    // The double click also made its row current: row 1 is record 2.
    EXPECT_EQ(query_->RecNo(), 2);

    // Enter: the form's handler moves the selected column, from the last to the first,
    // and the row stays.
    grid_->SetSelectedIndex(3);
    // Two presses show both branches of the form's rule: 3 moves to 4, then 4, the last of five,
    // wraps to 0.
    QTest::keyClick(grid_, Qt::Key_Return);
    EXPECT_EQ(grid_->SelectedIndex(), 4);
    QTest::keyClick(grid_, Qt::Key_Return);
    EXPECT_EQ(grid_->SelectedIndex(), 0);
    EXPECT_EQ(grid_->currentIndex(), grid_->model()->index(1, 0));
    EXPECT_EQ(query_->RecNo(), 2);

    // The grid deletes nothing by itself.
    QTest::keyClick(grid_, Qt::Key_Delete, Qt::ControlModifier);
    // Both the number of rows and the pending updates are checked, so a deletion that was only
    // cached would show up too.
    EXPECT_EQ(query_->RecordCount(), 3);
    EXPECT_FALSE(query_->UpdatesPending());
}

TEST_F(DBGridTest, AHugeResultOpensAtOnceAndFetchesAsTheGridScrolls) {
    // Many more rows than a first batch could hold, so that reading everything at the open would
    // be noticed in the row count.
    AddNumbers(200000);
    query_->SQL().SetText(QStringLiteral("SELECT N, LABEL FROM NUMBERS ORDER BY N"));
    query_->Open();
    Show();
    const int first = grid_->model()->rowCount();
    EXPECT_LE(first, 100);
    // The grid has exactly as many rows as the query has read so far, not the size of the full
    // result.
    EXPECT_EQ(first, query_->FetchedCount());

    // Scrolling to the bottom fetches more, in growing batches.
    for (int i = 0; i < 3; ++i) {
        // The maximum is read anew on each pass because it grows with the rows fetched in the pass
        // before.
        grid_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    const int scrolled = grid_->model()->rowCount();
    EXPECT_GT(scrolled, first);
    EXPECT_LT(scrolled, 200000);
    EXPECT_EQ(scrolled, query_->FetchedCount());

    // Navigation that reads ahead is shown too.
    QTest::keyClick(grid_, Qt::Key_End, Qt::ControlModifier);
    // Going to the last row forces the rest to be read. Rows count from zero, so the last index is
    // 199999, and it holds the label of number 200000.
    EXPECT_EQ(grid_->model()->rowCount(), 200000);
    EXPECT_EQ(grid_->currentIndex().row(), 199999);
    EXPECT_EQ(Cell(199999, 1), QStringLiteral("row 200000"));
}

// A text a field refuses reaches the handler once Qt's editor frames have returned (they are
// not built to be unwound, nor to run a modal box inside them).
TEST_F(DBGridTest, ARefusedCellReachesTheHandlerAfterQtHasClosedTheEditor) {
    query_->Open();
    Show();
    // One refused text for each kind of column: letters in a number, a date that does not exist,
    // and letters in the flag.
    const struct {
        int column;
        const char* text;
    } cases[] = {{1, "x1"}, {3, "99/99/9999"}, {4, "abc"}};
    for (const auto& c : cases) {
        QStringList seen;
        bool editorOpen = false;
        // Set again for every case so that it writes to this pass's variables. It notes whether
        // the cell still had its editor at the moment the error arrived, which cannot be told
        // afterwards because the editor opens again.
        app_->OnException = [&](QObject*, const Exception& e) {
            seen << e.Message();
            editorOpen = grid_->indexWidget(grid_->currentIndex()) != nullptr;
        };
        grid_->SetSelectedIndex(c.column);
        // The focus is asked for at every key: the first key goes to the grid and opens the
        // editor, and the following ones must go to that editor.
        for (const char* k = c.text; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The commit, the error and the reopened editor come in later events, so several rounds
        // are run before anything is checked.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        ASSERT_EQ(seen.size(), 1) << c.text;
        EXPECT_FALSE(editorOpen) << c.text;
        // The cell opens again with the text typed, and the row holds what it held.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << c.text;
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.text));
        // Gives up the refused text and closes the editor, so the next case starts from a closed
        // cell.
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
    }
    // Drops the edit state the typing may have started, then shows that the first row still has
    // its old values.
    query_->Cancel();
    EXPECT_EQ(Cell(0, 1), QStringLiteral("10"));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("1"));
}

TEST_F(DBGridTest, TypingIntoAnEditableGridWritesTheFieldAndAReadOnlyGridTakesNone) {
    query_->Open();
    Show();
    EXPECT_EQ(ClassName(grid_), QStringLiteral("TDBGrid")); // as the read-only mode finds it
    // Types into whatever has the focus, first the grid and then the editor it opens, and ends
    // with Return to commit. The selected column stays where it was, so the next call writes to
    // the same cell.
    auto type = [](const char* keys) {
        for (const char* k = keys; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The editor commits once the key is handled, and a refused text comes back after.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    grid_->SetSelectedIndex(1); // CODE
    type("55");
    EXPECT_EQ(query_->FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("55"));
    EXPECT_EQ(query_->State(), TDataSetState::dsEdit);
    // A commit that succeeds gives the focus back to the grid; a refused one, below, leaves it in
    // an editor.
    EXPECT_EQ(QApplication::focusWidget(), grid_);

    // A refused text comes back in the cell for correction.
    type("x1");
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains(QLatin1String("x1"))) << errors_[0].toStdString();
    EXPECT_EQ(query_->FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("55"));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("x1"));
    // Without the selection the new digits would be added to the refused text instead of replacing
    // it.
    editor->selectAll();
    type("66");
    EXPECT_EQ(query_->FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("66"));
    EXPECT_EQ(errors_.size(), 1);

    // A post writes the cell still being edited.
    for (const char* k = "77"; *k; ++k)
        QTest::keyClick(QApplication::focusWidget(), *k);
    // No Return was typed, so 77 exists only in the open editor until the post collects it.
    query_->Post();
    EXPECT_EQ(query_->FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("77"));

    // With the grid read-only the key opens no editor, so the field keeps 77 and the focus does
    // not leave the grid.
    grid_->setProperty("ReadOnly", true);
    type("7");
    EXPECT_EQ(query_->FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("77"));
    EXPECT_EQ(QApplication::focusWidget(), grid_);
}
