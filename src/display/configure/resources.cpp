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

// The master's main window, made to exist; 0, with failure added to the error information, when
// it has none yet.
Window windowForGCs(GimgMaster* m, const char* failure) {
  Tk_MakeWindowExist(m->mainWindow);
  const Window window = Tk_WindowId(m->mainWindow);
  if (window == 0) Tcl_AddErrorInfo(m->interp, failure);
  return window;
}

// The master's colours on a GC that makes no exposure events.
XGCValues viewColours(const GimgMaster* m) {
  XGCValues values{};
  values.foreground = m->foregroundColor->pixel;
  values.background = m->backgroundColor->pixel;
  values.graphics_exposures = False;
  return values;
}

constexpr unsigned long kGCColours = GCForeground | GCBackground | GCGraphicsExposures;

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
  const Window window = windowForGCs(m, "Fail to get GC.\n");
  if (window == 0) return 1;
  XGCValues values = viewColours(m);
  if (m->windowGC != nullptr) XFreeGC(m->display, m->windowGC);
  m->windowGC = XCreateGC(m->display, window, kGCColours, &values);
  if (m->stipple != 0) XSetStipple(m->display, m->windowGC, m->stipple);
  // Drawing into 1-bit pixmaps needs foreground 1 and background 0.
  Pixmap scratch = Tk_GetPixmap(m->display, window, 8, 8, 1);
  values.foreground = 1;
  values.background = 0;
  if (m->bitmapGC != nullptr) XFreeGC(m->display, m->bitmapGC);
  m->bitmapGC = XCreateGC(m->display, scratch, kGCColours, &values);
  Tk_FreePixmap(m->display, scratch);
  if (m->windowGC == nullptr || m->bitmapGC == nullptr) {
    Tcl_AddErrorInfo(m->interp, "Fail to get GC.\n");
    return 1;
  }
  return 0;
}

int gimgInitDrawGC(GimgMaster* m) {
  const Window window = windowForGCs(m, "Fail to get drawGC.\n");
  if (window == 0) return 1;
  XGCValues values = viewColours(m);
  if (m->drawGC != nullptr) XFreeGC(m->display, m->drawGC);
  m->drawGC = XCreateGC(m->display, window, kGCColours, &values);
  return m->drawGC == nullptr ? 1 : 0;
}

}  // extern "C"
