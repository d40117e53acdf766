// Process-wide state of the package core. One record, reached through globals(), so that its
// owner and lifetime are plain to see.
#pragma once

#include <tcl.h>

namespace vorn {

struct Globals {
  Tcl_Interp* tclInterp = nullptr;  // the console-output interpreter, or none
  int consoleApp = 0;               // 1 when a console application owns the console
  int unblockConsolePrint = 0;      // process pending events after every console write
};

Globals& globals();

}  // namespace vorn
