#pragma once

// Start-up and shut-down of the module inside its host's process.
namespace Module {

// Starts the module once, at the first call of an export: by then the loader has run every
// static initialiser of the library, which a start-up run from the library's own constructor
// could precede. Creates the application object (and a Qt application when the host has
// none), the shared windows and the data module, and sets the module's short date format; no
// database work happens here. False when the module cannot run in this host (a console-only
// Qt application): the reason has been written to the host's log and every export does
// nothing.
bool IniciaModulo();

// Whether start-up has run (it runs at most once per load).
bool Started();

// Destroys the shared objects in creation order, each reference cleared first; a second
// call finds nothing left.
void LibExit();

// Runs when the library is unloaded: what start-up made for the process goes. Safe when
// the host's Qt application is already gone.
void FinalizaModulo();

} // namespace Module
