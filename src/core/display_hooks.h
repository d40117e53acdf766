// The entries of the image display that lower floors and the package call: the display module
// fills this record when it is linked in; every entry may be null until then.
#pragma once

#include <X11/Xlib.h>
#include <tcl.h>

namespace vorn {

struct DisplayHooks {
  int (*init)(Tcl_Interp* interp);   // registers the image type, once per process; TCL_OK or a code
  int (*names)(Tcl_Interp* interp);  // appends each display image's name and a blank to the result
  void (*deleteAll)();               // deletes every display image at exit
  // Colours of a layout into table (grey ramp or red, green and blue levels); the entries written.
  int (*colorIndices)(unsigned char (*table)[3], int greys, int red, int green, int blue);
  // Allocates n colours of table read-only; a Tcl-allocated array of pixels, or null.
  unsigned long* (*allocPalette)(Display* display, Colormap colormap, unsigned char (*table)[3], int n);
  // Reads cells 0..n-1 of the colormap, keeping the filled ones at the front; their number.
  int (*queryColors)(Display* display, Colormap colormap, XColor* cells, int n);
};

DisplayHooks& displayHooks();

}  // namespace vorn
