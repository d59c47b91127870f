#pragma once

// Start-up and shut-down of the module inside its host's process.
namespace Module {

// Runs once when the library is loaded: creates the application object (and a Qt
// application when the host has none), the shared windows and the data module, and sets
// the module's short date format. No database work happens here.
void IniciaModulo();

// Destroys the shared objects in creation order, each reference cleared first; a second
// call finds nothing left.
void LibExit();

// Runs when the library is unloaded: what start-up made for the process goes.
void FinalizaModulo();

} // namespace Module
