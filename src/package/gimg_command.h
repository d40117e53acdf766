// The global gimg command that start-up creates in every application interpreter.
#pragma once

#include <tcl.h>

namespace vorn {

int vornGimgCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv);
// Frees the palette cells, without printing.
void gimgCmdDeleteProc(ClientData data);

}  // namespace vorn
