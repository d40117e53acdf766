// The mask subcommand of a gimg image: frame and clip polygons from shape descriptions, data
// values and mask classes, clearing, and masking on and off; also the shape parsers.
#pragma once

#include <X11/Xutil.h>

#include "display/master.h"

extern "C" {

[[gnu::visibility("default")]] int gimgMask(GimgMaster* master, int argc, const char** argv);
[[gnu::visibility("default")]] int parseMaskID(Tcl_Interp* interp, const char* word);
[[gnu::visibility("default")]] int gimgParseMaskDef(unsigned char* table, int mode, const char* text);
[[gnu::visibility("default")]] void gimgMaskClear(GimgMaster* master, int kind, int drop);
[[gnu::visibility("default")]] Polyg* parsePolygFromObj(Tcl_Interp* interp, int n, const char** words);
[[gnu::visibility("default")]] Polyg* parsePolygFromRect(Tcl_Interp* interp, const char* text);
[[gnu::visibility("default")]] Polyg* parsePolygFromPl(Tcl_Interp* interp, int minimum, const char* text);
[[gnu::visibility("default")]] Polyg* parsePolygFromOv(Tcl_Interp* interp, const char* text);
[[gnu::visibility("default")]] Polyg* rectToPolyg(float x0, float y0, float x1, float y1);
[[gnu::visibility("default")]] Polyg* parseObj(Tcl_Interp* interp, int n, const char** words);
[[gnu::visibility("default")]] Polyg* parseSegFromObj(Tcl_Interp* interp, const Polyg* start, int n,
                                                      const char** words, int* err);
[[gnu::visibility("default")]] Region gimgPolygonRegion(GimgMaster* master, const Polyg* chain, int asGiven);
[[gnu::visibility("default")]] Region gimgPolygRg(GimgMaster* master, const Polyg* ring);
[[gnu::visibility("default")]] Region TkPolygonRegion_(XPoint* points, int count, int rule);
[[gnu::visibility("default")]] Region TkUnionRegion_(Region a, Region b, Region result);
[[gnu::visibility("default")]] int TkPointInRegion_(Region region, int x, int y);
}

namespace vorn {

// Mask kinds of the mask subcommand and of gimgMaskClear.
enum { kMaskFrame = 1, kMaskClip = 2, kMaskData = 3, kMaskAll = 4 };

}  // namespace vorn
