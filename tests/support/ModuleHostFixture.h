#pragma once

// A test that stands where a host stands: a demo suite database of its own on the engine
// the test's parameter names, the host's access to that connection (alias "Host"), and the
// module loaded at run time with its exports looked up by name. The test target defines
// QUIRA_MODULE_PATH.
#include "SuiteEngines.h"
#include "TempFolder.h"
#include "platform/db/TDatabase.h"
#include "quira_connection.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

// Where a host stands: its connection (and its own access to it, alias "Host"), and the
// module loaded at run time with its exports looked up by name.
class ModuleHost {
public:
    using DBSyncFn = void (*)(void*, QuiraConnection*, void*);
    using ExFn = void (*)(void*, unsigned char);
    using LibExitFn = void (*)();

protected:
    // Takes the open connection as the host's, then loads the module.
    void LoadModule(QuiraConnection* host) {
        host_ = host;
        hostDb_.SetDatabaseName(QStringLiteral("Host"));
        hostDb_.SetDriverName(QStringLiteral("ORACLE"));
        hostDb_.SetHandle(QString::fromLatin1(host_->driver), host_->native);
        library_ = dlopen(QUIRA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        dbSync_ = reinterpret_cast<DBSyncFn>(dlsym(library_, "DBSync"));
        open_ = reinterpret_cast<ExFn>(dlsym(library_, "Ex_F_Historico"));
        libExit_ = reinterpret_cast<LibExitFn>(dlsym(library_, "LibExit"));
        ASSERT_TRUE(dbSync_ && open_ && libExit_);
    }

    // The module goes first, then the host's connection.
    void UnloadModule() {
        if (library_) {
            libExit_();
            dlclose(library_);
            library_ = nullptr;
        }
        if (host_) hostDb_.SetHandle(QString::fromLatin1(host_->driver), nullptr);
        quira_connection_close(host_);
        host_ = nullptr;
    }

    QuiraConnection* host_ = nullptr;
    TDatabase hostDb_;
    void* library_ = nullptr;
    DBSyncFn dbSync_ = nullptr;
    ExFn open_ = nullptr;
    LibExitFn libExit_ = nullptr;
};

// A test that stands where a host stands, on a demo suite database of its own on the engine
// the test's parameter names.
class ModuleHostFixture : public ::testing::TestWithParam<const char*>, public ModuleHost {
protected:
    void SetUp() override {
        char error[512] = "";
        QString reason;
        const QString database = SuiteEngines::NewDemoDatabase(GetParam(), folder_, reason);
        if (database.isEmpty()) GTEST_SKIP() << reason.toStdString();
        QuiraConnection* host = nullptr;
        ASSERT_EQ(quira_connection_open(database.toUtf8().constData(),
                                        SuiteEngines::OpenFlags(GetParam()), &host, error,
                                        sizeof error),
                  QUIRA_OK)
            << error;
        LoadModule(host);
    }

    void TearDown() override { UnloadModule(); }

    TempFolder folder_;
};
