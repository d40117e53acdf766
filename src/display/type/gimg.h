// The gimg Tk image type: its registration, the lookup of a master by the type of its image,
// the deletion of every master at exit and the command's delete procedure.
#pragma once

#include "display/master.h"

extern "C" {

[[gnu::visibility("default")]] int Gimg_Init(Tcl_Interp* interp);
[[gnu::visibility("default")]] GimgMaster* gimgGetByName0(Tcl_Interp* interp, const char* name);
[[gnu::visibility("default")]] void gimgDeleteAll(void);
[[gnu::visibility("default")]] void gimgCmdDeletedProc(ClientData master);
}
