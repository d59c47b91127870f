// The multi-selection search: marks, the active/inactive strip, the reset of the
// parameters after every use and the grid's positional columns.
#include "../support/Screenshot.h"
#include "SearchFixture.h"
#include "platform/db/TQuery.h"
#include "platform/ui/controls/TCheckBox.h"
#include "platform/ui/controls/TComboBox.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/grid/TcxGridDBTableView.h"
#include "search/TF_PesquisaGlobal5Report.h"

#include <QImage>

namespace {

// The constant 0 in the first column gives the grid its mark column, with every row starting
// unmarked. The codes skip 3, so code and row position differ (row 2 holds code 4) and a result
// built from row numbers would not pass. The ORDER BY fixes which code each clicked row holds.
const QString kMarked = QStringLiteral(
    "SELECT 0 SEL, CODIGO \"Código\", NOME \"Nome\" FROM PICK WHERE CODIGO IN (1, 2, 4) "
    "ORDER BY CODIGO");
// ATIVO comes last and is the column the active strip filters on. It is a result column, yet the
// search combo must not offer it.
const QString kWithFlag =
    QStringLiteral("SELECT 0 SEL, CODIGO \"Código\", NOME \"Nome\", ATIVO FROM PICK");

// Compared against a default-constructed value to prove that Open puts the parameters back. A
// field that is not listed here has its reset unchecked.
bool SameParameters(const TParametrosPesquisa& a, const TParametrosPesquisa& b) {
    return a.Sql == b.Sql && a.ResultField == b.ResultField && a.DefaultField == b.DefaultField &&
           a.DefaultOperator == b.DefaultOperator && a.nomeCampoAtivo == b.nomeCampoAtivo &&
           a.Style == b.Style && a.utilizaMultiplasSelecao == b.utilizaMultiplasSelecao;
}

} // namespace

// One form serves every Open call of a test. Since Open resets the parameters on its way out, each
// further call has to set them again, while the controls are the same objects throughout.
class MultiSelectTest : public SearchFixture {
protected:
    // The base SetUp goes first because the form is created from the inherited app_. view_ is only
    // a shortcut to the grid view that belongs to the form.
    void SetUp() override {
        SearchFixture::SetUp();
        form_ = TForm::Create<TF_PesquisaGlobal5Report>(app_);
        view_ = form_->cxGrid1DBTableView1;
    }

    // Needed before each multi-selection Open. It touches two fields only, so a test sets extras
    // such as ResultField or nomeCampoAtivo next to it, before opening.
    void Multi(const QString& sql) {
        form_->parametrosPesquisa.Sql = sql;
        form_->parametrosPesquisa.utilizaMultiplasSelecao = true;
    }

    // Clicks a row's cell under a grid column, as a user does.
    void ClickCell(int row, int column) {
        // GridColumn takes a fixed position and ModelColumn turns that column into the index the
        // model uses, so the two numbers must not be mixed. visualRect answers in viewport
        // coordinates, which is why the click goes to the viewport and not to the view itself.
        const QRect cell = view_->visualRect(
            view_->model()->index(row, view_->ModelColumn(form_->GridColumn(column))));
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // What the grid shows under a positional column, top to bottom.
    QStringList Shown(int column) {
        QStringList values;
        for (int r = 0; r < view_->DataController()->RecordCount(); ++r)
            values << view_->DataController()->DisplayTexts(r, form_->GridColumn(column)->Index());
        return values;
    }

    // Reads the stored values of column 0 instead of the display texts: "1" for a marked row, "0"
    // for an unmarked one, top to bottom.
    QStringList Marks() {
        QStringList marks;
        for (int r = 0; r < view_->DataController()->RecordCount(); ++r)
            marks << view_->DataController()->Values(r, 0).toString();
        return marks;
    }

    static QStringList Items(const std::unique_ptr<TStringList>& list) {
        return list ? list->Items() : QStringList{"<none>"};
    }

    TF_PesquisaGlobal5Report* form_ = nullptr;
    TcxGridDBTableView* view_ = nullptr;
};

TEST_P(MultiSelectTest, MarkedRowsComeBackInRowOrder) {
    Multi(kMarked);
    ModalDriver driver;
    // The step has to be registered before Open, because Open blocks while the window is up and
    // the step runs during that time. It can capture by reference since Open returns within the
    // same test body.
    driver.Expect(QStringLiteral("F_PesquisaGlobal5Report"), [&](QWidget*) {
        EXPECT_FALSE(form_->pnlMultiplasSelecao->isHidden());
        EXPECT_TRUE(form_->pnlAtivo->isHidden());
        // The mark column SEL is not offered as a search field, so two of the three result columns
        // remain.
        EXPECT_EQ(form_->ComboBox1->Items(), (QStringList{"Código", "Nome"}));
        EXPECT_EQ(form_->ComboBox1->Text(), QStringLiteral("Nome"));
        // Position 0 is the mark column, so the first visible data column, the code, is at
        // position 1.
        EXPECT_EQ(Shown(1), (QStringList{"1", "2", "4"}));
        // Rows 0 and 2 hold codes 1 and 4, hence the marks 1, 0, 1 and the result "1", "4".
        ClickCell(0, 0);
        ClickCell(2, 0);
        EXPECT_EQ(Marks(), (QStringList{"1", "0", "1"}));
        ClickWidget(form_->B_OK);
    });
    EXPECT_EQ(Items(form_->Open()), (QStringList{"1", "4"}));
    EXPECT_TRUE(SameParameters(form_->parametrosPesquisa, TParametrosPesquisa()));

    // None marked among several: an empty list, not none.
    Multi(kMarked);
    driver.Expect(QStringLiteral("F_PesquisaGlobal5Report"),
                  ModalDriver::ClickAction(QStringLiteral("B_OK")));
    EXPECT_EQ(Items(form_->Open()), QStringList());

    // A single row, unmarked: that row's value.
    Multi(kMarked);
    // Field 2 is the name, so the result is ABACATE, where the calls above returned codes.
    form_->parametrosPesquisa.ResultField = 2;
    driver.Expect(QStringLiteral("F_PesquisaGlobal5Report"), [&](QWidget* w) {
        form_->Word_Search->SetText(QStringLiteral("abacate"));
        form_->Word_Search->setFocus();
        ModalDriver::Press(w, Qt::Key_F3); // one row confirms at once
    });
    EXPECT_EQ(Items(form_->Open()), QStringList{"ABACATE"});
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// Trace of the marks: a click on row 0 gives 1, 0, 0; inverting gives 0, 1, 1; then all are set
// and all are cleared. The commands change marks in all rows, yet the focus has to stay on row 1.
TEST_P(MultiSelectTest, SelectionCommandsKeepTheCurrentRow) {
    Multi(kMarked);
    form_->Word_Search->SetText(QString());
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_PesquisaGlobal5Report"), [&](QWidget*) {
        ClickCell(0, 0);
        // A click outside column 0 moves the current row without marking it. The inverted marks
        // below would differ if it did.
        ClickCell(1, 2); // the second row becomes current
        ASSERT_EQ(view_->Controller()->FocusedRowIndex(), 1);
        ClickWidget(form_->b_InverterSelecao);
        EXPECT_EQ(Marks(), (QStringList{"0", "1", "1"}));
        EXPECT_EQ(view_->Controller()->FocusedRowIndex(), 1);
        ClickWidget(form_->b_SelecionarTodos);
        EXPECT_EQ(Marks(), (QStringList{"1", "1", "1"}));
        ClickWidget(form_->b_DesmarcarTodos);
        EXPECT_EQ(Marks(), (QStringList{"0", "0", "0"}));
        EXPECT_EQ(view_->Controller()->FocusedRowIndex(), 1);
        // A double click marks its row and confirms.
        const QRect cell =
            view_->visualRect(view_->model()->index(2, view_->ModelColumn(form_->GridColumn(2))));
        QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, cell.center());
    });
    // All marks were cleared just before the double click, so the "4" can only come from row 2,
    // which it marked.
    EXPECT_EQ(Items(form_->Open()), QStringList{"4"});
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_P(MultiSelectTest, TheActiveStripFiltersAndInactiveRowsAreRed) {
    Multi(kWithFlag);
    form_->parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
    // Written by the MessageDlg step and read by the search step. Both run inside the same Open
    // call, the box being opened by a click made in the search step.
    QString message;
    // Expected codes by flag value: 1 for active, 0 for inactive, and a negative number for no
    // filter at all.
    auto codes = [](int ativo) {
        return CodesWhere([ativo](const Row& r) { return ativo < 0 || r.ativo == ativo; });
    };
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_PesquisaGlobal5Report"), [&](QWidget* w) {
        EXPECT_FALSE(form_->pnlAtivo->isHidden());
        EXPECT_EQ(form_->ComboBox1->Items(), (QStringList{"Código", "Nome"}));
        EXPECT_EQ(Shown(1), codes(1)); // the show searches with "Ativos" only
        // "Ativos" is still on, so this click turns both boxes on and the list is complete. The
        // next click turns "Ativos" off and leaves only the inactive rows.
        ClickWidget(form_->chkInativos);
        EXPECT_EQ(Shown(1), codes(-1));
        SaveScreenshot(w, QStringLiteral("F_PesquisaGlobal5Report"));

        ClickWidget(form_->chkAtivos);
        EXPECT_EQ(Shown(1), codes(0));
        // The filter is looked for in the last line of the statement, so this check depends on the
        // form placing its condition there.
        const QString last = form_->Query->SQL().Items().last();
        EXPECT_TRUE(last.contains(QStringLiteral("ATIVO")) && last.contains(QStringLiteral("= 0")))
            << last.toStdString();
        // The current row white on dark blue; the other inactive row in red.
        const QImage shot = view_->viewport()->grab().toImage();
        // True if at least one pixel of the row's name cell passes the test. The image may have
        // more pixels than the widget has units: with a viewport 400 wide and an image 800 wide, x
        // = 10 reads pixel 20. Multiplying before dividing keeps the integer division from losing
        // the ratio.
        auto has = [&](int row, auto test) {
            const QRect r = view_->visualRect(
                view_->model()->index(row, view_->ModelColumn(form_->GridColumn(2))));
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (test(shot.pixelColor(x * shot.width() / view_->viewport()->width(),
                                             y * shot.height() / view_->viewport()->height())))
                        return true;
            return false;
        };
        // The selection background is a flat colour and can be compared exactly. The red check
        // below uses ranges, because smoothed glyph edges blend with the background.
        EXPECT_TRUE(has(0, [](QColor c) { return c == QColor(10, 36, 106); }));
        EXPECT_TRUE(
            has(1, [](QColor c) { return c.red() > 180 && c.green() < 80 && c.blue() < 80; }));

        // Both boxes off: the message, and the rows stay.
        ClickWidget(form_->chkInativos);
        // The click above returns only after the box has been answered, so the message is already
        // filled here.
        EXPECT_EQ(message, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        EXPECT_EQ(Shown(1), codes(0));
        ClickWidget(form_->B_Cancela);
    });
    driver.Expect(QStringLiteral("MessageDlg"), [&](QWidget* box) {
        // The cast relies on the step's name: only a message dialog may answer to "MessageDlg".
        message = static_cast<TMessageDialog*>(box)->Message();
        ModalDriver::Click(box, QStringLiteral("OK"));
    });
    EXPECT_EQ(form_->Open(), nullptr);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();

    // The next show puts "Ativos" back on and "Inativos" off.
    Multi(kWithFlag);
    driver.Expect(QStringLiteral("F_PesquisaGlobal5Report"), [&](QWidget* w) {
        EXPECT_TRUE(form_->chkAtivos->Checked());
        EXPECT_FALSE(form_->chkInativos->Checked());
        ModalDriver::Press(w, Qt::Key_Escape);
    });
    EXPECT_EQ(form_->Open(), nullptr);
}

// The strip must depend on the name of a result column, in either letter case. The word in a
// literal, in a table name or inside INATIVO must not bring it up. When the strip shows, the first
// display is already limited to active rows, so the row count differs too.
TEST_P(MultiSelectTest, OnlyAResultColumnNamedAtivoShowsTheActiveStrip) {
    Exec(QStringLiteral(
        "CREATE TABLE ATIVO_FIXO (CODIGO NUMBER(9), DESCRICAO VARCHAR2(60), INATIVO NUMBER(1))"));
    // The only row has INATIVO = 0, so a filter asking for 1 in that column would empty the list
    // and fail the expected count of 1.
    Exec(QStringLiteral(
        "INSERT INTO ATIVO_FIXO (CODIGO, DESCRICAO, INATIVO) VALUES (7, 'Veículos', 0)"));
    const struct {
        QString sql;
        bool strip;
        int rows; // what the first display lists
    } cases[] = {
        {QStringLiteral("SELECT CODIGO \"Código\", NOME \"Nome\", 'ATIVO CIRCULANTE' GRUPO "
                        "FROM PICK"),
         false, int(PickRows().size())},
        {QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\", INATIVO FROM "
                        "ATIVO_FIXO"),
         false, 1},
        {QStringLiteral("SELECT CODIGO \"Código\", NOME \"Nome\", ativo FROM PICK"), true,
         int(CodesWhere([](const Row& r) { return r.ativo == 1; }).size())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        form_->parametrosPesquisa.Sql = c.sql;
        form_->Word_Search->SetText(QString());
        // Both variables start with values that cannot pass. If the window never opens, the
        // comparisons after Open fail instead of succeeding by accident.
        bool strip = !c.strip;
        int rows = -1;
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_PesquisaGlobal5Report"), [&](QWidget* w) {
            // Has to be read while the window is up, since isVisible is false for any child of a
            // closed window.
            strip = form_->pnlAtivo->isVisible();
            rows = view_->DataController()->RecordCount();
            w->close();
        });
        EXPECT_EQ(form_->Open(), nullptr);
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(strip, c.strip);
        EXPECT_EQ(rows, c.rows);
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_P(MultiSelectTest, ASecondCallWithTheDefaultsReturnsNoneWithoutAWindow) {
    form_->parametrosPesquisa.Sql =
        QStringLiteral("SELECT CODIGO \"Código\", NOME \"Nome\" FROM PICK");
    form_->Word_Search->SetText(QStringLiteral("geral"));
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_PesquisaGlobal5Report"), ModalDriver::ClickAction("B_OK"));
    EXPECT_EQ(Items(form_->Open()), QStringList{"2"}); // single mode, the current row
    EXPECT_TRUE(driver.Done());

    // A driver with no expected windows. The first Open reset the parameters, so this call runs
    // without a statement, and an empty Seen list proves that it returned before showing anything.
    ModalDriver none;
    EXPECT_EQ(form_->Open(), nullptr);
    EXPECT_TRUE(none.Seen().isEmpty());
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();

    // Too many columns for the grid: none, quietly, and the parameters reset.
    form_->parametrosPesquisa.Sql =
        QStringLiteral("SELECT 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J FROM DUAL");
    EXPECT_EQ(form_->Open(), nullptr);
    EXPECT_TRUE(SameParameters(form_->parametrosPesquisa, TParametrosPesquisa()));
}

TEST_P(MultiSelectTest, EveryBoundColumnShowsAgainOnALaterCall) {
    // Collects the captions of the columns that take up space in the grid. A hidden column has
    // empty bounds, so it drops out even if it still carries a caption from an earlier call.
    auto shownTitles = [&] {
        QStringList titles;
        for (int i = 0; i <= 10; ++i)
            if (!view_->ColumnBounds(form_->GridColumn(i)).isEmpty())
                titles << form_->GridColumn(i)->Caption();
        return titles;
    };
    // The order of the calls matters: two columns, then four, then one. Growing shows that columns
    // hidden by the first call come back, and shrinking shows that leftovers of the second are
    // hidden again.
    struct Call {
        QString sql;
        QStringList titles;
    } calls[] = {
        {"SELECT CODIGO \"Código\", NOME \"Nome\" FROM PICK", {"Código", "Nome"}},
        {"SELECT CODIGO \"Código\", NOME \"Nome\", CODIGO * 2 DOBRO, NOME || '!' GRITO FROM PICK",
         {"Código", "Nome", "DOBRO", "GRITO"}},
        {"SELECT NOME \"Nome\" FROM PICK", {"Nome"}},
    };
    for (const Call& c : calls) {
        form_->parametrosPesquisa.Sql = c.sql;
        // Set in every pass because Open resets it. The last statement has a single column, so the
        // search field has to be one that exists there too.
        form_->parametrosPesquisa.DefaultField = 1;
        form_->Word_Search->SetText(QString());
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_PesquisaGlobal5Report"), [&](QWidget* w) {
            EXPECT_EQ(shownTitles(), c.titles) << c.sql.toStdString();
            EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
            ModalDriver::Press(w, Qt::Key_Escape);
        });
        EXPECT_EQ(form_->Open(), nullptr);
    }
}

// Runs each test above once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, MultiSelectTest, SuiteEngines::Both(), SuiteEngines::Name);
