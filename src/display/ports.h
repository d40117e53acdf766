// The geometry of a view: a display port maps the positions of one view axis to image indices,
// a view port holds one lazily made off-screen pixmap of the view with its size and origin.
#pragma once

#include <X11/Xlib.h>

#include "core/utility.h"

extern "C" {

typedef struct DisplayPort {
  int* map;     // image index shown at each view position; null while the port is empty
  int count;    // view positions
  int origin;   // image index of view position 0 (of the last one when flipped)
  int flip;     // non-zero when the axis is mirrored
  double zoom;  // view positions per image index
} DisplayPort;

typedef struct ViewPort {
  Display* display;
  Drawable drawable;  // the window for whose screen the pixmap is made
  Pixmap pixmap;      // 0 until first asked for
  int depth;
  int width, height;
  int originX, originY;  // where the builders place the view in a target drawable
  int valid;             // the pixmap holds the current rendering
} ViewPort;

[[gnu::visibility("default")]] void dpInit(DisplayPort* port);
[[gnu::visibility("default")]] DisplayPort* dpCreate(void);
[[gnu::visibility("default")]] DisplayPort* dpOpen(DisplayPort* port, int count, int origin, int flip,
                                                   double zoom);
[[gnu::visibility("default")]] void dpClose(DisplayPort* port);
[[gnu::visibility("default")]] void dpDelete(DisplayPort* port);
[[gnu::visibility("default")]] void dpRange(const DisplayPort* port, int limit, int* first, int* end);
[[gnu::visibility("default")]] double dpScreen(const DisplayPort* port, double v);
[[gnu::visibility("default")]] double dpImage(const DisplayPort* port, double s);

[[gnu::visibility("default")]] void vpInit(ViewPort* port, Display* display);
[[gnu::visibility("default")]] ViewPort* vpCreate(Display* display);
[[gnu::visibility("default")]] int vpOpen(ViewPort* port, Drawable drawable, int width, int height, int depth,
                                          int originX, int originY);
[[gnu::visibility("default")]] Pixmap vpPixmap(ViewPort* port);
[[gnu::visibility("default")]] void vpClose(ViewPort* port);
[[gnu::visibility("default")]] void vpDelete(ViewPort* port);
}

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
