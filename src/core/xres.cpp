// Accessors of the shared X resources; start-up captures them, exit frees the pixmap.
#include <tk.h>

#include "core/globals.h"
#include "vorn/core.h"

using vorn::xResources;

extern "C" {

VORN_EXPORT Display* gimgDisp(void) {
  return xResources().disp;
}
VORN_EXPORT int gimgDepth(void) {
  return xResources().depth;
}
VORN_EXPORT Colormap gimgColormap(void) {
  return xResources().cmap;
}
VORN_EXPORT Pixmap gimgPixmap(void) {
  return xResources().pixmap;
}

VORN_EXPORT Pixmap setGimgPixmap(Pixmap pixmap) {
  const Pixmap previous = xResources().pixmap;
  xResources().pixmap = pixmap;
  return previous;
}

VORN_EXPORT void delGimgPixmap(void) {
  auto& x = xResources();
  if (x.pixmap != 0 && x.disp != nullptr) Tk_FreePixmap(x.disp, x.pixmap);
  x.pixmap = 0;
}

}  // extern "C"
