// Pixels across the X boundary: drawable areas read into memory images, the process's one
// clipboard pixmap, window positions, Tk photos made from and filled with images, and the
// drawing of whole views that the capture subcommands use.
#pragma once

#include "display/master.h"

namespace vorn {

// Catches the X errors of one scope (a refused pixmap, a bad drawable) instead of ending the
// process; failed() syncs first, so every request made so far has been answered.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  bool failed();

 private:
  Display* display_;
  Tk_ErrorHandler handler_;
  int errors_ = 0;
};

// The side lengths X accepts for a capture.
inline bool validSide(long long side) {
  return side >= 1 && side <= kMaxViewSide;
}

// The common ending of a capture into a tag: a new image becomes a script hold, an existing
// one gives the capture's hold back and tells its clients (flags as updateClient). Sets the
// tag as result.
void finishCapture(Tcl_Interp* interp, RAMImage* image, bool existed, int flags);

}  // namespace vorn
