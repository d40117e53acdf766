/* The entries of the package: the ordinary load (Vorn_Init), the console variant (Console_Init),
   the module inits of the rimage, calc, dicom and tiff commands, and the byte table of the calc
   scramble utility. Each init takes the interpreter and answers TCL_OK on success. */
#ifndef VORN_PACKAGE_H
#define VORN_PACKAGE_H

#include <tcl.h>

#include "vorn/export.h"

#ifdef __cplusplus
extern "C" {
#endif

VORN_EXPORT int Vorn_Init(Tcl_Interp* interp);
VORN_EXPORT int Console_Init(Tcl_Interp* interp);
VORN_EXPORT int Rimg_Init(Tcl_Interp* interp);
VORN_EXPORT int Calc_Init(Tcl_Interp* interp);
VORN_EXPORT int Dicom_Init(Tcl_Interp* interp);
VORN_EXPORT int Tiff_Init(Tcl_Interp* interp);
/* The 256-byte substitution table of calc scramble. */
VORN_EXPORT unsigned char* scrambleByte(void);

#ifdef __cplusplus
}
#endif

#endif
