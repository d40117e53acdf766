// Tk photo images as memory images of the store: the fallbacks through which a gimg image shows
// what only Tk's photo formats read.
#pragma once

#include <tcl.h>

#include "vorn/image.h"

extern "C" {

[[gnu::visibility("default")]] RAMImage* rimgOpenTkPhoto(Tcl_Interp* interp, const char* photoName,
                                                         const ImageHead* templateHead);
[[gnu::visibility("default")]] RAMImage* rimgOpenByTkPhoto(Tcl_Interp* interp, const char* option,
                                                           const char* value, const ImageHead* templateHead);
}
