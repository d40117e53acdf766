// Process-wide state of the package core. One record, reached through globals(), so that its
// owner and lifetime are plain to see.
#pragma once

#include <X11/Xlib.h>
#include <tcl.h>

namespace vorn {

struct Globals {
  Tcl_Interp* tclInterp = nullptr;  // the console-output interpreter, or none
  int consoleApp = 0;               // 1 when a console application owns the console
  int unblockConsolePrint = 0;      // process pending events after every console write
  float meter = 0.05f;              // meter step, 0 to 0.5; 0 switches the meter off
  float meterPct = 0;               // the last fraction shown
  int vornStatus = 0;               // 0 or 1 run, 2 pause, 3 abort
  int packageSetUp = 0;             // 1 once a load completed and the exit handler is registered
};

Globals& globals();

// The display, screen, colormap and depth of Tk's main window, and the shared scratch pixmap.
struct XResources {
  Display* disp = nullptr;
  int scrnNumber = 0;
  Screen* scrnPtr = nullptr;
  Colormap cmap = 0;
  int depth = 0;
  int rgb24 = 0;  // 1 when the captured depth exceeds 24, or as a script set it
  Pixmap pixmap = 0;
};

XResources& xResources();

}  // namespace vorn
