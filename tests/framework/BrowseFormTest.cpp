/*
 * Drives a browse screen with real clicks and keys and checks its buttons, sorting, filtering,
 * printing and focus. A test opens the screen over three companies, acts on it, then compares the
 * widgets, the lines and row order of MainTable, or the stored rows. Dialogs are modal, so a
 * ModalDriver has to be given its answers before the click that opens them. Sorting and filtering
 * both rewrite the same SQL text, whose parts stand under marker lines; several tests check that
 * each marker line still stands there once.
 */
#include "../support/Screenshot.h"
#include "FrameworkFixture.h"
#include "platform/print/TReportPreview.h"
#include "platform/ui/controls/TMenuItem.h"
#include "platform/ui/dbcontrols/TDBComboBox.h"
#include "platform/ui/dialogs/TLanguageDispatcher.h"
#include "platform/ui/grid/TcxGrid.h"
#include "platform/ui/grid/TcxGridDBColumn.h"
#include "platform/ui/grid/TcxGridDBTableView.h"
#include "reports/TF_Listagem5.h"
#include "search/QueryMarkers.h"
#include "search/TF_FiltroGlobal2.h"

#include <QHeaderView>
#include <QTimer>

namespace {

// One row for the filter builder: the strings go, in this order, into CAMPO, OPERADOR and VALOR1
// of its criteria query.
struct Criterion {
    QString campo, operador, valor;
};

} // namespace

class BrowseFormTest : public FrameworkFixture {
protected:
    // Clicks a column title of the browse grid.
    void ClickTitle(TDBGrid* grid, int section) {
        // The mouse event goes to the viewport, the widget of a header view that receives it. The
        // section's position there is its left edge, so 5 pixels further in lands on the title
        // itself.
        QHeaderView* header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, 5));
    }

    // Runs "Filtro" with the builder answered: the criteria shown on opening are kept in
    // `shown`, the given ones are added and the dialog confirmed or cancelled.
    void Filter(const std::vector<Criterion>& add, bool confirm, QStringList* shown = nullptr) {
        // The dialog runs inside the click on B_Filtro below, so its answer is queued first. The
        // lambda may capture by reference because it is used up before this method returns.
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_FiltroGlobal2"), [&](QWidget* window) {
            auto* dialog = static_cast<TF_FiltroGlobal2*>(window);
            TQuery* q = dialog->Q_Criterio;
            if (shown) {
                // Read before anything is added, so `shown` holds just what the dialog brought
                // along. An entry is field and value without the operator, such as "NOME
                // TERCEIRA".
                for (q->First(); !q->Eof(); q->Next())
                    *shown << q->FieldByName(QStringLiteral("CAMPO"))->AsString().trimmed() +
                                  QLatin1Char(' ') +
                                  q->FieldByName(QStringLiteral("VALOR1"))->AsString().trimmed();
            }
            for (const Criterion& c : add) {
                q->Append();
                q->FieldByName(QStringLiteral("CAMPO"))->SetAsString(c.campo);
                q->FieldByName(QStringLiteral("OPERADOR"))->SetAsString(c.operador);
                q->FieldByName(QStringLiteral("VALOR1"))->SetAsString(c.valor);
                q->Post();
            }
            // The new criteria are posted in both cases. With B_Cancela it is up to the screen to
            // forget them.
            ClickWidget(confirm ? dialog->B_OK : dialog->B_Cancela);
        });
        ClickWidget(browse_->B_Filtro);
        EXPECT_TRUE(driver.Done());
        // Deferred deletions wait for the event loop, which a test body does not return to.
        // Sending them here lets the next check tell a dialog that was released from one that
        // stays behind as a child of the screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(browse_->findChildren<TF_FiltroGlobal2*>().isEmpty());
    }

    // Counts lines equal to the marker as a whole. A line that merely contains its text does not
    // count, which the test with a marker as filter value relies on.
    int MarkerLines(const QString& marker) {
        return int(browse_->MainTable->SQL().Items().count(marker));
    }
};

// For each restriction value and for an empty and a non-empty list, which buttons work;
// each menu item follows its button.
TEST_P(BrowseFormTest, ButtonsFollowTheRestrictionsAndTheList) {
    // The three numbers go to Restrict, `empty` chooses the query, and the last four are the
    // expected states of the buttons and of their menu items.
    struct Case {
        int noInsert, noUpdate, noDelete;
        bool empty;
        bool novo, altera, exclui, imprime;
    };
    // Only 1 takes a right away; -1, 0 and 2 leave it. An update restriction of 1 does not turn
    // B_Altera off, since the editor then opens read-only. An empty list turns off change, delete
    // and print, while insert follows its own restriction: {1, 0, 1, true} leaves nothing on, {2,
    // 2, 2, true} leaves just B_Novo.
    const Case cases[] = {
        {-1, -1, -1, false, true, true, true, true}, {0, 0, 0, false, true, true, true, true},
        {2, 2, 2, false, true, true, true, true},    {1, 0, 0, false, false, true, true, true},
        {0, 1, 0, false, true, true, true, true},    {0, 0, 1, false, true, true, false, true},
        {1, 1, 1, false, false, true, false, true},  {-1, -1, -1, true, true, false, false, false},
        {1, 0, 1, true, false, false, false, false}, {2, 2, 2, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("restrictions %1 %2 %3, %4 list")
                         .arg(c.noInsert)
                         .arg(c.noUpdate)
                         .arg(c.noDelete)
                         .arg(c.empty ? "empty" : "full")
                         .toStdString());
        // Set before the screen is shown, because showing is when the buttons take the
        // restrictions.
        Restrict(c.noInsert, c.noUpdate, c.noDelete);
        // kEmpresas ends with the closing parenthesis of its subquery, so the added line filters
        // the outer SELECT and yields no rows.
        ShowBrowse(c.empty ? kEmpresas + QStringLiteral("\nWHERE 1 = 0") : kEmpresas);
        EXPECT_EQ(browse_->B_Novo->isEnabled(), c.novo);
        EXPECT_EQ(browse_->B_Altera->isEnabled(), c.altera);
        EXPECT_EQ(browse_->B_Exclui->isEnabled(), c.exclui);
        EXPECT_EQ(browse_->B_Print->isEnabled(), c.imprime);
        EXPECT_EQ(browse_->Novo1->isEnabled(), c.novo);
        EXPECT_EQ(browse_->Altera1->isEnabled(), c.altera);
        EXPECT_EQ(browse_->Exclui1->isEnabled(), c.exclui);
        EXPECT_EQ(browse_->Imprime1->isEnabled(), c.imprime);
        EXPECT_TRUE(browse_->B_Filtro->isEnabled() && browse_->Filtro1->isEnabled());
        EXPECT_TRUE(browse_->B_Sair->isEnabled() && browse_->Sair1->isEnabled());
        EXPECT_TRUE(browse_->B_Pesquisa_Principal->isHidden());
        // ShowBrowse overwrites browse_, so this round's screen is released while the pointer to
        // it is still at hand.
        browse_->Free();
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// One screen is shown twice with the restrictions changed in between; states kept from the first
// show would leave B_Novo and B_Exclui on.
TEST_P(BrowseFormTest, RestrictionsAreReadAgainOnEveryShowAndHiddenButtonsKeepTheirState) {
    Restrict(0, 0, 0);
    ShowBrowse();
    EXPECT_TRUE(browse_->B_Exclui->isEnabled());
    browse_->Hide();
    Restrict(1, 0, 1);
    // The list has rows and printing has no restriction, so a visible print button would be
    // switched on. Staying off after Show proves that a hidden one is not touched.
    browse_->B_Print->SetVisible(false);
    browse_->B_Print->SetEnabled(false);
    browse_->Show();
    EXPECT_FALSE(browse_->B_Novo->isEnabled());
    EXPECT_FALSE(browse_->B_Exclui->isEnabled());
    EXPECT_FALSE(browse_->Exclui1->isEnabled());
    // Hidden, the print button is left as the screen set it, and its menu item copies it.
    EXPECT_FALSE(browse_->B_Print->isEnabled());
    EXPECT_FALSE(browse_->Imprime1->isEnabled());
}

TEST_P(BrowseFormTest, CtrlDeleteAsksOnlyWhenDeletingIsAllowed) {
    for (int noDelete : {1, 0}) {
        SCOPED_TRACE(noDelete);
        Restrict(0, 0, noDelete);
        ShowBrowse();
        // Press sends the key to the widget with the focus, so the shortcut has to work from
        // inside the grid.
        browse_->DBGrid1->setFocus();
        ModalDriver driver(1500);
        QString question;
        if (noDelete == 0) driver.Expect(QStringLiteral("MessageDlg"), Answer("No", &question));
        Press(Qt::CTRL | Qt::Key_Delete);
        // When deleting is forbidden no dialog should come, and the wait gives a late one time to
        // show up in Seen(). When it is allowed, the question has already been answered inside
        // Press.
        QTest::qWait(noDelete ? 300 : 0);
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(driver.Seen().size(), noDelete ? 0 : 1);
        EXPECT_EQ(question, noDelete ? QString() : QStringLiteral("Deseja excluir registro?"));
        // Three rows in both rounds: once because nothing was asked, once because the answer was
        // "No".
        EXPECT_EQ(browse_->MainTable->RecordCount(), 3);
        browse_->Free();
    }
    EXPECT_EQ(Stored().size(), 3);
}

// Changing "the" row of an empty list would be an insert, past a user who may not insert.
TEST_P(BrowseFormTest, OnAnEmptyListADoubleClickOpensNoEditorAndStoresNothing) {
    Restrict(1, 0, 0);
    ShowBrowse();
    // The list becomes empty through a filter, after the screen was shown with rows, so B_Altera
    // has to follow the query and not just the show.
    Filter({{"NOME", "CONTENDO", "NINGUEM"}}, true);
    ASSERT_TRUE(browse_->MainTable->IsEmpty());
    const QStringList before = Stored();
    // An editor that opens all the same gets a name typed and saved, as the user did.
    QStringList opened;
    // A timer stands in for the driver because no editor is expected here. It also ticks inside a
    // modal loop, so it could act on an editor that opened against the rule.
    QTimer user;
    user.setInterval(50);
    QObject::connect(&user, &QTimer::timeout, [&] {
        TestEditor* editor = browse_->Editor;
        // Editor exists from the creation of the screen, so the test is whether it is the active
        // modal window, not whether it is there.
        if (QApplication::activeModalWidget() != editor) return;
        user.stop();
        opened << editor->objectName();
        Type(editor->DBEdit2, QStringLiteral("NOVA"));
        ClickWidget(editor->B_Grava);
    });
    user.start();
    QTest::mouseDClick(browse_->DBGrid1->viewport(), Qt::LeftButton);
    // Leaves room for about six ticks of the 50 ms timer before the result is judged.
    QTest::qWait(300);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(browse_->MainTable->IsEmpty());
    EXPECT_FALSE(browse_->B_Altera->isEnabled());
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_P(BrowseFormTest, SortingByTitlesKeepsOneOrderPartAndAFilter) {
    ShowBrowse();
    ClickTitle(browse_->DBGrid1, 1); // name
    // By name the companies come as 2, 1, 3, which differs from code order, so the two sorts can
    // be told apart.
    EXPECT_EQ(Column(*browse_->MainTable, QStringLiteral("CODIGO")), (QStringList{"2", "1", "3"}));
    ClickTitle(browse_->DBGrid1, 0); // code
    ClickTitle(browse_->DBGrid1, 0); // again: still ascending
    EXPECT_EQ(Column(*browse_->MainTable, QStringLiteral("CODIGO")), (QStringList{"1", "2", "3"}));
    // After three sorts each marker still stands once: a new sort replaces the order part instead
    // of adding another.
    EXPECT_EQ(MarkerLines(QueryMarkers::kWhere), 1);
    EXPECT_EQ(MarkerLines(QueryMarkers::kOrderBy), 1);
    EXPECT_EQ(browse_->MainTable->SQL().Items().last(), QStringLiteral("ORDER BY \"CODIGO\""));

    // A filter keeps the order part; a sort after it keeps the filter.
    Filter({{"NOME", "CONTENDO", "IRA"}}, true);
    ClickTitle(browse_->DBGrid1, 1);
    // "IRA" drops company 2 from the name order 2, 1, 3 and leaves 1, 3. The result therefore
    // shows the filter and the sort at work together.
    EXPECT_EQ(Column(*browse_->MainTable, QStringLiteral("CODIGO")), (QStringList{"1", "3"}));
    EXPECT_EQ(MarkerLines(QueryMarkers::kWhere), 1);
    EXPECT_EQ(MarkerLines(QueryMarkers::kOrderBy), 1);
    const QStringList lines = browse_->MainTable->SQL().Items();
    // SQL wants WHERE before ORDER BY, so a filter set after a sort has to go in above the order
    // part already there.
    EXPECT_LT(lines.indexOf(QueryMarkers::kWhere), lines.indexOf(QueryMarkers::kOrderBy));
    EXPECT_TRUE(browse_->B_Altera->isEnabled());
    // A cursor set for the duration of the query must have been taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// In a grid table view each click on the same title turns the direction round.
TEST_P(BrowseFormTest, TableViewTitleClicksToggleTheDirection) {
    ShowBrowse();
    auto* grid = new TcxGrid(browse_, QStringLiteral("cxGrid1"));
    auto* view = new TcxGridDBTableView(grid, QStringLiteral("cxGrid1DBTableView1"));
    view->SetDataSource(browse_->DS_MainTable);
    for (const char* field : {"CODIGO", "NOME"})
        (new TcxGridDBColumn(view, QStringLiteral("cxGrid1DBTableView1") + field))
            ->DataBinding()
            ->SetFieldName(QString::fromLatin1(field));
    view->OnColumnHeaderClick = [this](TcxGridTableView* v, TcxGridDBColumn* c) {
        browse_->CliqueTituloCxGrid(v, c);
    };
    // Both grids want the client area of the form, so the old one makes room.
    browse_->DBGrid1->hide();
    grid->SetAlign(TAlign::alClient);
    grid->show();
    QHeaderView* header = view->horizontalHeader();
    // The header counts sections, so the column found by field name is first turned into its
    // position in the view.
    const int section = view->ModelColumn(view->GetColumnByFieldName(QStringLiteral("NOME")));
    auto click = [&] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, 5));
        return Column(*browse_->MainTable, QStringLiteral("CODIGO"));
    };
    // Ascending, descending, ascending: the third click shows that the direction turns round each
    // time and does not stop at descending.
    EXPECT_EQ(click(), (QStringList{"2", "1", "3"}));
    EXPECT_EQ(click(), (QStringList{"3", "1", "2"}));
    EXPECT_EQ(click(), (QStringList{"2", "1", "3"}));
    EXPECT_EQ(MarkerLines(QueryMarkers::kOrderBy), 1);
    // The direction is written out here, whereas a title click in the plain grid leaves a line
    // without one.
    EXPECT_EQ(browse_->MainTable->SQL().Items().last(), QStringLiteral("ORDER BY \"NOME\" ASC"));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// Inside a quoted SQL name a double quote is written twice, so the query's label reads Razão "X".
// The sort has to double the quotes again when it builds the ORDER BY line, or the statement
// breaks.
TEST_P(BrowseFormTest, ATitleHoldingADoubleQuoteSorts) {
    ShowBrowse(QStringLiteral("SELECT * FROM (\n"
                              " SELECT CODIGO_EMPRESA CODIGO, RAZAO_SOCIAL \"Razão \"\"X\"\"\" "
                              "FROM QUIRA_FIS.EMPRESA\n"
                              ")"));
    browse_->DBGrid1->Columns().Items(1)->SetFieldName(QStringLiteral("Razão \"X\""));
    ClickTitle(browse_->DBGrid1, 1);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    EXPECT_TRUE(browse_->MainTable->Active());
    EXPECT_EQ(Column(*browse_->MainTable, QStringLiteral("CODIGO")), (QStringList{"2", "1", "3"}));
}

// A filter value holding a marker's text lands on a criterion line; sorting twice after it
// must still find the real marker lines and keep the criterion.
TEST_P(BrowseFormTest, AValueHoldingTheMarkerTextIsNoMarkerLine) {
    ShowBrowse();
    // No company has the marker's text as its name, so "DIFERENTE" keeps all three and the order
    // can still be checked.
    Filter({{"NOME", "DIFERENTE", QueryMarkers::kOrderBy}}, true);
    ClickTitle(browse_->DBGrid1, 1);
    ClickTitle(browse_->DBGrid1, 0);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    EXPECT_EQ(Column(*browse_->MainTable, QStringLiteral("CODIGO")), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(MarkerLines(QueryMarkers::kOrderBy), 1);
    // This filter matches text anywhere in a line and so finds two: the real marker and the
    // criterion holding its text. MarkerLines above finds one.
    EXPECT_EQ(browse_->MainTable->SQL().Items().filter(QueryMarkers::kOrderBy).size(), 2);
}

TEST_P(BrowseFormTest, ASortThatFailsLeavesTheQueryClosedWithItsNewLine) {
    ShowBrowse();
    // The query has no such column, so the sort fails when the query is opened again.
    browse_->DBGrid1->Columns().Items(1)->SetFieldName(QStringLiteral("SEM_COLUNA"));
    ClickTitle(browse_->DBGrid1, 1);
    EXPECT_EQ(errors_.size(), 1);
    EXPECT_FALSE(browse_->MainTable->Active());
    EXPECT_EQ(browse_->MainTable->SQL().Items().last(), QStringLiteral("ORDER BY \"SEM_COLUNA\""));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The buttons keep the states they had.
    EXPECT_TRUE(browse_->B_Altera->isEnabled());
    EXPECT_TRUE(browse_->isVisible());
}

TEST_P(BrowseFormTest, TheFilterBuilderShowsTheCriteriaLastConfirmed) {
    ShowBrowse();
    Filter({{"NOME", "CONTENDO", "TERCEIRA"}}, true);
    EXPECT_EQ(Column(*browse_->MainTable, QStringLiteral("CODIGO")), QStringList{"3"});

    QStringList shown;
    // The builder is filled in and cancelled. What it showed on opening was read before the new
    // criterion was added, so this proves just the first filter.
    Filter({{"CODIGO", "IGUAL", "1"}}, false, &shown);
    EXPECT_EQ(shown, QStringList{"NOME TERCEIRA"});
    EXPECT_EQ(Column(*browse_->MainTable, QStringLiteral("CODIGO")), QStringList{"3"});

    shown.clear();
    // Opening it once more is what proves that the cancelled "CODIGO 1" was not kept.
    Filter({}, false, &shown);
    EXPECT_EQ(shown, QStringList{"NOME TERCEIRA"});

    // Closing the screen drops the stored criteria.
    browse_->Close();
    browse_->Show();
    shown.clear();
    Filter({}, false, &shown);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_P(BrowseFormTest, PrintListsTheGridTitledInTheCurrentLanguage) {
    TLanguageDispatcher dispatcher;
    ShowBrowse();
    // Indexed by language - 1, so the order here must match the language constants.
    const QString titles[] = {"Listagem Empresas", "ListadoEmpresas", "ReportEmpresas"};
    for (int language : {lgPortuguese, lgSpanish, lgEnglish}) {
        SCOPED_TRACE(language);
        dispatcher.SetActiveLanguage(language);
        ModalDriver driver;
        QString title;
        int rows = 0;
        driver.Expect(QStringLiteral("TReportPreview"), [&](QWidget* window) {
            auto* preview = qobject_cast<TReportPreview*>(window);
            for (int n = 1; n <= preview->PageCount(); ++n)
                for (const auto& item : preview->Page(n).items) {
                    if (item.name == QLatin1String("QRLabel1")) title = item.text;
                    // Counted over all pages; a total of 1 means that the row was neither lost nor
                    // printed twice.
                    if (item.text == QLatin1String("TERCEIRA")) ++rows;
                }
            ModalDriver::Click(window, QStringLiteral("B_Close"));
        });
        // Ctrl+P runs the screen's own print click, which names the grid.
        browse_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(browse_));
        browse_->DBGrid1->setFocus();
        Press(Qt::CTRL | Qt::Key_P);
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(title, titles[language - 1]);
        EXPECT_EQ(rows, 1);
        EXPECT_EQ(F_Listagem5, nullptr);
    }
    EXPECT_EQ(browse_->B_Print->Caption(), QStringLiteral("&Print"));

    // With no grid named nothing is printed.
    browse_->PrintGrid = false;
    browse_->Grid = nullptr;
    ModalDriver none(1000);
    ClickWidget(browse_->B_Print);
    QTest::qWait(300);
    EXPECT_TRUE(none.Seen().isEmpty());
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_P(BrowseFormTest, EnterWalksTheGridColumnsAndFindTakesTheFocusAway) {
    ShowBrowse();
    TDBGrid* grid = browse_->DBGrid1;
    grid->setFocus();
    // The grid has two columns, so Enter wraps from index 1 to 0 and then goes on to 1, without
    // the focus leaving the grid.
    grid->SetSelectedIndex(1);
    Press(Qt::Key_Return);
    EXPECT_EQ(grid->SelectedIndex(), 0);
    Press(Qt::Key_Return);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    EXPECT_TRUE(grid->hasFocus());
    ClickWidget(browse_->B_Localiza);
    EXPECT_EQ(browse_->focusWidget(), nullptr);
    SaveScreenshot(browse_, QStringLiteral("framework_browse_form"));
}

// Parameterized tests need this line to run at all; each one runs on both engines.
INSTANTIATE_TEST_SUITE_P(Engines, BrowseFormTest, SuiteEngines::Both(), SuiteEngines::Name);
