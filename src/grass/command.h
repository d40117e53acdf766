// The grass command's parts: the driver subcommands, and the module's exit procedure.
#pragma once

#include <tcl.h>

namespace vorn::grass {

int driverCmd(Tcl_Interp* interp, int argc, const char** argv);

}  // namespace vorn::grass

extern "C" {
// Closes the driver, frees the fonts and forgets the GRASS interpreter; harmless twice.
[[gnu::visibility("default")]] void GrassExitProc(ClientData data);
int Grass_Init(Tcl_Interp* interp);
}
