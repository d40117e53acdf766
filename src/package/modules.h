// The module initialisations that start-up runs, in order.
#pragma once

#include <tcl.h>

namespace vorn {

// Calls every module's init in order and stops at the first that fails; TCL_OK or TCL_ERROR.
int initVornModules(Tcl_Interp* interp);

}  // namespace vorn
