// The module as a host uses it: loaded at run time, called only through its exports, and
// inspected only through the names of its objects.
#include "../support/QStringPrinter.h"
#include "../support/TempFolder.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "quira_connection.h"

#include <QApplication>
#include <QWidget>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using DBSyncFn = void (*)(void*, QuiraConnection*, void*);
using LibExitFn = void (*)();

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

class ModuleEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        char error[256] = "";
        ASSERT_EQ(
            quira_connection_open(folder_.Path(QStringLiteral("suite.db")).toUtf8().constData(),
                                  QUIRA_OPEN_CREATE | QUIRA_OPEN_DEMO, &host_, error, sizeof error),
            QUIRA_OK)
            << error;
        // The host's own access to its connection, to write the hand-over rows.
        hostDb_.SetDatabaseName(QStringLiteral("Host"));
        hostDb_.SetDriverName(QStringLiteral("ORACLE"));
        hostDb_.SetHandle(QStringLiteral("SQLITE"), host_->native);
        library_ = dlopen(QUIRA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        dbSync_ = reinterpret_cast<DBSyncFn>(dlsym(library_, "DBSync"));
        libExit_ = reinterpret_cast<LibExitFn>(dlsym(library_, "LibExit"));
        ASSERT_TRUE(dbSync_ && libExit_);
    }

    void TearDown() override {
        if (library_) {
            libExit_();
            dlclose(library_);
        }
        hostDb_.SetHandle(QStringLiteral("SQLITE"), nullptr);
        quira_connection_close(host_);
    }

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

    TempFolder folder_;
    QuiraConnection* host_ = nullptr;
    TDatabase hostDb_;
    void* library_ = nullptr;
    DBSyncFn dbSync_ = nullptr;
    LibExitFn libExit_ = nullptr;
};

TEST_F(ModuleEndToEndTest, LoadingCreatesTheSharedObjectsWithoutTouchingTheDatabase) {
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

TEST_F(ModuleEndToEndTest, DBSyncTakesOverTheSessionParametersAndTheLanguage) {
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

TEST_F(ModuleEndToEndTest, AnUnusableHandleLeavesTheExportAsAnException) {
    QuiraConnection bogus{};
    EXPECT_THROW(dbSync_(nullptr, &bogus, nullptr), std::exception);
    EXPECT_THROW(dbSync_(nullptr, nullptr, nullptr), std::exception);
}

TEST_F(ModuleEndToEndTest, LibExitTwiceAndUnloadingLeaveTheHostRunning) {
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
