// Start-up of the package: the process-level set-up and the set-up of one application
// interpreter, shared by the entries.
#pragma once

#include <tcl.h>

namespace vorn {

// Sets the start-up globals and provides the package; once per process captures the display
// and registers the display image type. TCL_OK or the failing step's code.
int vornInit(Tcl_Interp* interp);

// Creates every module's commands and the global gimg command and loads the script libraries.
int appInit(Tcl_Interp* interp);

// Connects the package console to Tk's own console window when the host has one.
void patchTkCon(Tcl_Interp* interp);

// The exit handler: writes back every image, then tears the process-wide state down.
void vornExitProc(ClientData data);

}  // namespace vorn
