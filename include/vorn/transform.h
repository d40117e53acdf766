/* Tcl command procedures that run a transform application under a fixed name, for extensions
   that register their own commands: argv[0] and argv[1] are the command and subcommand words, the
   words after them go to the application. TCL_ERROR with "Exec error from ARGV0 ARGV1" when the
   application failed (its messages are on the console), else TCL_OK. */
#ifndef VORN_TRANSFORM_H
#define VORN_TRANSFORM_H

#include <tcl.h>

#ifdef __cplusplus
extern "C" {
#endif

/* rimage trans, shown as "rimage copy". */
int rimgCopy(ClientData data, Tcl_Interp* interp, int argc, const char** argv);
/* rimage georef. */
int rimgGeoref(ClientData data, Tcl_Interp* interp, int argc, const char** argv);

#ifdef __cplusplus
}
#endif

#endif
