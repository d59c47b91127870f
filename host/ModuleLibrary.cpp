/*
 * Loads the module with dlopen, resolves its entry points by name, and undoes it all in Unload,
 * which the destructor and an incomplete Load also use.
 */
#include "ModuleLibrary.h"

#include <dlfcn.h>

ModuleLibrary::~ModuleLibrary() {
    Unload();
}

bool ModuleLibrary::Load(const QString& path, QString& error) {
    // RTLD_NOW makes an unresolved function fail here, with a message, instead of at some later
    // call.
    handle_ = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        error = QString::fromLocal8Bit(dlerror());
        return false;
    }
    DBSync = reinterpret_cast<DBSyncFn>(dlsym(handle_, "DBSync"));
    Ex_F_Historico = reinterpret_cast<ExFHistoricoFn>(dlsym(handle_, "Ex_F_Historico"));
    LibExit = reinterpret_cast<LibExitFn>(dlsym(handle_, "LibExit"));
    if (!DBSync || !LibExit) {
        error = QStringLiteral("%1 não exporta DBSync e LibExit").arg(path);
        Unload();
        return false;
    }
    return true;
}

void ModuleLibrary::Unload() {
    if (!handle_) return;
    // LibExit must run before dlclose, while its code is still mapped.
    if (LibExit) LibExit();
    dlclose(handle_);
    handle_ = nullptr;
    DBSync = nullptr;
    Ex_F_Historico = nullptr;
    LibExit = nullptr;
}
