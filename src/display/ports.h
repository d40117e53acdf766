// The geometry of a view: a display port maps the positions of one view axis to image indices,
// a view port holds one lazily made off-screen pixmap of the view with its size and origin.
#pragma once

#include <X11/Xlib.h>

#include "core/utility.h"
#include "vorn/display.h"

namespace vorn {

// The largest side X accepts for a pixmap or a window.
constexpr int kMaxViewSide = 32767;

// A double converted to int toward zero, held to the int range; NaN gives 0.
int saturateInt(double value);

}  // namespace vorn

namespace vorn {

// Copies a path into a field of VORN_PATH_MAX characters, cut to fit and always terminated.
inline void copyPath(char* field, const char* path) {
  size_t n = 0;
  while (n + 1 < 256 && path[n] != 0) ++n;
  for (size_t i = 0; i < n; ++i) field[i] = path[i];
  field[n] = 0;
}

}  // namespace vorn
