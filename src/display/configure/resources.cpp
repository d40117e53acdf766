// Making the X resources of a master and the one owner that gives them all back.
#include "display/configure/resources.h"

#include <initializer_list>

#include "display/configure/palette.h"
#include "display/render/strips.h"

namespace vorn {
namespace {

constexpr int kScratchSide = 128;

void freeGCs(GimgMaster* m) {
  for (GC* gc : {&m->windowGC, &m->bitmapGC, &m->drawGC}) {
    if (*gc != nullptr) XFreeGC(m->display, *gc);
    *gc = nullptr;
  }
}

}  // namespace

XImage* makeScratchImage(GimgMaster* master) {
  const int format = master->depth < 2 ? XYBitmap : ZPixmap;
  XImage* image = XCreateImage(master->display, master->visual, static_cast<unsigned>(master->depth), format,
                               0, nullptr, kScratchSide, kScratchSide, 32, 0);
  if (image != nullptr) {
    // Rows are packed in the host's order; X converts when the server's differs.
    const int one = 1;
    image->byte_order = *reinterpret_cast<const char*>(&one) ? LSBFirst : MSBFirst;
  }
  return image;
}

void releaseViewResources(GimgMaster* m) {
  FreeGimgPalette(m);
  freeGCs(m);
  for (Region* region : {&m->viewRegion, &m->clipRegion}) {
    if (*region != nullptr) XDestroyRegion(*region);
    *region = nullptr;
  }
  if (m->stipple != 0) Tk_FreeBitmap(m->display, m->stipple);
  m->stipple = 0;
  if (m->foregroundColor != nullptr) Tk_FreeColor(m->foregroundColor);
  if (m->backgroundColor != nullptr) Tk_FreeColor(m->backgroundColor);
  m->foregroundColor = m->backgroundColor = nullptr;
  polygDelete(m->clipPolygons);
  polygDelete(m->framePolygons);
  m->clipPolygons = m->framePolygons = nullptr;
  dpClose(&m->columnPort);
  dpClose(&m->rowPort);
  for (ViewPort* port : {&m->viewPort, &m->maskPort, &m->framePort}) vpClose(port);
  for (BitMask* mask : {&m->frameMask, &m->clipMask, &m->classMask, &m->dataMask}) maskClose(mask);
  gimgReleaseStrips(m);
  if (m->scratch != nullptr) {
    m->scratch->data = nullptr;  // XDestroyImage frees the data pointer
    XDestroyImage(m->scratch);
    m->scratch = nullptr;
  }
}

}  // namespace vorn

using namespace vorn;

extern "C" {

int gimgGetGC(GimgMaster* m) {
  Tk_MakeWindowExist(m->mainWindow);
  Window window = Tk_WindowId(m->mainWindow);
  if (window == 0) {
    Tcl_AddErrorInfo(m->interp, "Fail to get GC.\n");
    return 1;
  }
  XGCValues values{};
  values.foreground = m->foregroundColor->pixel;
  values.background = m->backgroundColor->pixel;
  values.graphics_exposures = False;
  const unsigned long mask = GCForeground | GCBackground | GCGraphicsExposures;
  if (m->windowGC != nullptr) XFreeGC(m->display, m->windowGC);
  m->windowGC = XCreateGC(m->display, window, mask, &values);
  if (m->stipple != 0) XSetStipple(m->display, m->windowGC, m->stipple);
  // Drawing into 1-bit pixmaps needs foreground 1 and background 0.
  Pixmap scratch = Tk_GetPixmap(m->display, window, 8, 8, 1);
  values.foreground = 1;
  values.background = 0;
  if (m->bitmapGC != nullptr) XFreeGC(m->display, m->bitmapGC);
  m->bitmapGC = XCreateGC(m->display, scratch, mask, &values);
  Tk_FreePixmap(m->display, scratch);
  if (m->windowGC == nullptr || m->bitmapGC == nullptr) {
    Tcl_AddErrorInfo(m->interp, "Fail to get GC.\n");
    return 1;
  }
  return 0;
}

int gimgInitDrawGC(GimgMaster* m) {
  Tk_MakeWindowExist(m->mainWindow);
  Window window = Tk_WindowId(m->mainWindow);
  if (window == 0) {
    Tcl_AddErrorInfo(m->interp, "Fail to get drawGC.\n");
    return 1;
  }
  XGCValues values{};
  values.foreground = m->foregroundColor->pixel;
  values.background = m->backgroundColor->pixel;
  values.graphics_exposures = False;
  if (m->drawGC != nullptr) XFreeGC(m->display, m->drawGC);
  m->drawGC = XCreateGC(m->display, window, GCForeground | GCBackground | GCGraphicsExposures, &values);
  return m->drawGC == nullptr ? 1 : 0;
}

}  // extern "C"
