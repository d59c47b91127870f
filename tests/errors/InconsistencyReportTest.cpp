/*
 * Opens the inconsistency report directly over rows the tests store themselves, without going
 * through a refused delete. The grid is checked by its displayed text, the printed side by the
 * positioned items that Prepare returns for each page. Rows, company and server clock must be set
 * before NewForm, since the form is expected to be filled as soon as it is created. Messages
 * reaching the application's handler are gathered in errors_ instead of opening a box, and some
 * tests require that list to be empty at the end.
 */
#include "../support/ModalDriver.h"
#include "../support/Screenshot.h"
#include "../support/SuiteDbFixture.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"
#include "platform/base/FormatSettings.h"
#include "platform/print/TReport.h"
#include "platform/ui/app/TApplication.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/grid/TcxDataSummary.h"
#include "platform/ui/grid/TcxGridDBColumn.h"
#include "platform/ui/grid/TcxGridDBTableView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>

namespace {

using TReportForm = TF_ProcessarContabilizacaoInconsistencia;

// Words enough for several printed lines, with an empty line kept inside.
QString LongDescription() {
    QStringList words;
    for (int i = 1; i <= 90; ++i)
        words << QStringLiteral("palavra%1").arg(i);
    // The first 40 words take 390 characters, 351 of text and 39 spaces, so the grid's cut at 250
    // falls well before the empty line. The whole text has 891.
    return words.mid(0, 40).join(QLatin1Char(' ')) + QStringLiteral("\n\n") +
           words.mid(40).join(QLatin1Char(' '));
}

// Gives pointers, not copies, so the page has to stay alive while they are in use.
std::vector<const TDisplayItem*> Texts(const TReportPage& page, const QString& name) {
    return page.FindAll(name);
}

} // namespace

class InconsistencyReportTest : public SuiteDbEngineFixture {
protected:
    void SetUp() override {
        SuiteDbEngineFixture::SetUp();
        app_ = new TApplication;
        // Keeps the messages for the tests to inspect; a modal box would stop a test that has no
        // driver.
        app_->OnException = [this](QObject*, const Exception& e) { errors_ << e.Message(); };
        // Fixed here so that the dates expected in the header do not depend on the machine's
        // regional settings.
        FormatSettings::SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    }
    // Rows as the server stores them for the session.
    void Store(int empresa, const QString& data, int chave, const QString& especie,
               const QString& documento, const QString& descricao) {
        // The statement is built on the first call and kept, so later rows only set the parameters
        // again. All six are set every time, so no value carries over from the previous row.
        if (!store_) {
            store_ = Query(QStringLiteral(
                "INSERT INTO QUIRA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, "
                "CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (:e, "
                "TO_DATE(:d, 'YYYY-MM-DD HH24:MI:SS'), :c, :s, :doc, :t)"));
        }
        store_->ParamByName(QStringLiteral("e")).SetAsInteger(empresa);
        store_->ParamByName(QStringLiteral("d")).SetAsString(data);
        store_->ParamByName(QStringLiteral("c")).SetAsInteger(chave);
        store_->ParamByName(QStringLiteral("s")).SetAsString(especie);
        store_->ParamByName(QStringLiteral("doc")).SetAsString(documento);
        store_->ParamByName(QStringLiteral("t")).SetAsString(descricao);
        store_->ExecSQL();
    }

    // One transaction spans all the rows, which matters with more than a thousand of them. The
    // keys run from 1 to count in every call. The rows have to outlive the commit, as the form is
    // created after it.
    void StoreMany(int count) {
        database_->StartTransaction();
        for (int i = 1; i <= count; ++i)
            Store(1, QStringLiteral("2024-03-05 00:00:00"), i, QStringLiteral("NF-E"),
                  QString::number(i), QStringLiteral("sem histórico"));
        database_->Commit();
    }

    // Call it before NewForm: the form takes the company's name while it is created. A failed
    // assertion leaves only this helper, not the test that called it.
    void SetCompany(double company) {
        char error[256];
        ASSERT_EQ(quira_connection_set_company(host_, company, error, sizeof error), QUIRA_OK)
            << error;
    }

    // The application object owns the form, so a test that does not free it leaves that to
    // TearDown.
    TReportForm* NewForm() { return TForm::Create<TReportForm>(app_); }

    // The order matters: the kept query and the forms, with whatever they hold on the connection,
    // go first, then the deletions still pending are carried out, and only then does the base
    // close the database.
    void TearDown() override {
        store_.reset();
        delete app_;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SuiteDbEngineFixture::TearDown();
    }

    TApplication* app_ = nullptr;
    QStringList errors_;
    // Empty until the first Store.
    std::unique_ptr<TQuery> store_;
};

TEST_P(InconsistencyReportTest, TheGridCutsTheDescriptionWhileThePrintedMemoHoldsItWhole) {
    const QString whole = LongDescription();
    // Makes sure the text is far longer than the 250 characters the grid shows, or the comparison
    // below would prove nothing.
    ASSERT_GT(whole.size(), 500);
    Store(1, QStringLiteral("2024-03-05 00:00:00"), 77, QStringLiteral("RECIBO"),
          QStringLiteral("77"), whole);
    Store(2, QStringLiteral("2024-03-06 00:00:00"), 451, QStringLiteral("CHEQUE"),
          QStringLiteral("000451"), QStringLiteral("Depósito sem histórico"));
    TReportForm* form = NewForm();
    TcxGridDBTableView* view = form->cxGrid1DBTableView1;
    ASSERT_EQ(view->DataController()->RecordCount(), 2);
    EXPECT_EQ(view->RowText(0, form->cxGrid1DBTableView1DESCRICAO->Index()), whole.left(250));

    std::vector<TReportPage> pages = form->Relatorio->Prepare();
    // Both rows fit on one page, so the positions compared below share one coordinate system.
    ASSERT_EQ(pages.size(), 1u);
    const TReportPage& page = pages[0];
    // The first row's memo: every word, in order, over several lines, the empty line kept.
    std::vector<const TDisplayItem*> memo = Texts(page, QStringLiteral("ppDBDESCRICAO_ERRO"));
    // Each printed line is an item of its own: at least three for the long text and one for the
    // second row.
    ASSERT_GE(memo.size(), 4u);
    QStringList printed;
    double lastBottom = 0;
    bool gap = false;
    for (size_t i = 0; i + 1 < memo.size(); ++i) { // the last line is the second row's
        printed << memo[i]->text;
        // An empty line yields no item and shows only as a distance. Ordinary lines follow
        // closely, so a space of more than half a line's height marks the kept empty line.
        if (i > 0 && memo[i]->rect.top() - memo[i - 1]->rect.bottom() > memo[i]->rect.height() / 2)
            gap = true;
        lastBottom = memo[i]->rect.bottom();
    }
    // The empty line is only white space to simplified(), which turns "palavra40\n\npalavra41"
    // into "palavra40 palavra41", the same as joining the printed lines with spaces.
    EXPECT_EQ(printed.join(QLatin1Char(' ')), whole.simplified());
    EXPECT_TRUE(gap);
    // The row grew with its memo: the next row starts below it.
    std::vector<const TDisplayItem*> keys = Texts(page, QStringLiteral("ppDBCHAVE"));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0]->text, QStringLiteral("77"));
    // The small allowance absorbs rounding in the positions.
    EXPECT_GE(keys[1]->rect.top() + 1e-6, lastBottom);
    EXPECT_EQ(memo.back()->text, QStringLiteral("Depósito sem histórico"));

    // Goes to the folder named by the environment variable, or to "screenshots" under the current
    // folder, and is left there after the test for viewing.
    const QString pdf =
        QDir(qEnvironmentVariable("QUIRA_SCREENSHOT_DIR",
                                  QDir::current().filePath(QStringLiteral("screenshots"))))
            .filePath(QStringLiteral("inconsistency_report.pdf"));
    QDir().mkpath(QFileInfo(pdf).path());
    form->Relatorio->ExportToPdf(pdf);
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_P(InconsistencyReportTest, TheFooterCountsEveryRowWithThousandsSeparators) {
    // 999 and 1000 lie on either side of the first separator.
    const struct {
        int rows;
        const char* shown;
    } cases[] = {{1, "Total:1"}, {999, "Total:999"}, {1000, "Total:1,000"}, {1234, "Total:1,234"}};
    int stored = 0;
    for (const auto& c : cases) {
        // stored is back at 0 in every round, since the rows are deleted below, so each call
        // stores the full number: 1, 999, 1000, then 1234.
        StoreMany(c.rows - stored);
        stored = c.rows;
        TReportForm* form = NewForm();
        EXPECT_EQ(form->cxGrid1DBTableView1->Summary().FooterTextOf(
                      form->cxGrid1DBTableView1CODIGO_EMPRESA),
                  QString::fromLatin1(c.shown));
        form->Free();
        // Without this the next form would count the rows of the earlier rounds too.
        Exec(QStringLiteral("delete quira_fis.inconsistencia_contabilizacao"));
        stored = 0;
    }
}

TEST_P(InconsistencyReportTest, TheHeaderNamesTheCompanyAndTheServersDateTwice) {
    Store(1, QStringLiteral("2024-03-05 00:00:00"), 77, QStringLiteral("RECIBO"),
          QStringLiteral("77"), QStringLiteral("sem histórico"));
    // Three days ahead of the workstation, so that only the server's date can match.
    char error[256];
    // The offset is in seconds: 3 * 86400 = 259200, three days.
    ASSERT_EQ(quira_connection_set_clock_offset(host_, 3 * 86400, error, sizeof error), QUIRA_OK)
        << error;
    // Qt writes the month as MM, where mm would mean minutes; the toolkit's own date format above
    // uses mm for the month.
    const QString day = QDate::currentDate().addDays(3).toString(QStringLiteral("dd/MM/yyyy"));
    // Zero and a negative number both stand for all companies; only a positive one is shown by its
    // name.
    const struct {
        double company;
        const char* name;
    } cases[] = {{0, "<Todas>"}, {-1, "<Todas>"}, {1, "QUIRA DEMONSTRAÇÕES COMERCIAIS LTDA"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.company);
        SetCompany(c.company);
        TReportForm* form = NewForm();
        const std::vector<TReportPage> pages = form->Relatorio->Prepare();
        ASSERT_EQ(pages.size(), 1u);
        const TDisplayItem* empresa = pages[0].Find(QStringLiteral("pplbEmpresa"));
        const TDisplayItem* periodo = pages[0].Find(QStringLiteral("pplbPeriodo"));
        ASSERT_TRUE(empresa && periodo);
        EXPECT_EQ(empresa->text, QString::fromUtf8(c.name));
        // The period starts and ends on the same day, so the server's date appears on both sides
        // of " a ".
        EXPECT_EQ(periodo->text, day + QStringLiteral(" a ") + day);
        EXPECT_TRUE(pages[0].Find(QStringLiteral("ppLabelEmissao")));
        const TDisplayItem* pagina = pages[0].Find(QStringLiteral("ppSystemVariablePagina"));
        ASSERT_TRUE(pagina);
        EXPECT_EQ(pagina->text, QStringLiteral("1"));
        // The footer sits above the bottom margin, the rows below the headings.
        EXPECT_LE(pagina->rect.bottom(), pages[0].sizeMm.height() - 19.05 + 1e-6);
        form->Free();
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(QLatin1Char('\n'));
}

TEST_P(InconsistencyReportTest, PrintingOffersThePrintDialogFirst) {
    Store(1, QStringLiteral("2024-03-05 00:00:00"), 77, QStringLiteral("RECIBO"),
          QStringLiteral("77"), QStringLiteral("sem histórico"));
    TReportForm* form = NewForm();
    form->Show();
    const QString path = folder_.Path(QStringLiteral("printed.pdf"));
    ModalDriver driver;
    // Queues one reply to the print dialog. The callback runs after this lambda has returned, so
    // accept is captured by value; path and the rest live in the test body and can be held by
    // reference.
    auto answer = [&](bool accept) {
        driver.Expect(QStringLiteral("QPrintDialog"), [&, accept](QWidget* window) {
            auto* dialog = qobject_cast<QPrintDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            // Printing into a PDF file needs no printer. The file is set for the refused dialog as
            // well, so a print that went ahead regardless would leave a file and be noticed.
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(path);
            dialog->done(accept ? QDialog::Accepted : QDialog::Rejected);
        });
    };
    // The refusal comes first, while no file exists yet; after an accepted print the check for its
    // absence would mean nothing.
    answer(false);
    ClickWidget(form->B_Imprime);
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(QFile::exists(path));
    answer(true);
    ClickWidget(form->B_Imprime);
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(QLatin1Char('\n'));
}

// The TEST_P bodies run only through this line, once for each engine that Both() supplies, and
// Name tells the runs apart in the results.
INSTANTIATE_TEST_SUITE_P(Engines, InconsistencyReportTest, SuiteEngines::Both(),
                         SuiteEngines::Name);
