/*
 * Follows an error marked CTB_ONLINE, which opens a report of the stored inconsistencies in place
 * of the error dialog and then clears them. Deleting a register entry that has accounting entries
 * is refused, and the refusal travels through the guard to the handler. The tests watch three
 * things afterwards: the windows that opened, the rows left in the session and the statements that
 * reached the engine. Clearing is expected on every path here, also when there is nothing to list
 * or when the report fails.
 */
#include "../support/Screenshot.h"
#include "ErrorsFixture.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/TQuery.h"
#include "platform/ui/controls/TMemo.h"
#include "platform/ui/grid/TcxDataSummary.h"
#include "platform/ui/grid/TcxGridDBColumn.h"
#include "platform/ui/grid/TcxGridDBTableView.h"

#include <sqlite3.h>

namespace {

using TReportForm = TF_ProcessarContabilizacaoInconsistencia;

// The grid's rows as the user reads them: date, kind and key.
QStringList GridRows(TReportForm* form) {
    // Cells are read as displayed text through each column's Index, so both the date format and
    // the row order are the grid's own.
    TcxGridDBTableView* view = form->cxGrid1DBTableView1;
    QStringList rows;
    for (int r = 0; r < view->DataController()->RecordCount(); ++r)
        rows << view->RowText(r, form->cxGrid1DBTableView1DATA->Index()) + QLatin1Char(' ') +
                    view->RowText(r, form->cxGrid1DBTableView1ESPECIE->Index());
    return rows;
}

// Closed forms may still be waiting for their deferred deletion. Those events are delivered first,
// or a window already closed would be counted as open.
int ReportWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(Application()->findChildren<TReportForm*>().size());
}

} // namespace

class InconsistencyPathTest : public ErrorsFixture {
protected:
    // Register entry 160 with accounting entries out of date order, two on one day.
    void UsedEntry() {
        // Stored as 20/03, 05/03 RECIBO, 05/03 BOLETO, but expected in the report as 05/03 BOLETO,
        // 05/03 RECIBO, 20/03 NF-E. Rows shown in insertion order would fail.
        AddAccountingEntry(9001, 160, QStringLiteral("20/03/2024"), QStringLiteral("NF-E"));
        AddAccountingEntry(9002, 160, QStringLiteral("05/03/2024"), QStringLiteral("RECIBO"));
        AddAccountingEntry(9003, 160, QStringLiteral("05/03/2024"), QStringLiteral("BOLETO"));
    }
};

TEST_P(InconsistencyPathTest, ARefusedDeleteListsTheInconsistenciesThenClearsThem) {
    UsedEntry();
    ModalDriver driver;
    QStringList rows;
    QString footer;
    driver.Expect(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&](QWidget* w) {
        auto* form = qobject_cast<TReportForm*>(w);
        rows = GridRows(form);
        // Rows and footer are copied while the window is open, because the form is gone by the
        // time Handler returns.
        footer = form->cxGrid1DBTableView1->Summary().FooterTextOf(
            form->cxGrid1DBTableView1CODIGO_EMPRESA);
        SaveScreenshot(w, QStringLiteral("inconsistency_report_window"));
        ModalDriver::Press(w, Qt::Key_Escape); // "Sair"
    });
    Handler([this] { DeleteRegisterEntry(160); });
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Seen().size(), 1); // the report only, no error dialog

    EXPECT_EQ(rows,
              (QStringList{QStringLiteral("05/03/2024 BOLETO"), QStringLiteral("05/03/2024 RECIBO"),
                           QStringLiteral("20/03/2024 NF-E")}));
    EXPECT_EQ(footer, QStringLiteral("Total:3"));
    // Nothing is left in the session, the entry is still there, the window is gone, and
    // the dialog's texts are those of before.
    EXPECT_EQ(StoredInconsistencies(), 0);
    // Asks the package to store once more. A count still at zero shows that nothing was left there
    // to be stored, which the first count alone could not tell.
    Exec(QStringLiteral("begin quira_fis.pkg_inconsistencia_contabil.grava_inconsistencia; end;"));
    EXPECT_EQ(StoredInconsistencies(), 0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from quira_fis.historico where "
                                  "codigo_historico = 160")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(ReportWindows(), 0);
    // This path goes around the error dialog, so its fields must still hold their initial empty
    // values.
    EXPECT_TRUE(F_Erro->sMensagemTecnica.isEmpty());
    EXPECT_TRUE(F_Erro->Memo1->Lines().isEmpty());
}

TEST_P(InconsistencyPathTest, AMarkedErrorWithNothingStoredShowsNothingAndStillClears) {
    ModalDriver driver(300); // any window fails the test
    // The marker alone selects the path. No delete was refused here, so there are no rows and no
    // window may open.
    Raise(QStringLiteral("ORA-20001: CTB_ONLINE - Inconsistências contábeis"));
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(driver.Seen().isEmpty());
    // Exactly one clearing call, even though there was nothing to list.
    EXPECT_EQ(Calls(QStringLiteral("ZERA_INCONSISTENCIA")), 1);
    EXPECT_EQ(ReportWindows(), 0);
    EXPECT_TRUE(F_Erro->sMensagemTecnica.isEmpty());
}

TEST_P(InconsistencyPathTest, AFailingReportStillClearsAndPassesItsErrorOn) {
    UsedEntry();
    // Reading the stored inconsistencies is refused; storing and deleting them is not.
    if (OnServer()) {
        // The session's view of them with a column that cannot be read.
        ServerSql(QStringLiteral(
            "CREATE FUNCTION quira_fis.recusa(text) RETURNS text LANGUAGE plpgsql AS "
            "$$BEGIN RAISE EXCEPTION 'permission denied for view "
            "QUIRA_FIS.INCONSISTENCIA_CONTABILIZACAO'; END$$;"
            "CREATE OR REPLACE VIEW quira_fis.inconsistencia_contabilizacao AS "
            "SELECT codigo_empresa, data, chave, especie, documento, "
            "quira_fis.recusa(descricao_erro)::varchar(4000) AS descricao_erro "
            "FROM quira_fis.session_inconsistency WHERE session_id = quira.session_id()"));
    } else {
        // SQLite asks this callback while it prepares a statement. Only the read action on this
        // table is denied; inserting and deleting are separate actions and pass. The table
        // argument can be null for other actions, hence the test before it is used.
        sqlite3_set_authorizer(
            static_cast<sqlite3*>(host_->native),
            [](void*, int action, const char* table, const char*, const char*, const char*) {
                return action == SQLITE_READ && table &&
                               QByteArray(table).contains("INCONSISTENCIA_CONTABILIZACAO")
                           ? SQLITE_DENY
                           : SQLITE_OK;
            },
            nullptr);
    }
    ModalDriver driver;
    QString boxText;
    // The failure of the report leaves the handler and ends in the toolkit's default box, not in
    // F_Erro.
    driver.Expect(QStringLiteral("ExceptionBox"), [&](QWidget* box) {
        boxText = BoxText(box);
        ModalDriver::Press(box, Qt::Key_Return);
    });
    Handler([this] { DeleteRegisterEntry(160); });
    EXPECT_TRUE(driver.Done());
    // Lifted before the count below, which reads the same table and would be refused as well.
    if (!OnServer()) sqlite3_set_authorizer(static_cast<sqlite3*>(host_->native), nullptr, nullptr);

    // The box tells of the refused read, not of the refused delete that started it all. The check
    // suits both engines, as the exception raised on the server spells the name in capitals too.
    EXPECT_TRUE(boxText.contains(QLatin1String("INCONSISTENCIA_CONTABILIZACAO"))) << boxText;
    EXPECT_EQ(Calls(QStringLiteral("ZERA_INCONSISTENCIA")), 1);
    EXPECT_EQ(StoredInconsistencies(), 0);
    EXPECT_EQ(ReportWindows(), 0);
}

// The report's creation step fails (the company table cannot be read): that error is
// shown by the dialog on its own path, and the report still opens with its rows.
TEST_P(InconsistencyPathTest, AnErrorWhileTheReportIsCreatedIsShownAndTheReportStillOpens) {
    UsedEntry();
    char error[256];
    // Company 1 has a name to look up, unlike 0 and -1, for which the report's header shows
    // "<Todas>".
    ASSERT_EQ(quira_connection_set_company(host_, 1, error, sizeof error), QUIRA_OK) << error;
    // Renaming makes a read of the company table fail on either engine. In SQLite the dot is part
    // of the quoted table name and does not separate a schema from it.
    if (OnServer())
        ServerSql(QStringLiteral("ALTER TABLE quira_fis.empresa RENAME TO empresa_fora"));
    else
        ASSERT_EQ(
            sqlite3_exec(static_cast<sqlite3*>(host_->native),
                         "ALTER TABLE \"QUIRA_FIS.EMPRESA\" RENAME TO \"QUIRA_FIS.EMPRESA_OFF\"",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
    ModalDriver driver;
    QStringList shown;
    // Neither -1 nor "?" is an expected result, so a callback that never ran cannot pass for a
    // good one.
    int rows = -1;
    QString empresa = QStringLiteral("?");
    driver.Expect(QStringLiteral("F_Erro"), [&](QWidget* w) {
        shown = qobject_cast<TF_Erro*>(w)->Memo1->Lines();
        ModalDriver::Click(w, QStringLiteral("SpeedButton1"));
    });
    // Queued second because the creation error is shown first, before the report's window opens.
    driver.Expect(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&](QWidget* w) {
        auto* form = qobject_cast<TReportForm*>(w);
        rows = form->cxGrid1DBTableView1->DataController()->RecordCount();
        empresa = form->sEmpresaContabil;
        w->close();
    });
    Handler([this] { DeleteRegisterEntry(160); });
    EXPECT_TRUE(driver.Done());
    // Case is ignored because the two engines spell the table's name differently.
    EXPECT_TRUE(
        shown.join(QLatin1Char('\n')).contains(QLatin1String("EMPRESA"), Qt::CaseInsensitive));
    // The dialog must hold the creation error's text; the marked error that led to the report
    // never gets there.
    EXPECT_FALSE(F_Erro->sMensagemTecnica.contains(QLatin1String("CTB_ONLINE")));
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(empresa.isEmpty());
    EXPECT_EQ(StoredInconsistencies(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, InconsistencyPathTest, SuiteEngines::Both(), SuiteEngines::Name);
