// The pick list over a statement the caller writes whole, with its bound search value and
// its re-order by title clicks.
#include "SearchFixture.h"
#include "platform/db/TQuery.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TRadioButton.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/grid/TDBGrid.h"
#include "search/NoRowsLabel.h"
#include "search/TF_PesquisaGlobal.h"

#include <QHeaderView>

namespace {

// Texts of one column, counted from 0, for all rows of the model, including those scrolled out of
// sight.
QStringList GridColumn(TDBGrid* grid, int c) {
    QStringList values;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        values << grid->model()->index(r, c).data().toString();
    return values;
}

// The section position is relative to the header's viewport and takes scrolling into account.
// Eight pixels further in, the click lands on the title and not on the border used to resize
// columns.
void ClickTitle(TDBGrid* grid, int c) {
    QHeaderView* header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(c) + 8, header->height() / 2));
}

// Works on its own copy, so the caller's list keeps its order. The comparison is by character
// code: capitals come before small letters, and numbers compare as text, so "10" would come before
// "2". The expected lists hold only while the engines order the test rows the same way.
QStringList Sorted(QStringList list, bool descending = false) {
    list.sort();
    if (descending) std::reverse(list.begin(), list.end());
    return list;
}

} // namespace

class ParamSearchTest : public SearchFixture {
protected:
    // The base SetUp has to run first, as the form is created from the inherited app_. The same
    // form, with its query and last results, is used for all Open calls of a test.
    void SetUp() override {
        SearchFixture::SetUp();
        form_ = TForm::Create<TF_PesquisaGlobal>(app_);
    }
    TF_PesquisaGlobal* form_ = nullptr;
};

TEST_P(ParamSearchTest, TheSearchModesDecorateTheBoundValue) {
    // The statement names the parameter :WordSearch, and the form supplies its value once the
    // WordSearch flag is set. The search mode changes only that value, never the statement.
    form_->Query->SQL().SetText(QStringLiteral(
        "SELECT CODIGO \"Código\", NOME \"Nome\" FROM PICK WHERE UPPER(NOME) LIKE :WordSearch "
        "ORDER BY CODIGO"));
    form_->WordSearch = true;
    form_->ResultField = 2;
    // Must be gone when the window appears. Otherwise the first list would be filtered by it
    // instead of showing all rows.
    form_->Word_Search->SetText(QStringLiteral("left from before"));
    auto upper = [](const Row& r) { return r.nome.toUpper(); };
    // mode points to a member of the form, so the table can name a radio button and the loop
    // resolves it with form_->*c.mode. expected states in C++ which rows the engine should find:
    // containing, starting with or ending with the text. " caixa " has to match names without
    // those blanks, and "d'água" shows that an apostrophe passes through a bound value unharmed.
    struct Case {
        TRadioButton* TF_PesquisaGlobal::*mode;
        QString typed;
        std::function<bool(const Row&)> expected;
    } cases[] = {
        {&TF_PesquisaGlobal::RadioButton1, " caixa ",
         [&](const Row& r) { return upper(r).contains("CAIXA"); }},
        {&TF_PesquisaGlobal::RadioButton2, "ab",
         [&](const Row& r) { return upper(r).startsWith("AB"); }},
        {&TF_PesquisaGlobal::RadioButton3, "a",
         [&](const Row& r) { return upper(r).endsWith("A"); }},
        {&TF_PesquisaGlobal::RadioButton1, "d'água",
         [&](const Row& r) { return upper(r).contains("D'ÁGUA"); }},
    };
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_PesquisaGlobal"), [&](QWidget* w) {
        EXPECT_FALSE(form_->Panel1->isHidden());
        EXPECT_EQ(w->focusWidget(), form_->Word_Search);
        EXPECT_TRUE(form_->Word_Search->Text().isEmpty());
        EXPECT_EQ(GridColumn(form_->DBGrid1, 0), CodesWhere([](const Row&) { return true; }));
        for (const Case& c : cases) {
            ClickWidget(form_->*c.mode);
            form_->Word_Search->SetText(c.typed);
            form_->Word_Search->setFocus();
            ModalDriver::Press(w, Qt::Key_Return); // searches, then the grid has the focus
            EXPECT_EQ(GridColumn(form_->DBGrid1, 0), CodesWhere(c.expected))
                << c.typed.toStdString();
            EXPECT_EQ(w->focusWidget(), form_->DBGrid1);
        }
        // "ab", starting: ABACATE and abelha; the second one picked by a double click.
        ClickWidget(form_->RadioButton2);
        form_->Word_Search->SetText(QStringLiteral("ab"));
        // Searches through the button this time, where the loop above used the Return key. Both
        // have to lead to the same list.
        ClickWidget(form_->B_Pesquisa);
        // Row 1, column 1 is abelha, the second of the two matches. A double click accepts its row
        // without using the OK button.
        const QRect cell = form_->DBGrid1->visualRect(form_->DBGrid1->model()->index(1, 1));
        QTest::mouseDClick(form_->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    });
    EXPECT_EQ(form_->Open().toString(), QStringLiteral("abelha"));
    // GetResults counts the columns from 1: 1 is the code, 2 the name. It still answers after Open
    // has closed the query, so the values do not depend on an open cursor.
    EXPECT_EQ(form_->GetResults(1).toString(), QStringLiteral("5"));
    EXPECT_EQ(form_->GetResults(2).toString(), QStringLiteral("abelha"));
    EXPECT_FALSE(form_->Query->Active());

    // Cancel returns null and leaves the last results as they were.
    driver.Expect(QStringLiteral("F_PesquisaGlobal"), ModalDriver::PressAction(Qt::Key_Escape));
    EXPECT_TRUE(form_->Open().isNull());
    // Still the row of the previous call: a caller has to look at what Open returned before
    // relying on GetResults.
    EXPECT_EQ(form_->GetResults(1).toString(), QStringLiteral("5"));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_P(ParamSearchTest, TitleClicksToggleTheDirectionAndKeepTheCallersFilter) {
    form_->Query->SQL().SetText(QStringLiteral("SELECT CODIGO \"Código\", NOME \"Nome\" FROM "
                                               "PICK\nWHERE ATIVO = :ativo\nORDER BY CODIGO"));
    // Bound once, before Open. Each title click changes the statement and runs it again, and this
    // value has to survive that, or the list would no longer hold just the active rows.
    form_->Query->ParamByName(QStringLiteral("ativo")).SetAsInteger(1);
    // Without a search word the search panel stays hidden and the grid takes the focus from the
    // start.
    form_->WordSearch = false;
    // Names of the active rows in table order. Sorted turns them into the list expected for each
    // direction.
    const QStringList active = [&] {
        QStringList names;
        for (const Row& r : PickRows())
            if (r.ativo == 1) names << r.nome;
        return names;
    }();
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_PesquisaGlobal"), [&](QWidget* w) {
        EXPECT_TRUE(form_->Panel1->isHidden());
        EXPECT_EQ(w->focusWidget(), form_->DBGrid1);
        // The first click on a title sorts ascending, and each further click on the same one
        // reverses it: ascending, descending, ascending. The direction belongs to the last clicked
        // column, so moving to another title starts over.
        ClickTitle(form_->DBGrid1, 1);
        EXPECT_EQ(GridColumn(form_->DBGrid1, 1), Sorted(active));
        ClickTitle(form_->DBGrid1, 1);
        EXPECT_EQ(GridColumn(form_->DBGrid1, 1), Sorted(active, true));
        ClickTitle(form_->DBGrid1, 1);
        EXPECT_EQ(GridColumn(form_->DBGrid1, 1), Sorted(active));
        ClickTitle(form_->DBGrid1, 0); // another column starts ascending
        EXPECT_EQ(GridColumn(form_->DBGrid1, 0),
                  CodesWhere([](const Row& r) { return r.ativo == 1; }));
        ClickTitle(form_->DBGrid1, 0);
        // Descending by code puts 5, the highest active code, on top. OK then takes that row,
        // which is why Open returns "5" and the second result is abelha.
        EXPECT_EQ(GridColumn(form_->DBGrid1, 0).first(), QStringLiteral("5"));
        ModalDriver::Click(w, QStringLiteral("B_OK"));
    });
    EXPECT_EQ(form_->Open().toString(), QStringLiteral("5"));
    EXPECT_EQ(form_->GetResults(2).toString(), QStringLiteral("abelha"));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_P(ParamSearchTest, ABrokenReorderSaysSoAndBringsThePreviousRowsBack) {
    // The new order lands after the row limit, where no engine takes it.
    form_->Query->SQL().SetText(QStringLiteral(
        "SELECT CODIGO \"Código\", NOME \"Nome\" FROM PICK WHERE CODIGO < 5 LIMIT 4"));
    // Taken before Open, so the comparison after the failed click covers the whole statement line
    // by line, not just its meaning.
    const QStringList before = form_->Query->SQL().Items();
    QString message;
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_PesquisaGlobal"), [&](QWidget* w) {
        const QStringList rows = GridColumn(form_->DBGrid1, 0);
        ClickTitle(form_->DBGrid1, 1);
        // ClickTitle comes back only after the message box has been answered by the second step,
        // so the text is there to compare. By then the old statement must be in place and open
        // again, with the same four rows.
        EXPECT_EQ(message, QStringLiteral("Erro no filtro!"));
        EXPECT_EQ(form_->Query->SQL().Items(), before);
        EXPECT_TRUE(form_->Query->Active());
        EXPECT_EQ(GridColumn(form_->DBGrid1, 0), rows);
        EXPECT_EQ(rows.size(), 4);
        ModalDriver::Click(w, QStringLiteral("B_Cancela"));
    });
    driver.Expect(QStringLiteral("MessageDlg"), [&](QWidget* box) {
        message = static_cast<TMessageDialog*>(box)->Message();
        ModalDriver::Click(box, QStringLiteral("OK"));
    });
    EXPECT_TRUE(form_->Open().isNull());
    // The failed statement is reported by the message box alone and must not turn up among the
    // collected errors as well.
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// The new order has to go after the outer WHERE and replace only the outer ORDER BY. Cutting the
// first statement at its first ORDER BY, for example, would leave an unclosed parenthesis and lose
// ATIVO = 1. In the last one the line break after the comment matters, because it is what ends the
// comment before WHERE.
TEST_P(ParamSearchTest, ATitleClickSplitsTheStatementOnlyAtItsOwnClauses) {
    // Each statement lists the active rows only; its inner ORDER BY, WHERE words in a literal,
    // a quoted name or a comment are no clauses of it.
    const QString statements[] = {
        QStringLiteral("SELECT CODIGO \"Código\", NOME \"Nome\" FROM (SELECT * FROM PICK ORDER BY "
                       "NOME) P WHERE ATIVO = 1"),
        QStringLiteral("SELECT CODIGO \"Código\", NOME \"Nome\" FROM (SELECT P.*, ROW_NUMBER() "
                       "OVER (ORDER BY NOME) N FROM PICK P) X WHERE ATIVO = 1 ORDER BY N"),
        QStringLiteral("SELECT CODIGO \"Código\", NOME \"Nome\" /* where order by */ FROM PICK "
                       "WHERE NOME <> 'x where y order by z' AND ATIVO = 1"),
        QStringLiteral("SELECT CODIGO \"Código\", NOME \"Nome\", 'order by' \"where\" FROM PICK\n"
                       "-- order by NOME\nWHERE ATIVO = 1"),
    };
    const QStringList active = CodesWhere([](const Row& r) { return r.ativo == 1; });
    for (const QString& sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        form_->Query->SQL().SetText(sql);
        form_->WordSearch = false;
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_PesquisaGlobal"), [&](QWidget* w) {
            ClickTitle(form_->DBGrid1, 0);
            // The ascending and descending lists must both hold just the active codes, which shows
            // that the filter survived the first rewrite and the rewrite of its result.
            EXPECT_EQ(GridColumn(form_->DBGrid1, 0), active);
            ClickTitle(form_->DBGrid1, 0);
            EXPECT_EQ(GridColumn(form_->DBGrid1, 0), Sorted(active, true));
            ModalDriver::Click(w, QStringLiteral("B_Cancela"));
        });
        EXPECT_TRUE(form_->Open().isNull());
        // Confirms that the window really opened, as the checks inside the step would otherwise be
        // skipped unnoticed.
        EXPECT_TRUE(driver.Done());
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_P(ParamSearchTest, ASearchThatFindsNothingSaysSoAndKeepsTheFocusInTheSearchBox) {
    form_->Query->SQL().SetText(QStringLiteral(
        "SELECT CODIGO \"Código\", NOME \"Nome\" FROM PICK WHERE UPPER(NOME) LIKE :WordSearch"));
    form_->WordSearch = true;
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_PesquisaGlobal"), [&](QWidget* w) {
        // The first display runs with an empty search box and finds rows, so the label must not
        // show yet.
        EXPECT_TRUE(form_->lblNenhumRegistro->isHidden());
        form_->Word_Search->SetText(QStringLiteral("nada assim"));
        form_->Word_Search->setFocus();
        ModalDriver::Press(w, Qt::Key_Return);
        EXPECT_TRUE(form_->lblNenhumRegistro->isVisible());
        EXPECT_EQ(form_->lblNenhumRegistro->text(), QStringLiteral("Nenhum registro encontrado"));
        // After an empty result the focus stays in the box, so the next word can be typed at once.
        // The second search below relies on this and presses Return without setting the focus
        // again.
        EXPECT_EQ(w->focusWidget(), form_->Word_Search);
        form_->Word_Search->SetText(QStringLiteral("caixa"));
        ModalDriver::Press(w, Qt::Key_Return);
        // A search with rows has to take the label away again and move on to the grid, as any
        // successful search does.
        EXPECT_TRUE(form_->lblNenhumRegistro->isHidden());
        EXPECT_EQ(w->focusWidget(), form_->DBGrid1);
        ModalDriver::Click(w, QStringLiteral("B_Cancela"));
    });
    EXPECT_TRUE(form_->Open().isNull());
    EXPECT_TRUE(driver.Done());
}

// Both engines run the full set, so a statement that the form rewrites has to be valid in each of
// them.
INSTANTIATE_TEST_SUITE_P(Engines, ParamSearchTest, SuiteEngines::Both(), SuiteEngines::Name);
