// The exit handler. Tcl's exit runs no command delete procedures, so images held by scripts
// and objects are written back here first.
#include <tcl.h>

#include "core/console.h"
#include "core/display_hooks.h"
#include "core/globals.h"
#include "package/init.h"
#include "package/modules.h"
#include "package/palette.h"
#include "vorn/core.h"

namespace vorn {

void vornExitProc(ClientData) {
  try {
    runExitSteps(ExitPhase::flush);
    Tcl_SetPanicProc(nullptr);
    setStdIO(nullptr);
    runExitSteps(ExitPhase::consoles);
    if (const auto deleteAll = displayHooks().deleteAll; deleteAll != nullptr) deleteAll();
    freePaletteCells(false);
    delGimgPixmap();
    runExitSteps(ExitPhase::release);
  } catch (...) {
    // Nothing may cross Tcl's exit; what is left is given back by the process's end.
  }
  globals().packageSetUp = 0;
}

}  // namespace vorn
