// The register's change history where the user sees it: the record editor's "Alterações"
// (Ctrl+H or its button), the browse screen's window over a date range with "Verificar",
// and the printed listing. The module is loaded as a host loads it; on the server the host
// is a workstation: a login that is not the objects' owner, in the suite's role.
#include "../support/ModalDriver.h"
#include "../support/ModuleHostFixture.h"
#include "../support/PgCluster.h"
#include "../support/QStringPrinter.h"
#include "../support/QuiraDbRun.h"
#include "../support/Screenshot.h"
#include "../support/Widgets.h"
#include "platform/db/TQuery.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Used twice in SetUp: the owner gives it to the role, then the module's session presents it to
// take that role.
const QString kRolePassword = QStringLiteral("papel-c3rto");
// Set on the host's connection, and expected back in the history's user column and in the printed
// listing.
const char* const kUser = "ana.souza";

using TRun = TQuiraDbRun;

// A grid's rows as the user reads them: each row's cells by the column's title.
QList<QMap<QString, QString>> GridRows(QWidget* window) {
    // Keyed by title, so the checks do not depend on the column order; of two columns with the
    // same title the last would remain. A window without the grid gives no rows.
    auto* grid = Child<QAbstractItemView>(window, "DBGrid1");
    QList<QMap<QString, QString>> rows;
    if (!grid) return rows;
    QAbstractItemModel* model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QMap<QString, QString> row;
        for (int c = 0; c < model->columnCount(); ++c)
            row.insert(model->headerData(c, Qt::Horizontal).toString(),
                       model->index(r, c).data().toString());
        rows << row;
    }
    return rows;
}

// The title is read from the grid, so an expected text built on it follows the list's own wording.
QString GridTitle(QWidget* window, int column) {
    auto* grid = Child<QAbstractItemView>(window, "DBGrid1");
    return grid ? grid->model()->headerData(column, Qt::Horizontal).toString() : QString();
}

// Finds the row by the code in column 0 and clicks on its column 1, as a user would. The row is
// scrolled into view first, because a click outside the viewport would select nothing.
void SelectCode(QWidget* screen, const QString& code) {
    auto* grid = Child<QAbstractItemView>(screen, "DBGrid1");
    QAbstractItemModel* model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 0).data().toString() == code) {
            const QModelIndex index = model->index(r, 1);
            grid->scrollTo(index);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(index).center());
            return;
        }
    // Records the failure without stopping the test, which goes on with whatever row was selected.
    ADD_FAILURE() << "no entry " << code.toStdString();
}

// Clears the field and types by key events instead of setting the text, so that whatever the field
// does with typed input takes place.
void Type(QWidget* window, const char* name, const QString& text) {
    auto* edit = Child<QLineEdit>(window, name);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The workstation's clock as another zone would have it, for this process, while in scope.
class TTimeZone {
public:
    // Whether TZ was set is kept apart from its value, because an unset variable and an empty one
    // both read as an empty array.
    explicit TTimeZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")) {
        old_ = qgetenv("TZ");
        qputenv("TZ", zone);
        // Makes the C library take up the new value; the destructor does the same after restoring
        // the old one.
        tzset();
    }
    ~TTimeZone() {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    QByteArray old_;
};

// Together with the process number it keeps login names apart: PostgreSQL logins belong to the
// whole server, not to one database, so two tests must not create the same one.
std::atomic<int> logins{0};

} // namespace

// Gives each test a fresh demo database on the engine named by the parameter and a loaded module
// connected to it. SetUp prepares the login, opens the host connection, sets the user and loads
// the module, in that order; the tests then drive the windows and use One and Exec for their own
// SQL. That SQL runs under the module's "Host" name, so changes made by it are recorded with the
// same user and login as changes made on screen.
class ChangeHistoryWindowTest : public ::testing::TestWithParam<const char*>, public ModuleHost {
protected:
    bool OnServer() const {
        return QString::fromLatin1(GetParam()) == QLatin1String(SuiteEngines::kPostgres);
    }

    void SetUp() override {
        QString reason;
        database_ = SuiteEngines::NewDemoDatabase(GetParam(), folder_, reason);
        // The skip returns from SetUp, and GoogleTest then leaves out the test body.
        if (database_.isEmpty()) GTEST_SKIP() << reason.toStdString();
        char error[512] = "";
        QString where = database_;
        if (OnServer()) {
            // The owner sets the role's password and makes the workstation's login.
            QuiraConnection* owner = nullptr;
            ASSERT_EQ(quira_connection_open(database_.toUtf8().constData(), 0, &owner, error,
                                            sizeof error),
                      QUIRA_OK)
                << error;
            // The result is kept and checked after the close, because a failing ASSERT returns at
            // once and would leave the owner's connection open.
            const int set = quira_connection_set_role_password(
                owner, "QUIRA_USER", kRolePassword.toUtf8().constData(), error, sizeof error);
            quira_connection_close(owner);
            ASSERT_EQ(set, QUIRA_OK) << error;
            // The first login made by process 4321 is historico_4321_1.
            login_ = QStringLiteral("historico_%1_%2").arg(getpid()).arg(++logins);
            ASSERT_EQ(
                QuiraDb({QStringLiteral("add-login"), database_, login_}, QStringLiteral("s3nha\n"))
                    .code,
                0);
            where += QStringLiteral(" user=") + login_;
        } else {
            // Without a server there is no database login, so the history is expected to name the
            // operating system's account. An account without an entry gives an empty name.
            const passwd* p = getpwuid(geteuid());
            login_ = QString::fromLocal8Bit(p ? p->pw_name : "");
        }
        QuiraConnection* host = nullptr;
        ASSERT_EQ(quira_connection_open(where.toUtf8().constData(),
                                        SuiteEngines::OpenFlags(GetParam()), &host, error,
                                        sizeof error),
                  QUIRA_OK)
            << error;
        ASSERT_EQ(quira_connection_set_user(host, kUser, error, sizeof error), QUIRA_OK) << error;
        LoadModule(host);
        // A fatal failure inside LoadModule returns from that function alone, so it has to be
        // looked for here before the module is used.
        if (HasFatalFailure()) return;
        if (OnServer()) {
            // A role belongs to the session that sets it, so the statement goes through "Host",
            // the name the tests' own SQL uses, and not through the owner's connection, which is
            // already closed.
            TQuery role;
            role.SetDatabaseName(QStringLiteral("Host"));
            role.SQL().Add(QStringLiteral("SET ROLE QUIRA_USER IDENTIFIED BY :senha"));
            role.ParamByName(QStringLiteral("senha")).SetAsString(kRolePassword);
            role.ExecSQL();
        }
        dbSync_(nullptr, host_, nullptr);
    }

    // GoogleTest also calls this after a SetUp that failed or skipped, so UnloadModule has to cope
    // with a module that was not loaded.
    void TearDown() override { UnloadModule(); }

    // First field of the first row as text. No row gives an empty string, which a test cannot tell
    // from an empty value.
    QString One(const QString& sql) {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Host"));
        q.SQL().Add(sql);
        q.Open();
        return q.Eof() ? QString() : q.Fields(0)->AsString();
    }
    void Exec(const QString& sql) {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Host"));
        q.SQL().Add(sql);
        q.ExecSQL();
    }

    // The module's entry point hands back no window here, so the screen is looked up by object
    // name among the visible top-level widgets.
    QWidget* OpenScreen() {
        open_(nullptr, 0);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F_Historico") && w->isVisible()) {
                // EXPECT and ADD_FAILURE are used because ASSERT cannot stand in a function that
                // returns a value. Callers must therefore check for null themselves.
                EXPECT_TRUE(QTest::qWaitForWindowActive(w));
                return w;
            }
        ADD_FAILURE() << "no register screen";
        return nullptr;
    }

    // Changes a record of the history as the objects' owner can, outside the suite's
    // sessions: the guard put aside, one field rewritten.
    void TamperAsOwner(int seq) {
        // The triggers are off just for the one UPDATE and are put back in the same batch.
        if (OnServer()) {
            PgCluster::Shared()->Psql(
                SuiteEngines::ServerDatabaseName(database_),
                QStringLiteral("ALTER TABLE quira_fis.historico_alteracao DISABLE TRIGGER ALL; "
                               "UPDATE quira_fis.historico_alteracao SET usuario = 'outra pessoa' "
                               "WHERE seq = %1; "
                               "ALTER TABLE quira_fis.historico_alteracao ENABLE TRIGGER ALL;")
                    .arg(seq));
            return;
        }
        // Opens the file with SQLite itself, so the change does not pass through the module's
        // connection.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(database_.toUtf8().constData(), &raw), SQLITE_OK);
        char* message = nullptr;
        // The dot is part of the quoted names, not a schema separator. The trigger is not created
        // again, so later changes to that table in this database go unguarded.
        const QString sql =
            QStringLiteral("DROP TRIGGER \"QUIRA_FIS.TRG_HISTORICO_ALTERACAO_FIXO_U\"; "
                           "UPDATE \"QUIRA_FIS.HISTORICO_ALTERACAO\" SET USUARIO = 'outra pessoa' "
                           "WHERE SEQ = %1;")
                .arg(seq);
        // EXPECT lets the function go on, so the message is freed and the database closed after a
        // failure too. On success the message stays null, which sqlite3_free accepts.
        EXPECT_EQ(sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &message),
                  SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(raw);
    }

    TempFolder folder_;
    QString database_;
    // What the history's login column must show: the server login made in SetUp, or the operating
    // system's account.
    QString login_;
};

// Makes three changes to one entry, by SQL, in the editor and by SQL again, then opens its history
// in two ways and checks the top two rows and the bottom one.
TEST_P(ChangeHistoryWindowTest, TheEditorListsTheEntrysChangesNewestFirstWithTheListsTitles) {
    const QString code =
        One(QStringLiteral("select min(codigo_historico) from quira_fis.historico"));
    // The highest code serves as the reversal entry that the last change points to.
    const QString other =
        One(QStringLiteral("select max(codigo_historico) from quira_fis.historico"));
    // A known start, then a change no screen makes: the type, the reversal entry, the flag.
    Exec(QStringLiteral("update quira_fis.historico set tipo = 'A', envia_num_lanc_ecd = 0, "
                        "id_historico_estorno = null where codigo_historico = ") +
         code);
    // Kept as the old value that the history must show before the arrow.
    const QString before =
        One(QStringLiteral("select descricao from quira_fis.historico where codigo_historico = ") +
            code);
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    const QString codeTitle = GridTitle(screen, 0), descriptionTitle = GridTitle(screen, 1);
    SelectCode(screen, code);
    {
        // The handler is registered before the button is clicked, because the editor is modal and
        // the click does not return until it closes.
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [](QWidget* editor) {
            Type(editor, "DBEdit1", QStringLiteral("tarifa revista"));
            ModalDriver::Click(editor, QStringLiteral("B_Grava"));
        });
        ModalDriver::Click(screen, QStringLiteral("B_Altera"));
        ASSERT_TRUE(driver.Done());
    }
    // One statement changes three fields, which must appear as one history row. The subselect
    // turns the other entry's code into the id that the column stores.
    Exec(QStringLiteral("update quira_fis.historico set tipo = 'D', envia_num_lanc_ecd = 1, "
                        "id_historico_estorno = (select id_historico from quira_fis.historico "
                        "where codigo_historico = %1) where codigo_historico = %2")
             .arg(other, code));

    // The key on the editor, or its button: the same window.
    const struct {
        const char* how;
        std::function<void(QWidget*)> open;
    } ways[] = {
        {"Ctrl+H", [](QWidget* editor) { ModalDriver::Press(editor, Qt::CTRL | Qt::Key_H); }},
        {"B_Alteracoes",
         [](QWidget* editor) { ModalDriver::Click(editor, QStringLiteral("B_Alteracoes")); }}};
    // Nothing is saved in these rounds, so the history stays the same and both ways are held to
    // the same rows.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        QList<QMap<QString, QString>> rows;
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
            way.open(editor);
            ModalDriver::Click(editor, QStringLiteral("B_Sair"));
        });
        // Runs while way.open is still waiting, since the history window opens on top of the
        // editor. The rows are copied out before the window closes.
        driver.Expect(QStringLiteral("F_Alteracoes"), [&](QWidget* window) {
            rows = GridRows(window);
            SaveScreenshot(window, QStringLiteral("change-history-entry-%1").arg(GetParam()));
            ModalDriver::Click(window, QStringLiteral("B_Sair"));
        });
        SelectCode(screen, code);
        ModalDriver::Click(screen, QStringLiteral("B_Altera"));
        ASSERT_TRUE(driver.Done());
        // Newest first: the type and links, the description typed in the editor, the known
        // start, and at the bottom the entry as it first went in.
        ASSERT_GE(rows.size(), 3);
        // Stored values appear as the screens word them: A and D as Ambos and Débito, 0 and 1 as
        // Não and Sim, and null as a dash.
        EXPECT_EQ(rows[0].value(QStringLiteral("Alterações")),
                  QStringLiteral("Tipo: Ambos → Débito; Histórico Estorno: — → %1; ECD: Não → Sim")
                      .arg(other));
        // The text was typed in small letters; the editor stores it in capitals.
        EXPECT_EQ(rows[1].value(QStringLiteral("Alterações")),
                  QStringLiteral("%1: %2 → TARIFA REVISTA").arg(descriptionTitle, before));
        EXPECT_EQ(rows[1].value(QStringLiteral("Operação")), QStringLiteral("Alteração"));
        // The insertion lists plain values without arrows. Its beginning is enough, as the
        // remaining fields depend on the demo data.
        EXPECT_TRUE(rows.last()
                        .value(QStringLiteral("Alterações"))
                        .startsWith(QStringLiteral("%1: %2; ").arg(codeTitle, code)))
            << rows.last().value(QStringLiteral("Alterações"));
        EXPECT_EQ(rows.last().value(QStringLiteral("Operação")), QStringLiteral("Inclusão"));
        // Just the two newest rows are sure to come from this test's session; older ones may come
        // from the making of the demo database.
        for (int r = 0; r < 2; ++r) {
            // The user the host set on its connection, and the login under it.
            EXPECT_EQ(rows[r].value(QStringLiteral("Usuário")), QString::fromLatin1(kUser));
            EXPECT_EQ(rows[r].value(QStringLiteral("Login")), login_);
            EXPECT_EQ(rows[r].value(QStringLiteral("Código")), code);
            // The workstation's name varies with the machine, so it need only be present.
            EXPECT_FALSE(rows[r].value(QStringLiteral("Estação")).isEmpty());
        }
    }
}

// Sets a restriction on the host's connection and checks that B_Altera still opens the editor,
// with saving disabled and the history within reach.
TEST_P(ChangeHistoryWindowTest, AUserWhoMayNotChangeEntriesStillReadsTheirHistory) {
    char error[256] = "";
    ASSERT_EQ(quira_connection_set_restrictions(host_, 0, 1, 0, error, sizeof error), QUIRA_OK)
        << error;
    const QString code =
        One(QStringLiteral("select min(codigo_historico) from quira_fis.historico"));
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    int rows = 0;
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [](QWidget* editor) {
        // The read-only editor: nothing to save, the history at hand.
        EXPECT_FALSE(Child<QWidget>(editor, "B_Grava")->isEnabled());
        EXPECT_TRUE(Child<QWidget>(editor, "B_Alteracoes")->isEnabled());
        ModalDriver::Press(editor, Qt::CTRL | Qt::Key_H);
        ModalDriver::Click(editor, QStringLiteral("B_Sair"));
    });
    driver.Expect(QStringLiteral("F_Alteracoes"), [&](QWidget* window) {
        rows = int(GridRows(window).size());
        ModalDriver::Click(window, QStringLiteral("B_Sair"));
    });
    SelectCode(screen, code);
    ModalDriver::Click(screen, QStringLiteral("B_Altera"));
    ASSERT_TRUE(driver.Done());
    // The entry's own insertion is enough to give one row.
    EXPECT_GE(rows, 1);
}

// Inserts an entry, deletes it on screen and looks for it in the register's window under two date
// ranges. In a POSIX zone string a positive number lies west of UTC, so 15:00 UTC reads 12:00
// here.
TEST_P(ChangeHistoryWindowTest, TheRegistersWindowKeepsADeletedEntrysLastValuesWithinItsDates) {
    // The workstation three hours behind UTC, without summer time.
    const TTimeZone zone("BRT3");
    // The code is written out because the test finds the entry by it later, and the other values
    // come back in the text expected for the deletion.
    Exec(QStringLiteral("insert into quira_fis.historico (id_historico, codigo_historico, "
                        "descricao, tipo, permite_partida_simples, envia_num_lanc_ecd) values "
                        "(quira_fis.sq_historico.nextval, 9876, 'TARIFA A EXCLUIR', 'C', 1, 0)"));
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    SelectCode(screen, QStringLiteral("9876"));
    {
        ModalDriver driver;
        // Answers the question that B_Exclui asks before it deletes.
        driver.Expect(QStringLiteral("MessageDlg"),
                      [](QWidget* box) { ModalDriver::Click(box, QStringLiteral("Yes")); });
        ModalDriver::Click(screen, QStringLiteral("B_Exclui"));
        ASSERT_TRUE(driver.Done());
    }
    // With the row gone from the register, the values shown below can come from the history alone.
    ASSERT_EQ(One(QStringLiteral("select count(*) from quira_fis.historico where "
                                 "codigo_historico = 9876")),
              QStringLiteral("0"));
    // Taken right after the deletion, to be compared with the time on screen.
    const QDateTime deletedUtc = QDateTime::currentDateTimeUtc();
    const QDate today = QDate::currentDate(); // the workstation's day
    auto day = [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };

    // The first range begins and ends today, so both ends must count as included; the second stops
    // yesterday and must leave out today's records.
    const struct {
        QDate from, to;
        bool listed;
    } ranges[] = {{today, today, true}, {today.addDays(-3), today.addDays(-1), false}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(day(range.from).toStdString());
        QList<QMap<QString, QString>> rows;
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_Alteracoes"), [&](QWidget* window) {
            Type(window, "E_De", day(range.from));
            Type(window, "E_Ate", day(range.to));
            ModalDriver::Click(window, QStringLiteral("B_Atualiza"));
            // Read after B_Atualiza, which applies the dates just typed.
            rows = GridRows(window);
            if (range.listed)
                SaveScreenshot(window,
                               QStringLiteral("change-history-register-%1").arg(GetParam()));
            ModalDriver::Click(window, QStringLiteral("B_Sair"));
        });
        ModalDriver::Click(screen, QStringLiteral("B_Alteracoes"));
        ASSERT_TRUE(driver.Done());
        if (!range.listed) {
            // Everything the demo database holds was recorded today.
            EXPECT_TRUE(rows.isEmpty());
            continue;
        }
        ASSERT_GE(rows.size(), 2);
        const auto& deleted = rows[0];
        EXPECT_EQ(deleted.value(QStringLiteral("Operação")), QStringLiteral("Exclusão"));
        EXPECT_EQ(deleted.value(QStringLiteral("Código")), QStringLiteral("9876"));
        // A deletion lists the values the entry last had. The reversal entry was left null and
        // does not appear.
        EXPECT_EQ(deleted.value(QStringLiteral("Alterações")),
                  QStringLiteral("Código: 9876; Descrição: TARIFA A EXCLUIR; Tipo: Crédito; "
                                 "Permite Partida Simples: Sim; ECD: Não"));
        EXPECT_EQ(rows[1].value(QStringLiteral("Operação")), QStringLiteral("Inclusão"));
        // The time in the workstation's zone, not as stored.
        const QDateTime shown = QDateTime::fromString(deleted.value(QStringLiteral("Data/Hora")),
                                                      QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        // Both times are built as local ones, so the comparison is between clock readings: 18:00
        // in UTC must show as 15:00.
        const QDateTime expected =
            QDateTime(deletedUtc.date(), deletedUtc.time()).addSecs(-3 * 3600);
        // Two minutes allow for the time between the deletion and the reading of the clock.
        EXPECT_LE(std::abs(shown.secsTo(expected)), 120)
            << deleted.value(QStringLiteral("Data/Hora"));
    }
}

// Holds the window's verdict against the output of the verify-audit command, first on an untouched
// history and then after one record was rewritten behind the guard.
TEST_P(ChangeHistoryWindowTest, VerificarGivesQuiraDbsVerdictIntactThenTheTamperedRecord) {
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    // Opens the window, presses B_Verificar and returns the text of the message box. The box is
    // answered while that click is still waiting, and the window is closed after it.
    auto verdictOnScreen = [&] {
        QString message;
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_Alteracoes"), [&](QWidget* window) {
            ModalDriver::Click(window, QStringLiteral("B_Verificar"));
            ModalDriver::Click(window, QStringLiteral("B_Sair"));
        });
        driver.Expect(QStringLiteral("MessageDlg"), [&](QWidget* box) {
            message = MessageOf(box);
            ModalDriver::Click(box, QStringLiteral("OK"));
        });
        ModalDriver::Click(screen, QStringLiteral("B_Alteracoes"));
        EXPECT_TRUE(driver.Done());
        return message;
    };
    // Counted from the table, so the expected message follows the size of the demo data.
    const QString records =
        One(QStringLiteral("select count(*) from quira_fis.historico_alteracao"));
    const QString intact = verdictOnScreen();
    EXPECT_EQ(intact,
              QStringLiteral("Histórico de alterações íntegro: %1 registro(s).").arg(records));
    // The command's output is trimmed because it may end in a line break that the message box
    // lacks.
    EXPECT_EQ(intact, QuiraDb({QStringLiteral("verify-audit"), database_}).out.trimmed());

    // A record with seq 7 must exist: otherwise the UPDATE would touch nothing and the verdict
    // would stay intact.
    TamperAsOwner(7);
    const QString tampered = verdictOnScreen();
    // Just the fixed opening is checked here; the whole text is compared with the command's output
    // below.
    EXPECT_TRUE(tampered.startsWith(
        QStringLiteral("Registro 7 do histórico de alterações: o conteúdo não confere")))
        << tampered;
    const TRun command = QuiraDb({QStringLiteral("verify-audit"), database_});
    // The command must report the damage by its exit code as well as in words.
    EXPECT_EQ(command.code, 1);
    EXPECT_EQ(tampered, command.out.trimmed());
}

// Goes from the editor through its history window and the print preview to a saved PDF, then reads
// the PDF back as text.
TEST_P(ChangeHistoryWindowTest, ThePrintedHistoryHoldsTheWindowsRows) {
    const QString code =
        One(QStringLiteral("select min(codigo_historico) from quira_fis.historico"));
    const QString before =
        One(QStringLiteral("select descricao from quira_fis.historico where codigo_historico = ") +
            code);
    // A change with known wording, to be looked for on the page.
    Exec(QStringLiteral("update quira_fis.historico set descricao = 'TARIFA IMPRESSA' where "
                        "codigo_historico = ") +
         code);
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    // The test sets the dialog's folder but not the file name, so this must be the name that the
    // preview proposes.
    const QString pdf = folder_.Path(QStringLiteral("Listagem Alterações.pdf"));
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [](QWidget* editor) {
        ModalDriver::Press(editor, Qt::CTRL | Qt::Key_H);
        ModalDriver::Click(editor, QStringLiteral("B_Sair"));
    });
    // The windows open one on top of another: this handler's first click leads to the preview,
    // whose save button leads to the file dialog.
    driver.Expect(QStringLiteral("F_Alteracoes"), [](QWidget* window) {
        ModalDriver::Click(window, QStringLiteral("B_Imprime"));
        ModalDriver::Click(window, QStringLiteral("B_Sair"));
    });
    driver.Expect(QStringLiteral("TReportPreview"), [](QWidget* preview) {
        ModalDriver::Click(preview, QStringLiteral("B_Save"));
        ModalDriver::Click(preview, QStringLiteral("B_Close"));
    });
    driver.Expect(QStringLiteral("QFileDialog"), [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        // Inside a lambda ASSERT returns from the lambda alone, which here avoids using a null
        // dialog.
        ASSERT_TRUE(dialog);
        dialog->setDirectory(folder_.Path());
        // QFileDialog's accept is protected, so the slot is called by name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    SelectCode(screen, code);
    ModalDriver::Click(screen, QStringLiteral("B_Altera"));
    ASSERT_TRUE(driver.Done());

    QProcess text;
    // The final dash sends the text to standard output. If pdftotext cannot be started, the wait
    // below fails and stops the test.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    // Turns line breaks and the runs of spaces left by the layout into single spaces, so that
    // phrases can be matched.
    const QString page = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    EXPECT_TRUE(page.contains(QStringLiteral("Listagem Alterações"))) << page;
    for (const QString& title : {QStringLiteral("Data/Hora"), QStringLiteral("Usuário"),
                                 QStringLiteral("Estação"), QStringLiteral("Alterações")})
        EXPECT_TRUE(page.contains(title)) << title;
    EXPECT_TRUE(page.contains(QStringLiteral("Descrição: %1 → TARIFA IMPRESSA").arg(before)))
        << page;
    EXPECT_TRUE(page.contains(QString::fromLatin1(kUser))) << page;
    // The entry's insertion must be printed along with the change made above.
    EXPECT_TRUE(page.contains(QStringLiteral("Inclusão"))) << page;
}

// Runs the tests once for each engine that Both() gives; the fixture reads the engine from
// GetParam().
INSTANTIATE_TEST_SUITE_P(Engines, ChangeHistoryWindowTest, SuiteEngines::Both(),
                         SuiteEngines::Name);
