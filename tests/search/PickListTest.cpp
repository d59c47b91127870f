// The two statement-wrapping pick lists, driven as a user drives them: keys, clicks and
// the modal driver answering the dialog.
#include "../support/Screenshot.h"
#include "SearchFixture.h"
#include "platform/db/TQuery.h"
#include "platform/ui/controls/TComboBox.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TRadioButton.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/grid/TDBGrid.h"
#include "search/NoRowsLabel.h"
#include "search/QueryMarkers.h"
#include "search/TF_PesquisaGlobal2.h"
#include "search/TF_PesquisaGlobal5.h"

#include <QHeaderView>

namespace {

// The quoted aliases become the field names the tests look up. Most tests open this with 1, 2 and
// 3: column 1 (Código) is what Open returns, column 2 (Nome) is preselected in ComboBox1, and
// "Contendo" is what ComboBox2 then shows. There is no ORDER BY, so codes read from the grid are
// sorted before they are compared.
const QString kPick = QStringLiteral("SELECT CODIGO \"Código\", NOME \"Nome\" FROM PICK");

// What the grid shows under the column of that field, top to bottom.
QStringList GridColumn(TDBGrid* grid, const QString& field) {
    // The bounds test must come first in the condition: for a field the grid lacks, c reaches
    // Count(), and Columns()[c] must not be read there.
    int c = 0;
    while (c < grid->Columns().Count() && grid->Columns()[c]->FieldName() != field)
        ++c;
    QStringList values;
    // Reads the model's display text rather than the query, so formatting such as a date's is part
    // of what the tests compare.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        values << grid->model()->index(r, c).data().toString();
    return values;
}

// Works on its own copy and sorts as text, where "10" comes before "2". The codes 1 to 6 of PICK
// are single digits, so for them text order equals the code order CodesWhere gives.
QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

// Sends a real click to the header's viewport, the widget that receives a header view's mouse
// events. sectionViewportPosition allows for scrolling, and the 8 pixels land inside the section,
// away from its left edge. An unknown field clicks nothing, and the test then fails on the order
// it expects.
void ClickTitle(TDBGrid* grid, const QString& field) {
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < grid->Columns().Count(); ++c)
        if (grid->Columns()[c]->FieldName() == field)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(c) + 8, header->height() / 2));
}

// Counts lines that begin with "WHERE ", which is how a search condition shows up in the wrapped
// statement. A WHERE in the middle of a line, as in kPick + " WHERE 1 = 0", is not counted.
int WhereLines(const TQuery* q) {
    int n = 0;
    for (const QString& line : q->SQL().Items())
        if (line.startsWith(QLatin1String("WHERE "))) ++n;
    return n;
}

} // namespace

// Runs each test against the engine given by the suite parameter. The tests share one pattern:
// queue an action in a ModalDriver, call Open, which blocks while the dialog runs that action,
// then check the value Open returned.
class PickListTest : public SearchFixture {
protected:
    TF_PesquisaGlobal5* Form5() { return TForm::Create<TF_PesquisaGlobal5>(app_); }

    // Sets the panel as the user would and presses F3 in the search box; the dialog either
    // confirmed a single row (its code) or stays open (the codes in the grid, then Cancel).
    QStringList Search(TRadioButton* TF_PesquisaGlobal5::*mode, const QString& operador,
                       const QString& typed) {
        // A new form for each search, because a form keeps its search text and case mode from one
        // Open to the next, and a leftover would leak into the following case.
        auto* form = Form5();
        QStringList shown;
        ModalDriver driver;
        // Must be queued before Open, which does not return until the dialog has ended. The lambda
        // can therefore capture the locals by reference: they outlive the call.
        driver.Expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget* w) {
            ClickWidget(form->*mode);
            form->ComboBox2->SetItemIndex(form->ComboBox2->findText(operador));
            form->Word_Search->SetText(typed);
            form->Word_Search->setFocus();
            ModalDriver::Press(w, Qt::Key_F3);
            // A single match has already confirmed and closed the dialog, so there is no Cancel
            // left to press; the code then comes from Open's result and shown stays empty.
            if (!w->isVisible()) return;
            shown = GridColumn(form->DBGrid1, QStringLiteral("Código"));
            ModalDriver::Click(w, QStringLiteral("B_Cancela"));
        });
        const QVariant v = form->Open(kPick, 1, 2, 3, pgWordSearch, QString());
        // Copied before Free, since the query goes with the form. The statement text is still
        // there after the dialog has closed, which the test of hostile values relies on.
        lastSql_ = form->Query->SQL().Items();
        form->Free();
        // Null means the dialog was cancelled, so the codes seen in the grid are the answer,
        // possibly none. Otherwise the one confirmed code is wrapped in a list. Both outcomes thus
        // compare directly with CodesWhere, but a caller cannot tell from the list whether a
        // single code was confirmed or merely shown.
        return v.isNull() ? Sorted(shown) : QStringList{v.toString()};
    }

    // The statement lines of the latest Search, kept because the form that held them is gone by
    // then.
    QStringList lastSql_;
};

// "d'água" occurs in one name, "Copo d'água" with code 1, so Enter both searches and confirms. The
// apostrophe also shows that a quote in the typed text does not break the statement.
TEST_P(PickListTest, ASearchLeavingOneRowConfirmsItAtOnce) {
    auto* form = Form5();
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget* w) {
        EXPECT_EQ(form->ComboBox1->Items(), (QStringList{"Código", "Nome"}));
        EXPECT_EQ(form->ComboBox1->Text(), QStringLiteral("Nome"));
        EXPECT_EQ(form->ComboBox2->Text(), QStringLiteral("Contendo"));
        EXPECT_EQ(w->focusWidget(), form->Word_Search);
        // The button follows the search box: disabled while it is empty, enabled once something is
        // typed.
        EXPECT_FALSE(form->B_Localiza->isEnabled());
        QTest::keyClicks(form->Word_Search, QStringLiteral("d'"));
        form->Word_Search->insert(QStringLiteral("água")); // past the test's ASCII keyboard
        EXPECT_TRUE(form->B_Localiza->isEnabled());
        ModalDriver::Press(w, Qt::Key_Return);
    });
    EXPECT_EQ(form->Open(kPick, 1, 2, 3, pgWordSearch, QString()).toString(), QStringLiteral("1"));
    // The query is closed when the dialog ends, while the form itself lives on for another Open.
    EXPECT_FALSE(form->Query->Active());
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_P(PickListTest, SearchesReplaceEachOtherAndATitleClickKeepsTheSearch) {
    auto* form = Form5();
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget* w) {
        QTest::keyClicks(form->Word_Search, QStringLiteral("caixa"));
        ModalDriver::Press(w, Qt::Key_Return);
        ASSERT_TRUE(w->isVisible()); // two rows: no pick yet
        EXPECT_EQ(Sorted(GridColumn(form->DBGrid1, QStringLiteral("Código"))),
                  (QStringList{"2", "3"}));
        // After a search that leaves several rows, the first is current and the grid has the
        // focus, so a plain Enter or OK would pick it.
        EXPECT_EQ(form->Query->RecNo(), 1);
        EXPECT_EQ(w->focusWidget(), form->DBGrid1);

        form->Word_Search->setFocus();
        // "ca" is wider than "caixa": it also matches ABACATE, giving 2, 3 and 4. Had the second
        // condition been added to the first instead of replacing it, the grid would still show
        // just 2 and 3.
        form->Word_Search->SetText(QStringLiteral("ca"));
        ModalDriver::Press(w, Qt::Key_Return);
        EXPECT_EQ(WhereLines(form->Query), 1);
        EXPECT_EQ(Sorted(GridColumn(form->DBGrid1, QStringLiteral("Código"))),
                  CodesWhere([](const Row& r) { return r.nome.toUpper().contains("CA"); }));

        // Sorting rewrites the statement too, so the count of WHERE lines is checked again: the
        // order changes, the condition stays. ABACATE, code 4, comes first and is what OK returns
        // below.
        ClickTitle(form->DBGrid1, QStringLiteral("Nome"));
        EXPECT_EQ(WhereLines(form->Query), 1);
        QStringList names = GridColumn(form->DBGrid1, QStringLiteral("Nome"));
        EXPECT_EQ(names, (QStringList{"ABACATE", "Caixa Econômica", "Caixa Geral"}));
        ModalDriver::Click(w, QStringLiteral("B_OK")); // the first row is current
    });
    EXPECT_EQ(form->Open(kPick, 1, 2, 3, pgWordSearch, QString()).toString(), QStringLiteral("4"));

    // The next use keeps the search box and the case mode; the statement starts afresh.
    driver.Expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget* w) {
        EXPECT_EQ(form->Word_Search->Text(), QStringLiteral("ca"));
        // The kept text is selected, so typing replaces it without deleting it first.
        EXPECT_EQ(form->Word_Search->selectedText(), QStringLiteral("ca"));
        // Though the text "ca" is back in the box, it is not applied until the user searches: no
        // WHERE line and all six rows.
        EXPECT_EQ(WhereLines(form->Query), 0);
        EXPECT_EQ(form->DBGrid1->model()->rowCount(), int(PickRows().size()));
        ModalDriver::Press(w, Qt::Key_Escape);
    });
    EXPECT_TRUE(form->Open(kPick, 1, 2, 3, pgWordSearch, QString()).isNull());
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_P(PickListTest, CaseModesAndOperatorsCompareAsChosen) {
    using F = TF_PesquisaGlobal5;
    // Captured by reference in the table below, so it has to be declared before the cases and live
    // as long as they do.
    auto upper = [](const QString& s) { return s.toUpper(); };
    // mode is a pointer to member because the table is built before any form exists; Search
    // applies it to the form it creates. expected is the same comparison done in memory over
    // PickRows. For example "ab" with Iniciado gives 4 and 5 under RadioMaiuscula, but just 5
    // under RadioIdentico, since ABACATE differs in case.
    struct Case {
        TRadioButton* F::*mode;
        QString operador, typed;
        std::function<bool(const Row&)> expected;
    } cases[] = {
        {&F::RadioMaiuscula, "Iniciado", "ab",
         [&](const Row& r) { return upper(r.nome).startsWith("AB"); }},
        {&F::RadioMinuscula, "Iniciado", "AB",
         [](const Row& r) { return r.nome.toLower().startsWith("ab"); }},
        {&F::RadioIdentico, "Iniciado", "ab", [](const Row& r) { return r.nome.startsWith("ab"); }},
        {&F::RadioIdentico, "Contendo", "Caixa",
         [](const Row& r) { return r.nome.contains("Caixa"); }},
        {&F::RadioMaiuscula, "Finalizado", " geral ",
         [&](const Row& r) { return upper(r.nome).endsWith("GERAL"); }},
        {&F::RadioMaiuscula, "Contendo", "copo d'água",
         [&](const Row& r) { return upper(r.nome).contains("D'ÁGUA"); }},
        {&F::RadioMaiuscula, "=", "abelha",
         [&](const Row& r) { return upper(r.nome) == "ABELHA"; }},
        {&F::RadioIdentico, "<", "B", [](const Row& r) { return r.nome < "B"; }},
        {&F::RadioIdentico, ">=", "C", [](const Row& r) { return r.nome >= "C"; }},
        {&F::RadioIdentico, "<>", "abelha", [](const Row& r) { return r.nome != "abelha"; }},
        // '_' and '%' typed stay wildcards of LIKE.
        {&F::RadioMaiuscula, "Iniciado", "C_IXA",
         [&](const Row& r) { return upper(r.nome).startsWith("CAIXA"); }},
        {&F::RadioMaiuscula, "Contendo", "A%A",
         [&](const Row& r) {
             // True when the name holds two different A's, which is what A%A asks for. A name with
             // one A, or with none (both calls give -1), is left out. "COPO D'ÁGUA" has one plain
             // A, as Á is another letter, so 2, 3, 4, 5 and 6 remain.
             return upper(r.nome).indexOf('A') != upper(r.nome).lastIndexOf('A');
         }},
    };
    // QString compares by code unit, so the database has to order text the same way for "<" and
    // ">=" to agree: ">= C" includes "abelha", because lower-case letters come after the capitals.
    for (const Case& c : cases)
        EXPECT_EQ(Search(c.mode, c.operador, c.typed), CodesWhere(c.expected))
            << c.operador.toStdString() << " " << c.typed.toStdString();
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// Each value holds something that would have meaning in SQL if it were pasted into the statement:
// quotes, comment marks, a semicolon, a line break, brackets. Each is stored as a name and then
// searched for by equality, so finding exactly its own row proves it was compared as plain text.
TEST_P(PickListTest, HostileValuesAreSearchedAsTypedAndNeverChangeTheStatement) {
    const QStringList hostile = {"O'Brien' OR '1'='1",
                                 "a -- b",
                                 "x /* y",
                                 "p; DELETE FROM PICK",
                                 "two\nlines",
                                 "z) OR (1=1",
                                 "/* Clausula ORDER BY */",
                                 "q'') UNION SELECT 1, 'x' FROM DUAL --"};
    // The codes run from 101 to 108, clear of the 1 to 6 of PickRows. The increment comes before
    // the use in both loops, so each name is searched for under the code it was stored with.
    int code = 100;
    for (const QString& name : hostile)
        Insert({++code, name, 1});
    code = 100;
    for (const QString& name : hostile) {
        ++code;
        EXPECT_EQ(Search(&TF_PesquisaGlobal5::RadioIdentico, QStringLiteral("="), name),
                  QStringList{QString::number(code)})
            << name.toStdString();
        // The wrapped statement keeps its shape: one WHERE line between the two markers.
        ASSERT_EQ(lastSql_.size(), 6);
        // Index 3 is the WHERE marker, 4 the condition and 5 the ORDER BY marker. A line break or
        // a marker-like comment in the typed text would change the count or shift these positions
        // if it reached the statement's lines.
        EXPECT_EQ(lastSql_[3], QueryMarkers::kWhere);
        EXPECT_EQ(lastSql_[5], QueryMarkers::kOrderBy);
    }
    // The 6 rows of PickRows and the 8 added here make 14; a DELETE that had run, or a row added
    // by accident, would change the count.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM PICK")),
              QStringList{QString::number(PickRows().size() + hostile.size())});
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_P(PickListTest, CancelEscCloseAndOkOnAnEmptyGridReturnNull) {
    auto* form = Form5();
    // A statement that opens normally and has no rows, so OK and Enter find no current row to
    // return.
    const QString empty = kPick + QStringLiteral(" WHERE 1 = 0");
    struct Case {
        const char* how;
        QString sql;
        ModalDriver::Action action;
    } cases[] = {
        {"Cancel", kPick, ModalDriver::ClickAction(QStringLiteral("B_Cancela"))},
        {"Esc in the search box", kPick, ModalDriver::PressAction(Qt::Key_Escape)},
        {"Esc in the grid", kPick,
         [&](QWidget* w) {
             form->DBGrid1->setFocus();
             ModalDriver::Press(w, Qt::Key_Escape);
         }},
        {"close box", kPick, [](QWidget* w) { w->close(); }},
        {"OK on an empty grid", empty, ModalDriver::ClickAction(QStringLiteral("B_OK"))},
        {"Enter in the empty grid", empty,
         [&](QWidget* w) {
             form->DBGrid1->setFocus();
             ModalDriver::Press(w, Qt::Key_Return);
         }},
    };
    for (const Case& c : cases) {
        // A new driver for each case, while the form is reused, so the cases also show that one
        // way of leaving the dialog does not spoil the next Open.
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_PesquisaGlobal5"), c.action);
        const QVariant v = form->Open(c.sql, 1, 2, 3, pgWordSearch, QString());
        // Proves that the dialog really appeared and the action ran; a null result alone could
        // also come from a dialog that was never shown.
        EXPECT_TRUE(driver.Done());
        EXPECT_TRUE(v.isNull()) << c.how;
        EXPECT_FALSE(form->isVisible()) << c.how;
    }
    // A statement that cannot be opened reaches the caller; no window shows.
    ModalDriver none;
    // PICK has no column NADA, so the error arises when the query opens and passes through Open as
    // an exception instead of being collected in errors_.
    EXPECT_THROW(form->Open(QStringLiteral("SELECT NADA FROM PICK"), 1, 1, 3, pgWordSearch, {}),
                 EDatabaseError);
    EXPECT_TRUE(none.Seen().isEmpty());
    EXPECT_FALSE(form->isVisible());
}

TEST_P(PickListTest, PlainStyleHasNoSearchButTitlesStillSort) {
    auto* form = Form5();
    // Text is put in the hidden search box on purpose: with an empty box, F3 doing nothing would
    // prove little.
    form->Word_Search->SetText(QStringLiteral("caixa")); // left from an earlier use
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget* w) {
        EXPECT_TRUE(form->Panel1->isHidden());
        EXPECT_TRUE(form->B_Localiza->isHidden());
        EXPECT_EQ(w->focusWidget(), form->DBGrid1);
        // Compares the whole statement before and after F3, so a changed line would be noticed
        // even if the rows happened to be the same.
        const QStringList before = form->Query->SQL().Items();
        ModalDriver::Press(w, Qt::Key_F3);
        EXPECT_EQ(form->Query->SQL().Items(), before);
        EXPECT_EQ(form->DBGrid1->model()->rowCount(), int(PickRows().size()));
        ClickTitle(form->DBGrid1, QStringLiteral("Nome"));
        EXPECT_EQ(GridColumn(form->DBGrid1, QStringLiteral("Nome")).first(),
                  QStringLiteral("ABACATE"));
        // The title click may leave the focus elsewhere, and Enter has to reach the grid to
        // confirm the first row, ABACATE with code 4.
        form->DBGrid1->setFocus();
        ModalDriver::Press(w, Qt::Key_Return);
    });
    EXPECT_EQ(form->Open(kPick, 1, 2, 3, pgSingle, QString()).toString(), QStringLiteral("4"));
}

TEST_P(PickListTest, ARowIdColumnIsNeitherListedNorShownButCanBeReturned) {
    auto* form = Form5();
    const QString sql = QStringLiteral("SELECT ROWID, CODIGO \"Código\", NOME \"Nome\" FROM PICK");
    const QString rowId = Rows(QStringLiteral("SELECT ROWID FROM PICK WHERE CODIGO = 3")).value(0);
    // Without this the final check could pass on nothing: a null result and a missing ROWID would
    // both be the empty string.
    ASSERT_FALSE(rowId.isEmpty());
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget* w) {
        // The preselection counts the ROWID column: position 3 is "Nome".
        EXPECT_EQ(form->ComboBox1->Items(), (QStringList{"Código", "Nome"}));
        EXPECT_EQ(form->ComboBox1->Text(), QStringLiteral("Nome"));
        // Ordered by the order column before any click.
        const QStringList names = GridColumn(form->DBGrid1, QStringLiteral("Nome"));
        QStringList sorted = names;
        // Sorts by code unit, capitals first: ABACATE, Banco do Brasil, the two Caixa names, Copo
        // d'água, abelha. The grid has to come in that same order.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(names, sorted);
        form->Word_Search->SetText(QStringLiteral("caixa"));
        ModalDriver::Press(w, Qt::Key_Return);
        ASSERT_TRUE(w->isVisible());
        EXPECT_EQ(GridColumn(form->DBGrid1, QStringLiteral("Nome")),
                  (QStringList{"Caixa Econômica", "Caixa Geral"}));
        // The ROWID column is still among the grid's columns, merely hidden, so it can be returned
        // although the user never sees it.
        for (int c = 0; c < form->DBGrid1->Columns().Count(); ++c)
            EXPECT_EQ(form->DBGrid1->isColumnHidden(c),
                      form->DBGrid1->Columns()[c]->FieldName().toUpper() == "ROWID");
        ModalDriver::Click(w, QStringLiteral("B_OK"));
    });
    // Here 1 returns ROWID and 3 preselects Nome. The order column is passed as " Nome " with
    // blanks around it and still has to work. OK takes the first match, Caixa Econômica, which is
    // code 3, the row whose ROWID was read above.
    EXPECT_EQ(form->Open(sql, 1, 3, 3, pgWordSearch, QStringLiteral(" Nome ")).toString(), rowId);
}

TEST_P(PickListTest, TheRegisterPickAsTheDetailEditorCallsIt) {
    auto* form = Form5();
    const QString sql = QStringLiteral(
        "SELECT CODIGO_HISTORICO \"Código\", DESCRICAO \"Descrição\" FROM QUIRA_FIS.HISTORICO");
    const QStringList expected = Rows(QStringLiteral(
        "SELECT CODIGO_HISTORICO FROM QUIRA_FIS.HISTORICO WHERE UPPER(DESCRICAO) LIKE '%CONTA%' "
        "ORDER BY 1"));
    // At least two matches are needed: one would confirm and close the dialog at once, and there
    // would be no second row for the Down key to reach.
    ASSERT_GE(expected.size(), 2);
    QString second;
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget* w) {
        QTest::keyClicks(form->Word_Search, QStringLiteral("conta"));
        ModalDriver::Press(w, Qt::Key_Return);
        QStringList codes = GridColumn(form->DBGrid1, QStringLiteral("Código"));
        // The grid's order need not be that of the comparison query, whose numeric order also
        // differs from text order, so both lists are sorted as text.
        codes.sort();
        QStringList want = expected;
        want.sort();
        EXPECT_EQ(codes, want);
        SaveScreenshot(w, QStringLiteral("F_PesquisaGlobal5"));
        // The second row, by the keyboard, then Enter in the grid.
        second = GridColumn(form->DBGrid1, QStringLiteral("Código")).value(1);
        QTest::keyClick(form->DBGrid1, Qt::Key_Down);
        ModalDriver::Press(w, Qt::Key_Return);
    });
    const QVariant v = form->Open(sql, 1, 2, 3, pgWordSearch, QString());
    EXPECT_EQ(v.toString(), second);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_P(PickListTest, TheWideTwinNeverConfirmsBySearchingAndSearchesFromTheWholePanel) {
    auto* form = TForm::Create<TF_PesquisaGlobal2>(app_);
    EXPECT_EQ(form->ClientSize(), QSize(705, 440));
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_PesquisaGlobal2"), [&](QWidget* w) {
        EXPECT_EQ(w->focusWidget(), form->Word_Search);
        EXPECT_EQ(form->ComboBox2->Text(), QStringLiteral("Contendo")); // first in this list
        // Unlike B_Localiza in the other dialog, this button is enabled while the search box is
        // still empty.
        EXPECT_TRUE(form->B_Pesquisa->isEnabled());
        form->Word_Search->SetText(QStringLiteral("geral"));
        form->ComboBox1->setFocus();
        ModalDriver::Press(w, Qt::Key_Return); // Enter in the column list searches
        ASSERT_TRUE(w->isVisible());           // one row, and the dialog stays
        EXPECT_EQ(GridColumn(form->DBGrid1, QStringLiteral("Código")), QStringList{"2"});
        form->DBGrid1->setFocus();
        ModalDriver::Press(w, Qt::Key_Return);
    });
    // The last position is 1 here where the other dialog takes 3, because "Contendo" stands first
    // in this dialog's operator list.
    EXPECT_EQ(form->Open(kPick, 1, 2, 1, pgWordSearch).toString(), QStringLiteral("2"));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_P(PickListTest, ADateColumnIsFoundByTheTextTheGridShows) {
    const QString sql = QStringLiteral("SELECT ID_LANCAMENTO \"Chave\", DATA \"Data\" FROM "
                                       "QUIRA_FIS.LANCAMENTO_CONTABIL");
    // What the grid shows for each row, read as the user reads it.
    QMap<QString, QString> shown; // key, date text
    {
        // A first pass that opens the dialog without searching, just to read the rows. The
        // expected results are later worked out from these texts, not from a second date query.
        auto* form = Form5();
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget* w) {
            const QStringList keys = GridColumn(form->DBGrid1, QStringLiteral("Chave"));
            const QStringList dates = GridColumn(form->DBGrid1, QStringLiteral("Data"));
            for (int i = 0; i < keys.size(); ++i)
                shown.insert(keys[i], dates[i]);
            ModalDriver::Click(w, QStringLiteral("B_Cancela"));
        });
        form->Open(sql, 1, 2, 3, pgWordSearch, QString());
        form->Free();
    }
    ASSERT_GE(shown.size(), 3);
    // QMap keeps its keys sorted as text, so this takes the date of the second key, a value that
    // certainly occurs in the data.
    const QString day = shown.value(shown.keys().at(1));
    ASSERT_EQ(day.size(), 10) << day.toStdString(); // dd/mm/yyyy
    // Text in day-first form does not sort by time: "10/01/2024" comes after "02/03/2024" as text
    // but before it as a date. The range operators are therefore checked on real dates.
    auto asDate = [](const QString& text) {
        return QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    };
    // The partial texts are cut from the day itself: for "15/03/2024", mid(3) is "03/2024" and
    // left(2) is "15". The last case types something that is no date, which has to find nothing
    // and raise no error.
    const struct {
        TRadioButton* TF_PesquisaGlobal5::*mode;
        const char* operador;
        QString typed;
        std::function<bool(const QString&)> keep; // on the date text shown
    } cases[] = {
        {&TF_PesquisaGlobal5::RadioMaiuscula, "=", day, [&](const QString& d) { return d == day; }},
        {&TF_PesquisaGlobal5::RadioIdentico, "=", day, [&](const QString& d) { return d == day; }},
        {&TF_PesquisaGlobal5::RadioMinuscula, "Contendo", day.mid(3),
         [&](const QString& d) { return d.contains(day.mid(3)); }},
        {&TF_PesquisaGlobal5::RadioMaiuscula, "Iniciado", day.left(2),
         [&](const QString& d) { return d.startsWith(day.left(2)); }},
        {&TF_PesquisaGlobal5::RadioMaiuscula, ">=", day,
         [&](const QString& d) { return asDate(d) >= asDate(day); }},
        {&TF_PesquisaGlobal5::RadioMaiuscula, "<", day,
         [&](const QString& d) { return asDate(d) < asDate(day); }},
        {&TF_PesquisaGlobal5::RadioMaiuscula, "=", QStringLiteral("abc"),
         [](const QString&) { return false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operador) + " " + c.typed.toStdString());
        QStringList expected;
        // The map's key is the row's key and its value the date text, so the predicate sees just
        // what the user would see.
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            if (c.keep(it.value())) expected << it.key();
        auto* form = Form5();
        QStringList found;
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget* w) {
            ClickWidget(form->*c.mode);
            form->ComboBox1->SetItemIndex(form->ComboBox1->findText(QStringLiteral("Data")));
            form->ComboBox2->SetItemIndex(form->ComboBox2->findText(QString::fromUtf8(c.operador)));
            form->Word_Search->SetText(c.typed);
            form->Word_Search->setFocus();
            ModalDriver::Press(w, Qt::Key_F3);
            if (!w->isVisible()) return;
            found = GridColumn(form->DBGrid1, QStringLiteral("Chave"));
            ModalDriver::Click(w, QStringLiteral("B_Cancela"));
        });
        const QVariant v = form->Open(sql, 1, 2, 3, pgWordSearch, QString());
        form->Free();
        // A case matching one row closes the dialog before found is filled, so the returned key
        // takes its place.
        if (!v.isNull()) found = QStringList{v.toString()};
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected);
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_P(PickListTest, ASearchThatFindsNothingSaysSoAndKeepsTheFocusInTheSearchBox) {
    auto* form = Form5();
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget* w) {
        EXPECT_TRUE(form->lblNenhumRegistro->isHidden());
        QTest::keyClicks(form->Word_Search, QStringLiteral("nada assim"));
        ModalDriver::Press(w, Qt::Key_Return);
        // isVisible is true only when the label and the dialog around it are on screen, which is
        // stronger than checking that the label is not hidden.
        EXPECT_TRUE(form->lblNenhumRegistro->isVisible());
        EXPECT_EQ(form->lblNenhumRegistro->text(), QStringLiteral("Nenhum registro encontrado"));
        EXPECT_EQ(w->focusWidget(), form->Word_Search);
        SaveScreenshot(w, QStringLiteral("search-nothing-found"));
        // "a" occurs in all six names once case is ignored, so this second search succeeds with
        // many rows: the message goes away and the focus moves to the grid.
        form->Word_Search->SetText(QStringLiteral("a"));
        ModalDriver::Press(w, Qt::Key_Return);
        EXPECT_TRUE(form->lblNenhumRegistro->isHidden());
        EXPECT_EQ(w->focusWidget(), form->DBGrid1);
        ModalDriver::Click(w, QStringLiteral("B_Cancela"));
    });
    EXPECT_TRUE(form->Open(kPick, 1, 2, 3, pgWordSearch, QString()).isNull());
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// Runs the whole suite once for each engine that Both() supplies, with Name labelling the runs.
INSTANTIATE_TEST_SUITE_P(Engines, PickListTest, SuiteEngines::Both(), SuiteEngines::Name);
