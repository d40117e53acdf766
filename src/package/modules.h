// The module initialisations that start-up runs, in order, and the steps of the exit handler
// that belong to other modules.
#pragma once

#include <tcl.h>

namespace vorn {

// Calls every module's init in order and stops at the first that fails; TCL_OK or its code.
int initVornModules(Tcl_Interp* interp);

// When an exit step runs: before the console is released, once the consoles are gone (before
// the display images are deleted), or after the display resources are freed.
enum class ExitPhase { flush, consoles, release };

// Runs the exit steps of one phase in table order.
void runExitSteps(ExitPhase phase);

}  // namespace vorn
