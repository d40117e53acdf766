// Colour cells of visuals of 8 bits or fewer: grey ramps and colour cubes, their allocation with
// the nearest-cell fallback, and the quantisation, gamma and transfer-table tools of the lookup tables.
#pragma once

#include <X11/Xlib.h>

#include "display/master.h"

namespace vorn {

// Frees the colour cells of pixels that were obtained with a reference (XFreeColors of a cell the
// caller does not hold is a fatal X error).
void freePixels(Display* display, Colormap colormap, const unsigned long* pixels, int n);

}  // namespace vorn
