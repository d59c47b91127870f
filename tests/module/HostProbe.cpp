// A host in a process of its own, for what only a whole process shows: which Qt application
// it makes and in which order it lets go of that application and of the module.
//   quira-host-probe MODE MODULE DATABASE
// MODE: console (a QCoreApplication only), app-gone-then-unload, app-gone-then-exit,
// unload-then-app-gone. Exits 0 when the host got through.
#include "quira_connection.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace {

using DBSyncFn = void (*)(void*, QuiraConnection*, void*);
using LibExitFn = void (*)();

struct Module {
    void* library = nullptr;
    DBSyncFn dbSync = nullptr;
    LibExitFn libExit = nullptr;
};

bool Load(const char* path, Module& m) {
    m.library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!m.library) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return false;
    }
    m.dbSync = reinterpret_cast<DBSyncFn>(dlsym(m.library, "DBSync"));
    m.libExit = reinterpret_cast<LibExitFn>(dlsym(m.library, "LibExit"));
    return m.dbSync && m.libExit;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const char* mode = argv[1];
    QuiraConnection* connection = nullptr;
    char error[256] = "";
    if (quira_connection_open(argv[3], QUIRA_OPEN_CREATE, &connection, error, sizeof error) !=
        QUIRA_OK) {
        std::fprintf(stderr, "open: %s\n", error);
        return 2;
    }
    Module m;
    const bool console = std::strcmp(mode, "console") == 0;
    {
        std::unique_ptr<QCoreApplication> app;
        if (console)
            app = std::make_unique<QCoreApplication>(argc, argv);
        else
            app = std::make_unique<QApplication>(argc, argv);
        if (!Load(argv[2], m)) return 2;
        m.dbSync(nullptr, connection, nullptr);
        m.libExit();
        if (std::strcmp(mode, "unload-then-app-gone") == 0) {
            dlclose(m.library);
            m.library = nullptr;
        }
    }
    if (m.library && std::strcmp(mode, "app-gone-then-exit") != 0) dlclose(m.library);
    quira_connection_close(connection);
    std::fprintf(stdout, "host done\n");
    return 0;
}
