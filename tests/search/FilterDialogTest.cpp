/*
 * The filter dialog is run modally over real queries on both engines, and the tests check the
 * statement it leaves in the query as well as the rows that statement returns. A ModalDriver
 * callback must be registered before Filtro is called, since Filtro returns only when the dialog
 * has closed; the callback enters criteria and presses a button from inside that loop. Most tests
 * go through the fixture's Filter helper, which writes the criteria rows directly, while the later
 * ones work the navigator, the edits and the operator list. What a test needs from the dialog has
 * to be copied out before Free.
 */
#include "../support/ModalDriver.h"
#include "../support/Screenshot.h"
#include "../support/SuiteDbFixture.h"
#include "platform/ui/app/TApplication.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/dbcontrols/TDBComboBox.h"
#include "platform/ui/dbcontrols/TDBEdit.h"
#include "platform/ui/dbcontrols/TDBNavigator.h"
#include "platform/ui/dialogs/TMessageDialog.h"
#include "search/QueryMarkers.h"
#include "search/TF_FiltroGlobal2.h"

#include <QTest>
#include <QToolButton>

namespace {

// The register's browse statement, as its screen holds it.
const QString kRegister = QStringLiteral("SELECT * FROM (\n"
                                         " SELECT\n"
                                         "    T.ID_HISTORICO ,\n"
                                         "    T.CODIGO_HISTORICO \"Código\",\n"
                                         "    T.DESCRICAO \"Descrição\",\n"
                                         "    T.TIPO \"Tipo\",\n"
                                         "    H.CODIGO_HISTORICO CODIGO_HISTORICO_ESTORNO\n"
                                         " FROM QUIRA_FIS.HISTORICO T,\n"
                                         "      QUIRA_FIS.HISTORICO H\n"
                                         "WHERE T.ID_HISTORICO_ESTORNO = H.ID_HISTORICO(+)\n"
                                         ")");

// One row for Q_Criterio. Every value is text as the user would type it, dates and numbers
// included.
struct Criterion {
    QString conector, campo, operador, valor1, valor2;
};

} // namespace

// Filter leaves its results in ok_ and testText_, and each call overwrites them, so a test has to
// check them before it filters again.
class FilterDialogTest : public SuiteDbEngineFixture {
protected:
    void SetUp() override {
        SuiteDbEngineFixture::SetUp();
        app_ = new TApplication;
        // Exceptions that reach the application are collected, so a test can assert at its end
        // that none came up while the dialog ran.
        app_->OnException = [this](QObject*, const Exception& e) { errors_ << e.Message(); };
    }
    void TearDown() override {
        // The dialogs were created with this application, and its handler captures the fixture, so
        // it goes before the base takes the rest down.
        delete app_;
        SuiteDbEngineFixture::TearDown();
    }

    std::unique_ptr<TQuery> Open(const QString& sql) {
        auto q = Query(sql);
        q->Open();
        return q;
    }

    // Runs the builder on the query as the browse screen does: a new dialog for each use,
    // the criteria entered, OK (or Cancel) pressed. Returns the message box's text, if one
    // came.
    QString Filter(TQuery& table, const std::vector<Criterion>& criteria,
                   const QString& expectedMessage = {}, bool confirm = true) {
        auto* dialog = TForm::Create<TF_FiltroGlobal2>(app_);
        // The criteria query has to be open before the callback can append rows to it.
        dialog->Q_Criterio->Open();
        QString message;
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_FiltroGlobal2"), [&](QWidget*) {
            for (const Criterion& c : criteria) {
                TQuery* q = dialog->Q_Criterio;
                // Append adds at the end, so the criteria keep the order of the list. The
                // navigator's insert button, used in a later test, puts each new row in front
                // instead.
                q->Append();
                q->FieldByName(QStringLiteral("CONECTOR"))->SetAsString(c.conector);
                q->FieldByName(QStringLiteral("CAMPO"))->SetAsString(c.campo);
                q->FieldByName(QStringLiteral("OPERADOR"))->SetAsString(c.operador);
                q->FieldByName(QStringLiteral("VALOR1"))->SetAsString(c.valor1);
                q->FieldByName(QStringLiteral("VALOR2"))->SetAsString(c.valor2);
                q->Post();
            }
            // Pressed only after the last Post, so the dialog sees complete rows.
            ClickWidget(confirm ? static_cast<QWidget*>(dialog->B_OK) : dialog->B_Cancela);
        });
        // A box is awaited only where the test names a message. The text returned is the one read
        // from the box, so a wrong message fails the caller's comparison, and a box that never
        // came leaves it empty.
        if (!expectedMessage.isEmpty())
            driver.Expect(QStringLiteral("MessageDlg"), [&](QWidget* box) {
                message = static_cast<TMessageDialog*>(box)->Message();
                ModalDriver::Click(box, QStringLiteral("OK"));
            });
        dialog->Filtro(table);
        // Taken over now because the dialog can't be read after Free.
        ok_ = dialog->OK;
        testText_ = dialog->QryTeste->SQL().Items();
        dialog->Free();
        return message;
    }

    // Reads from the first record to the end and leaves the query there; a caller that then wants
    // a current record has to position it again.
    static QStringList Column(TQuery& q, const QString& field) {
        QStringList values;
        for (q.First(); !q.Eof(); q.Next())
            values << q.FieldByName(field)->AsString();
        return values;
    }

    // Created in SetUp and deleted in TearDown, so each test has its own.
    TApplication* app_ = nullptr;
    QStringList errors_;
    bool ok_ = false;
    // The lines of QryTeste, the dialog's trial query, as the last Filter call left them.
    QStringList testText_;
};

TEST_P(FilterDialogTest, CriteriaWithConnectorsReplaceTheWherePartAndReopen) {
    auto table = Open(kRegister);
    const QStringList original = table->SQL().Items();
    EXPECT_EQ(Filter(*table, {{"OU", "Descrição", "CONTENDO", "CAIXA", ""},
                              {"OU", "Código", "ENTRE", "101", "103"}}),
              QString());
    EXPECT_TRUE(ok_);
    EXPECT_TRUE(table->Active());
    // The criteria follow the closing bracket of the register's statement, so they can use its
    // quoted aliases, and the WHERE inside the brackets stays untouched. The first row's OU is
    // dropped and the second one's becomes OR.
    EXPECT_EQ(table->SQL().Items(), (original + QStringList{QueryMarkers::kWhere, "WHERE ",
                                                            "  \"Descrição\" LIKE '%CAIXA%'",
                                                            "OR  \"Código\" BETWEEN 101 AND 103"}));
    // The trial query carries one more condition than the statement left in the table, which ends
    // with the BETWEEN line.
    EXPECT_EQ(testText_.last(), QStringLiteral("AND 1 = 0"));
    // The same condition written directly on the table gives the expected codes without going
    // through the dialog.
    const QStringList expected = Rows(QStringLiteral(
        "select codigo_historico from quira_fis.historico where descricao like '%CAIXA%' "
        "or codigo_historico between 101 and 103 order by 1"));
    QStringList got = Column(*table, QStringLiteral("Código"));
    // The browse statement has no order of its own, so both lists are sorted, as text, before they
    // are compared.
    got.sort();
    QStringList want = expected;
    want.sort();
    EXPECT_EQ(got, want);
    // Guards against two empty lists passing as equal.
    EXPECT_GE(got.size(), 3);

    // A second filter finds the marker and replaces everything from it on.
    Filter(*table, {{"E", "Tipo", "IGUAL", "D", ""}});
    // Compared with the original lines, not with the first filter's result: a leftover of the
    // CAIXA criteria or a second marker would make the lists differ.
    EXPECT_EQ(table->SQL().Items(),
              (original + QStringList{QueryMarkers::kWhere, "WHERE ", "  \"Tipo\" = 'D'"}));
    QStringList types = Column(*table, QStringLiteral("Tipo"));
    EXPECT_FALSE(types.isEmpty());
    // If every row has type D, one value remains.
    types.removeDuplicates();
    EXPECT_EQ(types, QStringList{"D"});
}

TEST_P(FilterDialogTest, TheOrderByPartOfATitleClickStaysAfterTheCriteria) {
    auto table = Query(kRegister);
    // The WHERE marker is followed at once by the ORDER BY marker, which is an empty WHERE part.
    // The criteria have to land between the two, because a condition after ORDER BY would not be
    // valid SQL.
    table->SQL().Add(QueryMarkers::kWhere);
    table->SQL().Add(QueryMarkers::kOrderBy);
    table->SQL().Add(QStringLiteral("ORDER BY \"Descrição\""));
    table->Open();
    Filter(*table, {{"E", "Código", "MENOR", "110", ""}});
    const QStringList text = table->SQL().Items();
    EXPECT_EQ(text.mid(text.size() - 5),
              (QStringList{QueryMarkers::kWhere, "WHERE ", "  \"Código\" < 110",
                           QueryMarkers::kOrderBy, "ORDER BY \"Descrição\""}));
    const QStringList names = Column(*table, QStringLiteral("Descrição"));
    QStringList sorted = names;
    // std::sort compares QString by code unit, so this also expects the engine to return these
    // names in that order.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(names.size(), 9);

    // No criteria and OK: the WHERE part goes, the order stays, every row comes back.
    EXPECT_EQ(Filter(*table, {}), QString());
    EXPECT_TRUE(ok_);
    // With no criteria there is no condition to extend, so the trial's extra line opens with WHERE
    // and not with AND.
    EXPECT_EQ(testText_.last(), QStringLiteral("WHERE 1 = 0"));
    EXPECT_EQ(table->SQL().Items().mid(table->SQL().Count() - 2),
              (QStringList{QueryMarkers::kOrderBy, "ORDER BY \"Descrição\""}));
    // The marker's own text also contains "WHERE ", so a count of one shows that the marker line
    // went along with the criteria.
    EXPECT_EQ(table->SQL().Items().filter(QStringLiteral("WHERE ")).size(), 1); // the view's own
    EXPECT_EQ(table->RecordCount(), 60);
}

TEST_P(FilterDialogTest, RefusedCriteriaChangeNothing) {
    auto dates = Open(QStringLiteral(
        "SELECT * FROM (SELECT ID_LANCAMENTO \"Lançamento\", DATA \"Data\", ESPECIE \"Espécie\" "
        "FROM QUIRA_FIS.LANCAMENTO_CONTABIL)"));
    auto table = Open(kRegister);
    const QString dateMessage = QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA");
    const QString criterionMessage = QStringLiteral("Erro no Critério de Seleção!");
    // The last case is the control: an accepted criterion run through the same steps, so the
    // refusals can't come from the setup.
    struct Case {
        TQuery* table;
        Criterion criterion;
        QString message;
    } cases[] = {
        {dates.get(), {"E", "Data", "IGUAL", "31/02/2024", ""}, dateMessage},
        {dates.get(), {"E", "Data", "CONTENDO", "2024", ""}, dateMessage},
        {table.get(), {"E", "Código", "ENTRE", "101", ""}, criterionMessage},
        {table.get(), {"E", "Código", "IGUAL", "12a", ""}, criterionMessage},
        {table.get(), {"E", "Código", "DENTRO", "1) OR (1=1", ""}, criterionMessage},
        {table.get(), {"E", "Descrição", "MAIOR", "A", ""}, QString()}, // valid: no message
    };
    for (const Case& c : cases) {
        // Read anew for each case, as the cases share two queries and an accepted criterion
        // changes the statement.
        const QStringList before = c.table->SQL().Items();
        EXPECT_EQ(Filter(*c.table, {c.criterion}, c.message), c.message) << c.criterion.valor1;
        // An empty message stands for a criterion that must be accepted, so OK has to be set
        // exactly then.
        EXPECT_EQ(ok_, c.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(c.table->SQL().Items(), before);
        }
        // Refused or accepted, the browse screen must be left with an open query.
        EXPECT_TRUE(c.table->Active());
    }

    // Cancel leaves the statement as it was.
    const QStringList before = table->SQL().Items();
    EXPECT_EQ(Filter(*table, {{"E", "Código", "IGUAL", "101", ""}}, {}, false), QString());
    EXPECT_FALSE(ok_);
    EXPECT_EQ(table->SQL().Items(), before);
    EXPECT_TRUE(table->Active());
    // Refusals have to reach the user as message boxes; an exception at the application would be
    // listed here.
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(QLatin1Char('\n'));
}

TEST_P(FilterDialogTest, DatesQuotesAndParametersAreMatchedAsTyped) {
    auto dates = Open(QStringLiteral("SELECT * FROM (SELECT ID_LANCAMENTO \"Lançamento\", DATA "
                                     "\"Data\" FROM QUIRA_FIS.LANCAMENTO_CONTABIL)"));
    // Taken from the first record, so the filter below is sure to have an entry to look for.
    const QDateTime first = dates->FieldByName(QStringLiteral("Data"))->AsDateTime();
    // Day and month are typed without leading zeros: 5 January 2024 is entered as 5/1/2024, while
    // the statement must hold 05/01/2024.
    const QString typed = QStringLiteral("%1/%2/%3")
                              .arg(first.date().day())
                              .arg(first.date().month())
                              .arg(first.date().year());
    Filter(*dates, {{"E", "Data", "IGUAL", typed, ""}});
    EXPECT_TRUE(ok_);
    EXPECT_TRUE(dates->SQL().Items().last().contains(
        QStringLiteral("TO_DATE('%1', 'DD-MM-YYYY')")
            .arg(first.date().toString(QStringLiteral("dd/MM/yyyy")))));
    // TO_DATE without a time gives midnight, so an equality finds the entry only if its stored
    // date has no time of day.
    EXPECT_GE(dates->RecordCount(), 1);
    for (dates->First(); !dates->Eof(); dates->Next())
        EXPECT_EQ(dates->FieldByName(QStringLiteral("Data"))->AsDateTime().date(), first.date());

    // TIPO is left out of the insert, yet the entry has to come back under :tipo = 'A', so the
    // test relies on the table filling it in.
    Exec(QStringLiteral(
        "insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO) "
        "values (900, 900, 'COPO D''ÁGUA')"));
    auto table = Query(QStringLiteral(
        "SELECT * FROM (SELECT CODIGO_HISTORICO \"Código\", DESCRICAO \"Descrição\", "
        "TIPO \"Tipo\" FROM QUIRA_FIS.HISTORICO WHERE TIPO = :tipo)"));
    // Bound before the filter rewrites and reopens the statement. If the rewrite lost the value,
    // the inner condition would no longer find entry 900.
    table->ParamByName(QStringLiteral("tipo")).SetAsString(QStringLiteral("A"));
    table->Open();
    Filter(*table, {{"E", "Descrição", "IGUAL", "COPO D'ÁGUA", ""}});
    EXPECT_TRUE(ok_);
    EXPECT_EQ(Column(*table, QStringLiteral("Código")), QStringList{"900"});
    EXPECT_EQ(table->ParamByName(QStringLiteral("tipo")).AsString(), QStringLiteral("A"));
}

TEST_P(FilterDialogTest, AValueHoldingTheMarkerTextIsNotTakenForTheMarker) {
    Exec(QStringLiteral(
        "insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO) "
        "values (901, 901, '/* Clausula WHERE */')"));
    auto table = Open(kRegister);
    const QStringList original = table->SQL().Items();
    // The criterion's value is the marker itself, so the statement now holds that text twice: as a
    // line of its own and inside a quoted literal.
    Filter(*table, {{"E", "Descrição", "IGUAL", QueryMarkers::kWhere, ""}});
    ASSERT_TRUE(ok_);
    EXPECT_EQ(Column(*table, QStringLiteral("Código")), QStringList{"901"});

    // The next filter on the same screen still finds the real marker and replaces the part.
    EXPECT_EQ(Filter(*table, {{"E", "Código", "IGUAL", "101", ""}}), QString());
    EXPECT_TRUE(ok_);
    // The cut was made at the real marker: the old criterion is gone completely, and the original
    // lines stand whole before the new part.
    EXPECT_EQ(table->SQL().Items(),
              (original + QStringList{QueryMarkers::kWhere, "WHERE ", "  \"Código\" = 101"}));
    EXPECT_EQ(Column(*table, QStringLiteral("Código")), QStringList{"101"});
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(QLatin1Char('\n'));
}

TEST_P(FilterDialogTest, TheRealControlsEnterACriterion) {
    auto table = Open(kRegister);
    auto* dialog = TForm::Create<TF_FiltroGlobal2>(app_);
    dialog->Q_Criterio->Open();
    QString shot;
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_FiltroGlobal2"), [&](QWidget*) {
        // Three criteria through the navigator's insert button: each starts as E, IGUAL and
        // the query's first column.
        for (int i = 0; i < 3; ++i) {
            // Each insert goes in front of the current row, so 150, PAG and 155 end up as 155,
            // PAG, 150. The row with 155 becomes the first and loses its connector, PAG keeps its
            // OU, and 150 joins with E.
            ClickWidget(dialog->DBNavigator1->Button(TDBNavigator::TNavigateBtn::nbInsert));
            TQuery* q = dialog->Q_Criterio;
            EXPECT_EQ(q->FieldByName(QStringLiteral("CONECTOR"))->AsString(), QStringLiteral("E"));
            EXPECT_EQ(q->FieldByName(QStringLiteral("OPERADOR"))->AsString(),
                      QStringLiteral("IGUAL"));
            EXPECT_EQ(q->FieldByName(QStringLiteral("CAMPO"))->AsString(),
                      QStringLiteral("ID_HISTORICO"));
            q->FieldByName(QStringLiteral("CAMPO"))
                ->SetAsString(i == 1 ? QStringLiteral("Descrição") : QStringLiteral("Código"));
            q->FieldByName(QStringLiteral("OPERADOR"))
                ->SetAsString(i == 0   ? QStringLiteral("MAIOR IGUAL")
                              : i == 1 ? QStringLiteral("INICIADO")
                                       : QStringLiteral("DIFERENTE"));
            if (i == 1)
                q->FieldByName(QStringLiteral("CONECTOR"))->SetAsString(QStringLiteral("OU"));
            // Key events go to the edit itself, so it takes the focus first. The test never posts:
            // the next insert, and for the third row OK, has to take in what was typed.
            dialog->DBEdit1->setFocus();
            QTest::keyClicks(dialog->DBEdit1, i == 0   ? QStringLiteral("150")
                                              : i == 1 ? QStringLiteral("PAG")
                                                       : QStringLiteral("155"));
        }
        // The picture has to be taken before OK, while the dialog is still showing its rows.
        shot = SaveScreenshot(dialog, QStringLiteral("filter_dialog"));
        ClickWidget(dialog->B_OK);
    });
    dialog->Filtro(*table);
    EXPECT_TRUE(dialog->OK);
    // The navigator inserts each new row before the current one, as the grid then shows them.
    EXPECT_EQ(table->SQL().Items().mid(table->SQL().Count() - 3),
              (QStringList{"  \"Código\" <> 155", "OR  \"Descrição\" LIKE 'PAG%'",
                           "AND  \"Código\" >= 150"}));
    EXPECT_FALSE(shot.isEmpty());
    dialog->Free();
}

TEST_P(FilterDialogTest, TheOperatorDecidesWhichValuesCanBeTyped) {
    auto table = Open(kRegister);
    auto* dialog = TForm::Create<TF_FiltroGlobal2>(app_);
    dialog->Q_Criterio->Open();
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_FiltroGlobal2"), [&](QWidget*) {
        TQuery* q = dialog->Q_Criterio;
        ClickWidget(dialog->DBNavigator1->Button(TDBNavigator::TNavigateBtn::nbInsert));
        // Setting the index from code doesn't make a Qt combo box emit activated, which is sent
        // for a user's choice, so the signal is emitted by hand.
        auto pick = [&](const QString& op) { // as the user picks from the list
            const int index = dialog->DBComboBox2->findText(op);
            dialog->DBComboBox2->setCurrentIndex(index);
            emit dialog->DBComboBox2->activated(index);
        };
        // Both values in one string, so "a|" means that the second was cleared and "|" that both
        // were.
        auto values = [&] {
            return q->FieldByName(QStringLiteral("VALOR1"))->AsString() + QLatin1Char('|') +
                   q->FieldByName(QStringLiteral("VALOR2"))->AsString();
        };
        q->FieldByName(QStringLiteral("VALOR1"))->SetAsString(QStringLiteral("a"));
        q->FieldByName(QStringLiteral("VALOR2"))->SetAsString(QStringLiteral("b"));
        // ENTRE uses both values and keeps them. MAIOR below uses one and clears the second, and
        // NULO uses none and clears both.
        pick(QStringLiteral("ENTRE"));
        EXPECT_EQ(values(), QStringLiteral("a|b"));
        // The click handler is called after each pick and before ReadOnly is read, so what is
        // checked is the state a click produces under that operator.
        dialog->DBEdit2Click(dialog->DBEdit2);
        EXPECT_FALSE(dialog->DBEdit2->ReadOnly());
        pick(QStringLiteral("MAIOR"));
        EXPECT_EQ(values(), QStringLiteral("a|"));
        dialog->DBEdit2Click(dialog->DBEdit2);
        EXPECT_TRUE(dialog->DBEdit2->ReadOnly());
        dialog->DBEdit1Click(dialog->DBEdit1);
        EXPECT_FALSE(dialog->DBEdit1->ReadOnly());
        pick(QStringLiteral("NULO"));
        EXPECT_EQ(values(), QStringLiteral("|"));
        dialog->DBEdit1Click(dialog->DBEdit1);
        EXPECT_TRUE(dialog->DBEdit1->ReadOnly());
        EXPECT_EQ(dialog->DBEdit1->cursor().shape(), Qt::ForbiddenCursor);
        ClickWidget(dialog->B_OK);
    });
    dialog->Filtro(*table);
    EXPECT_TRUE(dialog->OK);
    // The column was never chosen, so the new row's default, the query's first column, is what
    // NULO applies to.
    EXPECT_EQ(table->SQL().Items().last(), QStringLiteral("  \"ID_HISTORICO\" IS NULL "));
    dialog->Free();
}

TEST_P(FilterDialogTest, EscClosesTheBuilderAsCancelAndLeavesTheQueryAsItWas) {
    auto table = Open(kRegister);
    const QStringList before = table->SQL().Items();
    const int rows = table->RecordCount();
    auto* dialog = TForm::Create<TF_FiltroGlobal2>(app_);
    dialog->Q_Criterio->Open();
    bool closed = false;
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_FiltroGlobal2"), [&](QWidget*) {
        // Leaves a row inserted and typed but not posted, so Esc has to close the dialog even in
        // the middle of an edit.
        ClickWidget(dialog->DBNavigator1->Button(TDBNavigator::TNavigateBtn::nbInsert));
        dialog->DBEdit1->setFocus();
        QTest::keyClicks(dialog->DBEdit1, QStringLiteral("150"));
        QTest::keyClick(dialog->DBEdit1, Qt::Key_Escape);
        // Read inside the callback, straight after the key, and asserted once Filtro has returned.
        closed = dialog->ModalResult() == mrCancel; // the dialog's loop ends on it
    });
    dialog->Filtro(*table);
    // Shows that the dialog really appeared and the callback ran; otherwise the unchanged
    // statement would prove nothing.
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(dialog->OK);
    EXPECT_EQ(table->SQL().Items(), before);
    EXPECT_EQ(table->RecordCount(), rows);
    dialog->Free();
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// Runs every TEST_P of this class on each engine, so a new test needs no registration of its own.
INSTANTIATE_TEST_SUITE_P(Engines, FilterDialogTest, SuiteEngines::Both(), SuiteEngines::Name);
