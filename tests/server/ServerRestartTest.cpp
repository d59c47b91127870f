// A workstation whose server restarts under it (pg_ctl restart), as an administrator restarts
// one: the register stays usable. The server is a throwaway cluster of this test's own, so
// that no test sharing the run's cluster sees its sessions end.
#include "../support/ModalDriver.h"
#include "../support/ModuleHostFixture.h"
#include "../support/PgCluster.h"
#include "../support/Screenshot.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "quira_connection.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kRolePassword = QStringLiteral("papel-c3rto");
const QString kLogin = QStringLiteral("estacao_reinicio");

template <class T = QWidget> T* Child(QWidget* window, const char* name) {
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void Type(QWidget* window, const char* name, const QString& text) {
    auto* edit = Child<QLineEdit>(window, name);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

class ServerRestartTest : public ::testing::Test, public ModuleHost {
protected:
    void SetUp() override {
        cluster_ = PgCluster::StartPrivate();
        if (!cluster_) GTEST_SKIP() << PgCluster::MissingReason().toStdString();
        // The administrator's steps: the suite's objects with the role's password, then a
        // workstation's login made by quira-db.
        owner_ = cluster_->CreateDatabase();
        database_ = owner_.section(QStringLiteral("dbname="), 1).section(QLatin1Char(' '), 0, 0);
        char error[512] = "";
        QuiraConnection* owner = nullptr;
        ASSERT_EQ(quira_connection_open(owner_.toUtf8().constData(),
                                        QUIRA_OPEN_CREATE | QUIRA_OPEN_DEMO, &owner, error,
                                        sizeof error),
                  QUIRA_OK)
            << error;
        const int set = quira_connection_set_role_password(
            owner, "QUIRA_USER", kRolePassword.toUtf8().constData(), error, sizeof error);
        quira_connection_close(owner);
        ASSERT_EQ(set, QUIRA_OK) << error;
        QProcess tool;
        tool.start(QStringLiteral(QUIRA_DB_TOOL), {QStringLiteral("add-login"), owner_, kLogin});
        tool.write("s3nha-do-login\n");
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(60000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

        // The role's password is in the module's settings, as on a workstation.
        qputenv("QUIRA_ROLE_PASSWORD", kRolePassword.toUtf8());
        qputenv("XDG_CONFIG_HOME", "/nonexistent");

        // The host: the login's session with a company, restrictions and the role.
        const QString workstation = owner_ + QStringLiteral(" user=") + kLogin;
        QuiraConnection* host = nullptr;
        ASSERT_EQ(
            quira_connection_open(workstation.toUtf8().constData(), 0, &host, error, sizeof error),
            QUIRA_OK)
            << error;
        LoadModule(host);
        if (HasFatalFailure()) return;
        ASSERT_EQ(quira_connection_set_company(host_, 2, error, sizeof error), QUIRA_OK) << error;
        ASSERT_EQ(quira_connection_set_restrictions(host_, 0, 0, 1, error, sizeof error), QUIRA_OK)
            << error;
        TQuery role;
        role.SetDatabaseName(QStringLiteral("Host"));
        role.SQL().Add(QStringLiteral("SET ROLE QUIRA_USER IDENTIFIED BY :senha"));
        role.ParamByName(QStringLiteral("senha")).SetAsString(kRolePassword);
        role.ExecSQL();
        dbSync_(nullptr, host_, nullptr);
    }

    void TearDown() override {
        UnloadModule();
        qunsetenv("QUIRA_ROLE_PASSWORD");
        qunsetenv("XDG_CONFIG_HOME");
    }

    // What the host's session holds, seen through the host's own access to it.
    QString Session(const QString& sql) {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Host"));
        q.SQL().Add(sql);
        q.Open();
        QStringList fields;
        for (int i = 0; i < q.FieldCount(); ++i)
            fields << q.Fields(i)->AsString();
        return fields.join(QLatin1Char('|'));
    }

    // Opens the register without waiting and returns its new window.
    QWidget* OpenScreen() {
        auto screens = [] {
            QList<QWidget*> found;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("F_Historico") && w->isVisible()) found << w;
            return found;
        };
        const QList<QWidget*> before = screens();
        open_(nullptr, 0);
        for (QWidget* w : screens())
            if (!before.contains(w)) return w;
        ADD_FAILURE() << "no new register screen";
        return nullptr;
    }

    std::unique_ptr<PgCluster> cluster_;
    QString owner_;
    QString database_;
};

// A save that meets the restart says so in the user's words and keeps what was typed; the
// next one reconnects, with the session as the host set it up, and stores the entry.
TEST_F(ServerRestartTest, TheSaveAfterARestartSaysSoAndTheNextOneStores) {
    const QString session =
        QStringLiteral("select QUIRA.PKG_QUIRA.GET_EMPRESA, QUIRA.PKG_QUIRA.get_NO_INSERT, "
                       "QUIRA.PKG_QUIRA.get_NO_UPDATE, QUIRA.PKG_QUIRA.get_NO_DELETE from DUAL");
    const QString before = Session(session);
    ASSERT_EQ(before, QStringLiteral("2|0|0|1"));
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    const QString typed = QStringLiteral("DEPOIS DO REINICIO");
    QStringList shown;
    bool kept = false;
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
        Type(editor, "DBEdit1", typed);
        cluster_->Restart();
        ModalDriver::Click(editor, QStringLiteral("B_Grava"));
        kept = editor->isVisible() && Child<QLineEdit>(editor, "DBEdit1")->text() == typed;
        ModalDriver::Click(editor, QStringLiteral("B_Grava"));
    });
    driver.Expect(QStringLiteral("F_Erro"), [&](QWidget* dialog) {
        shown << Child<QPlainTextEdit>(dialog, "Memo1")->toPlainText();
        SaveScreenshot(dialog, QStringLiteral("server-restart-lost-connection"));
        ModalDriver::Press(dialog, Qt::Key_Escape);
    });
    ModalDriver::Click(screen, QStringLiteral("B_Novo"));
    EXPECT_TRUE(driver.Done());
    // One box, about the lost connection (not a failure of asking the dead one for its text).
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("A conexão com o servidor foi perdida")))
        << shown[0].toStdString();
    EXPECT_TRUE(kept);
    EXPECT_EQ(cluster_->Psql(database_, QStringLiteral("SELECT count(*) FROM quira_fis.historico "
                                                       "WHERE descricao = '%1'")
                                            .arg(typed)),
              QStringLiteral("1"));
    // The session the module set up again: the host's company and restrictions, and the
    // role (the login alone reads no books).
    EXPECT_EQ(Session(session), before);
    EXPECT_EQ(Session(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO where "
                                     "DESCRICAO = '%1'")
                          .arg(typed)),
              QStringLiteral("1"));
    // A screen opened now reads the same restrictions: no deleting, inserting allowed.
    QWidget* again = OpenScreen();
    ASSERT_TRUE(again);
    EXPECT_TRUE(Child<QWidget>(again, "B_Novo")->isEnabled());
    EXPECT_FALSE(Child<QWidget>(again, "B_Exclui")->isEnabled());
}
