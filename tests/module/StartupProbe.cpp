// Linked after the module's own files into a copy of the module: its static initialiser
// runs after theirs and records whether start-up had already run by then.
#include "data/TDataModule_Library.h"

namespace {
const bool g_startedBeforeThisInitialiser = DataModule_Library != nullptr;
} // namespace

extern "C" __attribute__((visibility("default"))) int quira_probe_started_early() {
    return g_startedBeforeThisInitialiser ? 1 : 0;
}
