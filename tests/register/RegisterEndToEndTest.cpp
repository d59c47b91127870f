// The register as a host opens it: loaded at run time, called through its exports, and
// driven through its windows and controls by name, as a user would.
#include "../support/ModalDriver.h"
#include "../support/ModuleHostFixture.h"
#include "../support/QStringPrinter.h"
#include "../support/Screenshot.h"
#include "../support/TempFolder.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "quira_connection.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// The register screens now on screen.
QList<QWidget*> OpenScreens() {
    QList<QWidget*> screens;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("F_Historico") && w->isVisible()) screens << w;
    return screens;
}

int ExistingScreens() {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("F_Historico")) ++n;
    return n;
}

template <class T = QWidget> T* Child(QWidget* window, const char* name) {
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

QString MessageOf(QWidget* box) {
    auto* label = box->findChild<QLabel*>(QStringLiteral("Message"));
    return label ? label->text() : QString();
}

// What the grid shows in a column, top to bottom.
QStringList GridColumn(QWidget* screen, int column) {
    auto* grid = Child<QAbstractItemView>(screen, "DBGrid1");
    QStringList values;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        values << grid->model()->index(r, column).data().toString();
    return values;
}

// Makes the row with that code the current one, with a click on its cell.
void SelectCode(QWidget* screen, const QString& code) {
    auto* grid = Child<QAbstractItemView>(screen, "DBGrid1");
    const int row = int(GridColumn(screen, 0).indexOf(code));
    ASSERT_GE(row, 0) << code.toStdString();
    const QModelIndex index = grid->model()->index(row, 1);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

void Type(QWidget* window, const char* name, const QString& text) {
    auto* edit = Child<QLineEdit>(window, name);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    if (!text.isEmpty()) QTest::keyClicks(edit, text);
}

} // namespace

class RegisterTest : public ModuleHostFixture {
protected:
    void SetUp() override {
        ModuleHostFixture::SetUp();
        if (HasFatalFailure()) return;
        dbSync_(nullptr, host_, nullptr);
    }

    QStringList Rows(const QString& sql) {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Host"));
        q.SQL().Add(sql);
        q.Open();
        QStringList rows;
        for (; !q.Eof(); q.Next()) {
            QStringList fields;
            for (int i = 0; i < q.FieldCount(); ++i)
                fields << q.Fields(i)->AsString();
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
    QString One(const QString& sql) {
        const QStringList rows = Rows(sql);
        return rows.isEmpty() ? QString() : rows.first();
    }
    void Exec(const QString& sql) {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Host"));
        q.SQL().Add(sql);
        q.ExecSQL();
    }

    // Opens the register without waiting and returns its window.
    QWidget* OpenScreen() {
        const QList<QWidget*> before = OpenScreens();
        open_(nullptr, 0);
        QWidget* screen = nullptr;
        for (QWidget* w : OpenScreens())
            if (!before.contains(w)) screen = w;
        EXPECT_NE(screen, nullptr);
        if (screen) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(screen));
        }
        return screen;
    }
};

TEST_P(RegisterTest, WaitingShowsTheScreenOnlyWhenTheClocksAgreeWithinThreeHours) {
    const struct {
        double offset;
        bool shown;
    } cases[] = {
        {3 * 3600, true}, {-3 * 3600, true}, {3 * 3600 + 1, false}, {-3 * 3600 - 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset);
        char error[256] = "";
        ASSERT_EQ(quira_connection_set_clock_offset(host_, c.offset, error, sizeof error), QUIRA_OK)
            << error;
        ModalDriver driver;
        if (c.shown) {
            driver.Expect(QStringLiteral("F_Historico"), ModalDriver::ClickAction("B_Sair"));
        } else {
            driver.Expect(QStringLiteral("MessageBox"), [](QWidget* box) {
                EXPECT_EQ(
                    MessageOf(box),
                    QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
                ModalDriver::Click(box, QStringLiteral("OK"));
            });
        }
        open_(nullptr, 1);
        EXPECT_TRUE(driver.Done());
        // Either way the screen is gone when the call returns.
        EXPECT_EQ(ExistingScreens(), 0);
    }
}

TEST_P(RegisterTest, WithoutWaitingTheCallReturnsAndEachCallOpensAScreen) {
    QWidget* first = OpenScreen();
    QWidget* second = OpenScreen();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(OpenScreens().size(), 2);
    EXPECT_FALSE(Child<QWidget>(first, "B_Localiza")->isVisible());
    // Closing one destroys it and leaves the other (and the host) running.
    ModalDriver::Click(second, QStringLiteral("B_Sair"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ExistingScreens(), 1);
    EXPECT_TRUE(first->isVisible());
}

TEST_P(RegisterTest, ANewEntryGetsItsDefaultsAndShowsInTheListOnceSaved) {
    const QString next = QString::number(
        One(QStringLiteral("select max(CODIGO_HISTORICO) from QUIRA_FIS.HISTORICO")).toInt() + 1);
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
        EXPECT_EQ(Child<QLineEdit>(editor, "DBEdit20")->text(), next);
        EXPECT_EQ(QApplication::focusWidget(), Child<QWidget>(editor, "DBEdit20"));
        EXPECT_FALSE(Child<QCheckBox>(editor, "ckbEnviaNumeroLancECD")->isChecked());
        Type(editor, "DBEdit1", QStringLiteral("nova entrada"));
        EXPECT_EQ(Child<QLineEdit>(editor, "DBEdit1")->text(), QStringLiteral("NOVA ENTRADA"));
        QTest::mouseClick(Child<QCheckBox>(editor, "ckbEnviaNumeroLancECD"), Qt::LeftButton);
        SaveScreenshot(editor, QStringLiteral("register-editor"));
        ModalDriver::Click(editor, QStringLiteral("B_Grava"));
    });
    ModalDriver::Click(screen, QStringLiteral("B_Novo"));
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(
        One(QStringLiteral("select DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES, "
                           "ENVIA_NUM_LANC_ECD, ID_HISTORICO_ESTORNO from QUIRA_FIS.HISTORICO "
                           "where CODIGO_HISTORICO = ") +
            next),
        QStringLiteral("NOVA ENTRADA|A|0|1|"));
    EXPECT_TRUE(GridColumn(screen, 0).contains(next));
    EXPECT_TRUE(GridColumn(screen, 1).contains(QStringLiteral("NOVA ENTRADA")));
    SaveScreenshot(screen, QStringLiteral("register-list"));
}

TEST_P(RegisterTest, AReversalCodeEqualToTheEntrysOwnIsRefusedAndNothingStored) {
    const QString before = One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO"));
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    // Own code typed as the reversal, then code 0 with no reversal at all.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QString shownCode;
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
            if (round == 1) Type(editor, "DBEdit20", QStringLiteral("0"));
            shownCode = Child<QLineEdit>(editor, "DBEdit20")->text();
            Type(editor, "DBEdit1", QStringLiteral("ESTORNO DE SI MESMO"));
            Type(editor, "DBEdit2", round == 0 ? shownCode : QString());
            ModalDriver::Click(editor, QStringLiteral("B_Grava"));
            // Back from the refusal: the editor is still open on the row.
            EXPECT_TRUE(editor->isVisible());
            ModalDriver::Click(editor, QStringLiteral("B_Sair"));
        });
        driver.Expect(QStringLiteral("MessageDlg"), [&](QWidget* box) {
            EXPECT_EQ(MessageOf(box),
                      QStringLiteral(
                          "Favor informe histórico de estorno diferente do código de histórico ") +
                          shownCode);
            ModalDriver::Click(box, QStringLiteral("OK"));
        });
        // Leaving asks whether to save the changes: no.
        driver.Expect(QStringLiteral("MessageDlg"), ModalDriver::ClickAction("No"));
        ModalDriver::Click(screen, QStringLiteral("B_Novo"));
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO")), before);
    }
}

TEST_P(RegisterTest, DeletingGoesOnlyWhereTheDatabaseAllows) {
    const QString unused = One(QStringLiteral(
        "select min(CODIGO_HISTORICO) from QUIRA_FIS.HISTORICO H where not exists (select 1 from "
        "QUIRA_FIS.HISTORICO E where E.ID_HISTORICO_ESTORNO = H.ID_HISTORICO) and not exists "
        "(select 1 from QUIRA_FIS.LANCAMENTO_CONTABIL L where L.ID_HISTORICO = H.ID_HISTORICO)"));
    const QString reversalOnly = One(QStringLiteral(
        "select min(CODIGO_HISTORICO) from QUIRA_FIS.HISTORICO H where exists (select 1 from "
        "QUIRA_FIS.HISTORICO E where E.ID_HISTORICO_ESTORNO = H.ID_HISTORICO) and not exists "
        "(select 1 from QUIRA_FIS.LANCAMENTO_CONTABIL L where L.ID_HISTORICO = H.ID_HISTORICO)"));
    const QString used = One(QStringLiteral(
        "select min(CODIGO_HISTORICO) from QUIRA_FIS.HISTORICO H where exists (select 1 from "
        "QUIRA_FIS.LANCAMENTO_CONTABIL L where L.ID_HISTORICO = H.ID_HISTORICO)"));
    ASSERT_FALSE(unused.isEmpty() || reversalOnly.isEmpty() || used.isEmpty());
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    const struct {
        QString code;
        const char* refusal; // the window reporting the refusal, if any
    } cases[] = {{reversalOnly, "F_Erro"},
                 {used, "F_ProcessarContabilizacaoInconsistencia"},
                 {unused, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        SelectCode(screen, c.code);
        ModalDriver driver;
        driver.Expect(QStringLiteral("MessageDlg"), [](QWidget* box) {
            EXPECT_EQ(MessageOf(box), QStringLiteral("Deseja excluir registro?"));
            ModalDriver::Click(box, QStringLiteral("Yes"));
        });
        if (c.refusal)
            driver.Expect(QString::fromLatin1(c.refusal), [](QWidget* w) { w->close(); });
        ModalDriver::Click(screen, QStringLiteral("B_Exclui"));
        EXPECT_TRUE(driver.Done());
        const QString stored = One(
            QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = ") +
            c.code);
        EXPECT_EQ(stored, c.refusal ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(GridColumn(screen, 0).contains(c.code), bool(c.refusal));
    }
}

TEST_P(RegisterTest, TheReversalEntryIsPickedOrTypedAndStoredAsItsKey) {
    // An entry read with an empty ECD flag, and another entry to pick as its reversal.
    const QString code = One(QStringLiteral("select min(CODIGO_HISTORICO) from QUIRA_FIS.HISTORICO "
                                            "where ENVIA_NUM_LANC_ECD is null"));
    const QString target = One(QStringLiteral(
        "select CODIGO_HISTORICO || '|' || DESCRICAO || '|' || ID_HISTORICO from "
        "QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = (select max(CODIGO_HISTORICO) from "
        "QUIRA_FIS.HISTORICO where ID_HISTORICO_ESTORNO is null)"));
    ASSERT_FALSE(code.isEmpty() || target.isEmpty());
    const QStringList picked = target.split(QLatin1Char('|'));
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    SelectCode(screen, code);

    ModalDriver driver;
    driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
        EXPECT_FALSE(Child<QCheckBox>(editor, "ckbEnviaNumeroLancECD")->isChecked());
        ModalDriver::Click(editor, QStringLiteral("SpeedButton8"));
        EXPECT_EQ(Child<QLineEdit>(editor, "DBEdit2")->text(), picked[0]);
        EXPECT_EQ(Child<QLabel>(editor, "DBText7")->text(), picked[1]);
        ModalDriver::Click(editor, QStringLiteral("B_Grava"));
    });
    driver.Expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget* search) {
        auto* grid = Child<QAbstractItemView>(search, "DBGrid1");
        QStringList codes;
        int row = -1;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            codes << grid->model()->index(r, 0).data().toString();
            if (codes.last() == picked[0]) row = r;
        }
        EXPECT_FALSE(codes.contains(code)); // never offered as its own reversal
        // The search panel offers the description, "containing", ready to type.
        EXPECT_EQ(Child<QComboBox>(search, "ComboBox1")->currentText(),
                  QStringLiteral("Descrição"));
        EXPECT_EQ(Child<QComboBox>(search, "ComboBox2")->currentText(), QStringLiteral("Contendo"));
        ASSERT_GE(row, 0);
        const QModelIndex index = grid->model()->index(row, 1);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        SaveScreenshot(search, QStringLiteral("register-search"));
        ModalDriver::Click(search, QStringLiteral("B_OK"));
    });
    ModalDriver::Click(screen, QStringLiteral("B_Altera"));
    ASSERT_TRUE(driver.Done());
    const QString stored = QStringLiteral("select ID_HISTORICO_ESTORNO, ENVIA_NUM_LANC_ECD from "
                                          "QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = ") +
                           code;
    EXPECT_EQ(One(stored), picked[2] + QStringLiteral("|0"));

    // A typed code that names no entry blanks the description and clears the link, silently.
    ModalDriver typed;
    typed.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
        EXPECT_EQ(Child<QLabel>(editor, "DBText7")->text(), picked[1]);
        SaveScreenshot(editor, QStringLiteral("register-editor-reversal"));
        Type(editor, "DBEdit2", QStringLiteral("999999"));
        QTest::keyClick(Child<QWidget>(editor, "DBEdit2"), Qt::Key_Tab);
        EXPECT_EQ(Child<QLabel>(editor, "DBText7")->text(), QString());
        ModalDriver::Click(editor, QStringLiteral("B_Grava"));
    });
    ModalDriver::Click(screen, QStringLiteral("B_Altera"));
    ASSERT_TRUE(typed.Done());
    EXPECT_EQ(One(stored), QStringLiteral("|0"));
}

TEST_P(RegisterTest, ASequenceThatCannotBeReadStopsTheNewEntryBeforeTheEditor) {
    const QString before = One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO"));
    Exec(QStringLiteral("DROP SEQUENCE QUIRA_FIS.SQ_HISTORICO"));
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    const int rows = int(GridColumn(screen, 0).size());
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_Erro"), [](QWidget* w) {
        QStringList texts;
        for (QWidget* child : w->findChildren<QWidget*>())
            texts << child->property("text").toString() << child->property("plainText").toString();
        EXPECT_TRUE(texts.join(QLatin1Char('\n'))
                        .contains(QStringLiteral("Sequence QUIRA_FIS.SQ_HISTORICO não existe!")));
        w->close();
    });
    ModalDriver::Click(screen, QStringLiteral("B_Novo"));
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Seen(), QStringList{QStringLiteral("TF_Erro")}); // no editor
    EXPECT_EQ(GridColumn(screen, 0).size(), rows);                    // the started row is gone
    EXPECT_EQ(One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO")), before);
}

TEST_P(RegisterTest, PrintingPreviewsTheListingOfTheGrid) {
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    ModalDriver driver;
    driver.Expect(QStringLiteral("TReportPreview"), [](QWidget* preview) {
        EXPECT_TRUE(preview->isVisible());
        SaveScreenshot(preview, QStringLiteral("register-listing"));
        ModalDriver::Click(preview, QStringLiteral("B_Close"));
    });
    ModalDriver::Click(screen, QStringLiteral("B_Print"));
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(screen->isVisible());
}

TEST_P(RegisterTest, AUserWhoMayNotChangeRowsGetsTheEditorWithoutItsSearchButton) {
    char error[256] = "";
    ASSERT_EQ(quira_connection_set_restrictions(host_, 0, 1, 0, error, sizeof error), QUIRA_OK)
        << error;
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [](QWidget* editor) {
        EXPECT_FALSE(Child<QWidget>(editor, "SpeedButton8")->isEnabled());
        EXPECT_FALSE(Child<QWidget>(editor, "B_Grava")->isEnabled());
        EXPECT_TRUE(Child<QWidget>(editor, "B_Sair")->isEnabled());
        ModalDriver::Click(editor, QStringLiteral("B_Sair"));
    });
    ModalDriver::Click(screen, QStringLiteral("B_Altera"));
    EXPECT_TRUE(driver.Done());

    // The next new entry gets the editor with its search button back.
    ModalDriver fresh;
    fresh.Expect(QStringLiteral("F_HistoricoDetalhe"), [](QWidget* editor) {
        EXPECT_TRUE(Child<QWidget>(editor, "SpeedButton8")->isEnabled());
        ModalDriver::Click(editor, QStringLiteral("B_Sair"));
    });
    ModalDriver::Click(screen, QStringLiteral("B_Novo"));
    EXPECT_TRUE(fresh.Done());
}

TEST_P(RegisterTest, AClickOnAColumnTitleSortsTheListByThatColumn) {
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    QStringList byDescription;
    for (const QString& row : Rows(QStringLiteral(
             "select DESCRICAO from QUIRA_FIS.HISTORICO order by DESCRICAO, CODIGO_HISTORICO")))
        byDescription << row;
    ASSERT_NE(GridColumn(screen, 1), byDescription);
    auto* grid = Child<QTableView>(screen, "DBGrid1");
    QHeaderView* titles = grid->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(1) + 20, titles->height() / 2));
    EXPECT_EQ(GridColumn(screen, 1), byDescription);
}

TEST_P(RegisterTest, TheEcdBoxStoresOneInEveryLanguage) {
    const struct {
        int language;
        const char* codeTitle;
    } cases[] = {{1, "Código"}, {2, "Codigo"}, {3, "Código"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Exec(QStringLiteral("insert into quira.quira_session (name, c_value, n_value) values "
                            "('*BDE*LANGUAGE', '%1', 1)")
                 .arg(c.language));
        dbSync_(nullptr, host_, nullptr);
        QWidget* screen = OpenScreen();
        ASSERT_TRUE(screen);
        auto* grid = Child<QAbstractItemView>(screen, "DBGrid1");
        EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(),
                  QString::fromUtf8(c.codeTitle));
        const QString description = QStringLiteral("ECD %1").arg(c.language);
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
            Type(editor, "DBEdit1", description);
            QTest::mouseClick(Child<QCheckBox>(editor, "ckbEnviaNumeroLancECD"), Qt::LeftButton);
            ModalDriver::Click(editor, QStringLiteral("B_Grava"));
        });
        ModalDriver::Click(screen, QStringLiteral("B_Novo"));
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(One(QStringLiteral("select ENVIA_NUM_LANC_ECD from QUIRA_FIS.HISTORICO where "
                                     "DESCRICAO = '%1'")
                          .arg(description)),
                  QStringLiteral("1"));
        ModalDriver::Click(screen, QStringLiteral("B_Sair"));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, RegisterTest, SuiteEngines::Both(), SuiteEngines::Name);
