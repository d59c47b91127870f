// The module as a host uses it: loaded at run time, called only through its exports, and
// inspected only through the names of its objects.
#include "../support/ModalDriver.h"
#include "../support/ModuleHostFixture.h"
#include "../support/QStringPrinter.h"
#include "../support/TempFolder.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "quira_connection.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QWidget>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

QWidget* ModuleApplication() {
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("Application")) return w;
    return nullptr;
}

QObject* Named(const QString& name) {
    QWidget* app = ModuleApplication();
    return app ? app->findChild<QObject*>(name) : nullptr;
}

// The shared dialogs start-up creates, in their order.
const QStringList kSharedDialogs = {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                    "F_PesquisaGlobal5Report", "F_Erro"};

} // namespace

class ModuleEndToEndTest : public ModuleHostFixture {
protected:
    void HandOver(const QList<QPair<QString, QString>>& rows) {
        int order = 0;
        for (const auto& [name, value] : rows) {
            TQuery q;
            q.SetDatabaseName(QStringLiteral("Host"));
            q.SQL().Add(QStringLiteral(
                "insert into quira.quira_session (name, c_value, n_value) values (:n, :v, :o)"));
            q.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("*BDE*") + name);
            q.ParamByName(QStringLiteral("v")).SetAsString(value);
            q.ParamByName(QStringLiteral("o")).SetAsInteger(++order);
            q.ExecSQL();
        }
    }

    int SessionRows() {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Host"));
        q.SQL().Add(QStringLiteral("select count(*) from quira.quira_session"));
        q.Open();
        return int(q.Fields(0)->AsInteger());
    }

    int Language() {
        return Named(QStringLiteral("siLangDispatcher_Main"))->property("ActiveLanguage").toInt();
    }
    QStringList Params() {
        return Named(QStringLiteral("Database1"))->property("Params").toStringList();
    }
};

TEST_P(ModuleEndToEndTest, TheFirstCallStartsTheModuleWithoutTouchingTheDatabase) {
    EXPECT_EQ(ModuleApplication(), nullptr); // loading alone runs nothing of the module
    // A handle that cannot be used: start-up still runs, the database stays unconnected.
    ModalDriver driver;
    driver.Expect("ExceptionBox", ModalDriver::PressAction(Qt::Key_Return));
    dbSync_(nullptr, nullptr, nullptr);
    EXPECT_TRUE(driver.Done());
    ASSERT_NE(ModuleApplication(), nullptr);
    QObject* dataModule = Named(QStringLiteral("DataModule_Library"));
    ASSERT_NE(dataModule, nullptr);
    EXPECT_EQ(Named(QStringLiteral("Database1"))->parent(), dataModule);
    EXPECT_FALSE(Named(QStringLiteral("Database1"))->property("Connected").toBool());
    EXPECT_EQ(Named(QStringLiteral("Database1"))->property("DatabaseName").toString(),
              QStringLiteral("Data_Base"));
    EXPECT_EQ(Language(), 1);

    // The shared dialogs: hidden windows of the application object, in creation order.
    QStringList created;
    for (QObject* child : ModuleApplication()->children())
        if (kSharedDialogs.contains(child->objectName())) created << child->objectName();
    EXPECT_EQ(created, kSharedDialogs);
    for (const QString& name : kSharedDialogs) {
        auto* dialog = qobject_cast<QWidget*>(Named(name));
        ASSERT_NE(dialog, nullptr) << name.toStdString();
        EXPECT_TRUE(dialog->isWindow());
        EXPECT_FALSE(dialog->isVisible());
    }
    // The error dialog is created before the data module.
    const QObjectList owned = ModuleApplication()->children();
    EXPECT_LT(owned.indexOf(Named(QStringLiteral("F_Erro"))), owned.indexOf(dataModule));
}

TEST_P(ModuleEndToEndTest, DBSyncTakesOverTheSessionParametersAndTheLanguage) {
    HandOver({{QStringLiteral("LANGUAGE"), QStringLiteral("2")},
              {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")},
              {QStringLiteral("USER NAME"), QString()}});
    dbSync_(nullptr, host_, nullptr);
    EXPECT_EQ(Params(), (QStringList{"LANGUAGE=2", "DEFAULT COMPANY=1", "USER NAME="}));
    EXPECT_EQ(SessionRows(), 0); // the rows read were deleted
    EXPECT_TRUE(Named(QStringLiteral("Database1"))->property("Bound").toBool());
    EXPECT_EQ(Language(), 2);

    // The language for other values: not a number gives 1, outside 1..3 changes nothing.
    const QList<QPair<QString, int>> cases = {{QStringLiteral("3"), 3},
                                              {QStringLiteral("7"), 3},
                                              {QStringLiteral("x"), 1},
                                              {QStringLiteral("2"), 2}};
    for (const auto& [value, expected] : cases) {
        HandOver({{QStringLiteral("language"), value}});
        dbSync_(nullptr, host_, nullptr);
        EXPECT_EQ(Language(), expected) << value;
    }
    // A second DBSync without new rows leaves the list empty and Portuguese active.
    dbSync_(nullptr, host_, nullptr);
    EXPECT_TRUE(Params().isEmpty());
    EXPECT_EQ(Language(), 1);
}

TEST_P(ModuleEndToEndTest, AFailingDBSyncShowsTheErrorAndReturnsToTheHost) {
    auto shown = [](QString* text) {
        return [text](QWidget* box) {
            *text = static_cast<QMessageBox*>(box)->text();
            ModalDriver::Press(box, Qt::Key_Return);
        };
    };

    // An unusable handle: the module lets go of the previous connection, then refuses.
    QuiraConnection bogus{};
    QuiraConnection wrongEngine = *host_;
    std::strncpy(wrongEngine.driver, "ORACLE", sizeof wrongEngine.driver);
    QuiraConnection noNative = *host_;
    noNative.native = nullptr;
    for (QuiraConnection* handle :
         {&bogus, &wrongEngine, &noNative, static_cast<QuiraConnection*>(nullptr)}) {
        dbSync_(nullptr, host_, nullptr);
        ASSERT_TRUE(Named(QStringLiteral("Database1"))->property("Bound").toBool());
        ModalDriver driver;
        QString text;
        driver.Expect("ExceptionBox", shown(&text));
        EXPECT_NO_THROW(dbSync_(nullptr, handle, nullptr));
        EXPECT_TRUE(driver.Done());
        EXPECT_TRUE(text.contains(QStringLiteral("não é válida"))) << text.toStdString();
        EXPECT_FALSE(Named(QStringLiteral("Database1"))->property("Connected").toBool());
    }

    // The hand-over query fails: the binding, the parameters and the language stay.
    HandOver({{QStringLiteral("LANGUAGE"), QStringLiteral("3")}});
    dbSync_(nullptr, host_, nullptr);
    ASSERT_EQ(Language(), 3);
    HandOver({{QStringLiteral("LANGUAGE"), QStringLiteral("2")}});
    if (QString::fromLatin1(host_->driver) == QLatin1String(SuiteEngines::kPostgres))
        PQclear(PQexec(static_cast<PGconn*>(host_->native),
                       "ALTER VIEW quira.quira_session RENAME TO quira_session_gone"));
    else
        SqliteApi::Exec(static_cast<sqlite3*>(host_->native),
                        "DROP TABLE temp.\"QUIRA.QUIRA_SESSION\"");
    {
        // Still bound: the error dialog reports it.
        ModalDriver driver;
        driver.Expect("F_Erro", ModalDriver::PressAction(Qt::Key_Return));
        EXPECT_NO_THROW(dbSync_(nullptr, host_, nullptr));
        EXPECT_TRUE(driver.Done());
    }
    EXPECT_TRUE(Named(QStringLiteral("Database1"))->property("Bound").toBool());
    EXPECT_EQ(Params(), QStringList{QStringLiteral("LANGUAGE=3")});
    EXPECT_EQ(Language(), 3);
}

TEST_P(ModuleEndToEndTest, FailuresOfEveryExportStayInsideTheModule) {
    // A host that calls LibExit before anything else, then twice, then DBSync: nothing
    // leaves.
    EXPECT_NO_THROW(libExit_());
    dbSync_(nullptr, host_, nullptr);
    EXPECT_NO_THROW(libExit_());
    EXPECT_NO_THROW(libExit_());
    ModalDriver driver;
    driver.Expect("ExceptionBox", ModalDriver::PressAction(Qt::Key_Return));
    dbSync_(nullptr, host_, nullptr); // the data module is gone: a box, no exception
    EXPECT_TRUE(driver.Done());
}

TEST_P(ModuleEndToEndTest, LibExitTwiceAndUnloadingLeaveTheHostRunning) {
    dbSync_(nullptr, host_, nullptr);
    libExit_();
    EXPECT_EQ(Named(QStringLiteral("DataModule_Library")), nullptr);
    for (const QString& name : kSharedDialogs)
        EXPECT_EQ(Named(name), nullptr) << name.toStdString();
    libExit_(); // nothing left to destroy
    dlclose(library_);
    library_ = nullptr;
    EXPECT_EQ(ModuleApplication(), nullptr); // gone with the library
    // The host's connection still works after the module let it go.
    EXPECT_EQ(SessionRows(), 0);
}

TEST(ModuleStartUpTest, RunsAfterEveryStaticInitialiserOfTheLibrary) {
    void* library = dlopen(QUIRA_PROBE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto startedEarly = reinterpret_cast<int (*)()>(dlsym(library, "quira_probe_started_early"));
    auto dbSync = reinterpret_cast<ModuleHostFixture::DBSyncFn>(dlsym(library, "DBSync"));
    auto libExit = reinterpret_cast<ModuleHostFixture::LibExitFn>(dlsym(library, "LibExit"));
    ASSERT_TRUE(startedEarly && dbSync && libExit);
    EXPECT_EQ(startedEarly(), 0);
    ModalDriver driver;
    driver.Expect("ExceptionBox", ModalDriver::PressAction(Qt::Key_Return));
    dbSync(nullptr, nullptr, nullptr);
    EXPECT_TRUE(driver.Done());
    EXPECT_NE(Named(QStringLiteral("DataModule_Library")), nullptr);
    libExit();
    dlclose(library);
}

// Hosts that end in other orders, or that brought only a console application, each in a
// process of its own: the host gets through, and a console host is told why nothing runs.
TEST(ModuleHostsTest, EveryOrderOfEndingAndAConsoleHostGetThrough) {
    TempFolder folder;
    const struct {
        const char* mode;
        const char* message;
    } cases[] = {
        {"app-gone-then-unload", nullptr},
        {"app-gone-then-exit", nullptr},
        {"unload-then-app-gone", nullptr},
        {"console", "QApplication"},
    };
    int n = 0;
    for (const auto& c : cases) {
        QProcess host;
        host.start(QStringLiteral(QUIRA_HOST_PROBE_PATH),
                   {QString::fromLatin1(c.mode), QStringLiteral(QUIRA_MODULE_PATH),
                    folder.Path(QStringLiteral("host%1.db").arg(++n))});
        ASSERT_TRUE(host.waitForFinished(60000)) << c.mode;
        const QString err = QString::fromUtf8(host.readAllStandardError());
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << c.mode << err.toStdString();
        EXPECT_EQ(host.exitCode(), 0) << c.mode << err.toStdString();
        EXPECT_EQ(QString::fromUtf8(host.readAllStandardOutput()), QStringLiteral("host done\n"))
            << c.mode;
        if (c.message) {
            EXPECT_TRUE(err.contains(QLatin1String(c.message))) << err.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ModuleEndToEndTest, SuiteEngines::Both(), SuiteEngines::Name);
