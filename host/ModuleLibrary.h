#pragma once

#include "quira_connection.h"

#include <QString>

// The module as a host sees it: a library loaded at run time and its exported functions.
class ModuleLibrary {
public:
    using DBSyncFn = void (*)(void*, QuiraConnection*, void*);
    using ExFHistoricoFn = void (*)(void*, unsigned char);
    using LibExitFn = void (*)();

    ModuleLibrary() = default;
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;
    ~ModuleLibrary();

    // Loads the library (start-up runs); false with a message when it cannot.
    bool Load(const QString& path, QString& error);
    bool Loaded() const { return handle_ != nullptr; }
    // Calls LibExit once, then unloads.
    void Unload();

    DBSyncFn DBSync = nullptr;
    ExFHistoricoFn Ex_F_Historico = nullptr; // null while the module has no register screen
    LibExitFn LibExit = nullptr;

private:
    void* handle_ = nullptr;
};
