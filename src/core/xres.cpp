// Accessors of the shared X resources; start-up captures them, exit frees the pixmap.
#include <tk.h>

#include "core/globals.h"
#include "vorn/core.h"

using vorn::xResources;

extern "C" {

[[gnu::visibility("default")]] Display* gimgDisp(void) {
  return xResources().disp;
}
[[gnu::visibility("default")]] int gimgDepth(void) {
  return xResources().depth;
}
[[gnu::visibility("default")]] Colormap gimgColormap(void) {
  return xResources().cmap;
}
[[gnu::visibility("default")]] Pixmap gimgPixmap(void) {
  return xResources().pixmap;
}

[[gnu::visibility("default")]] Pixmap setGimgPixmap(Pixmap pixmap) {
  const Pixmap previous = xResources().pixmap;
  xResources().pixmap = pixmap;
  return previous;
}

[[gnu::visibility("default")]] void delGimgPixmap(void) {
  auto& x = xResources();
  if (x.pixmap != 0 && x.disp != nullptr) Tk_FreePixmap(x.disp, x.pixmap);
  x.pixmap = 0;
}

}  // extern "C"
