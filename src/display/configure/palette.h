// Colour cells of visuals of 8 bits or fewer: grey ramps and colour cubes, their allocation with
// the nearest-cell fallback, and the quantisation, gamma and transfer-table tools of the lookup tables.
#pragma once

#include <X11/Xlib.h>

#include "display/master.h"

extern "C" {

[[gnu::visibility("default")]] void CreateGimgPalette(GimgMaster* master);
[[gnu::visibility("default")]] void FreeGimgPalette(GimgMaster* master);
[[gnu::visibility("default")]] unsigned long* CreatePal(Display* display, Colormap colormap,
                                                        signed char (*errorTable)[3], int greys, int red,
                                                        int green, int blue);
[[gnu::visibility("default")]] unsigned long* AllocPal(Display* display, Colormap colormap,
                                                       const unsigned char (*table)[3], int n);
[[gnu::visibility("default")]] int TkQueryColors(Display* display, Colormap colormap, XColor* cells, int n);
[[gnu::visibility("default")]] int createClrIndices(unsigned char (*table)[3], int greys, int red, int green,
                                                    int blue);
[[gnu::visibility("default")]] void colorQuantify(signed char* errorTable, unsigned char* levels, int n,
                                                  unsigned char* map, float scale);
[[gnu::visibility("default")]] void Quantification(unsigned char* table, int n, int step, int top);
[[gnu::visibility("default")]] void QuantificationErr(signed char* table, int n, int step);
[[gnu::visibility("default")]] double fgamma(double x, double gamma, int mode);
[[gnu::visibility("default")]] void CreateFunctionTable(unsigned char* table, int n, int outLow, int outHigh,
                                                        double lo, double hi, const unsigned char* indexMap,
                                                        double gamma, int mode);
}

namespace vorn {

// Frees the colour cells of pixels that were obtained with a reference (XFreeColors of a cell the
// caller does not hold is a fatal X error).
void freePixels(Display* display, Colormap colormap, const unsigned long* pixels, int n);

}  // namespace vorn
