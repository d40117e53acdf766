// The grass command's parts: the driver subcommands, and the module's exit procedure.
#pragma once

#include <tcl.h>
#include "vorn/grass.h"

namespace vorn::grass {

int driverCmd(Tcl_Interp* interp, int argc, const char** argv);

}  // namespace vorn::grass
