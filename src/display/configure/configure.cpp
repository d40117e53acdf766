// Applying option words to a master, taking the shown image's description, and the store's
// notifications of its three clients.
#include "display/configure/configure.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/command.h"
#include "core/console.h"
#include "core/preserve.h"
#include "display/configure/lookup.h"
#include "display/configure/open.h"
#include "display/configure/options.h"
#include "display/configure/palette.h"
#include "display/configure/photo.h"
#include "display/configure/resources.h"
#include "display/configure/view.h"
#include "display/masks/maskcmd.h"
#include "display/masks/masks.h"
#include "display/render/render.h"

namespace vorn {
namespace {

// Follows a changed colour word. Returns true also when nothing changed; false means that the new
// colour could not be had, with the old word put back and the old colour still held.
bool colorChanged(GimgMaster* m, Tk_Uid old, Tk_Uid now, XColor** color, const char* message,
                  bool foreground) {
  // Tk_Uids are interned, so equal words have equal pointers and need no string comparison.
  if (old == now) return true;
  XColor* fresh = Tk_GetColor(m->interp, m->mainWindow, now);
  if (fresh == nullptr) {
    (foreground ? m->foregroundUid : m->backgroundUid) = old;
    Tcl_AddErrorInfo(m->interp, message);
    return false;
  }
  // The old colour is given back only after the new one has been obtained, so a failure above
  // never leaves the master without its colour.
  if (*color != nullptr) Tk_FreeColor(*color);
  *color = fresh;
  // Without a GC yet there is nothing to update here; the colour is kept in the master.
  if (m->windowGC != nullptr) {
    if (foreground) {
      XSetForeground(m->display, m->windowGC, fresh->pixel);
    } else {
      XSetBackground(m->display, m->windowGC, fresh->pixel);
    }
  }
  return true;
}

// Follows a changed stipple word with the same contract as colorChanged: true when unchanged or
// applied, false with the old word restored.
bool applyStipple(GimgMaster* m, Tk_Uid old) {
  if (old == m->stippleUid) return true;
  if (std::strcmp(m->stippleUid, "None") == 0) {
    if (m->stipple != 0) Tk_FreeBitmap(m->display, m->stipple);
    m->stipple = 0;
    gimgGetGC(m);  // a fresh GC without stipple
    return true;
  }
  Pixmap bitmap = Tk_GetBitmap(m->interp, m->mainWindow, m->stippleUid);
  if (bitmap == 0) {
    m->stippleUid = old;
    Tcl_AddErrorInfo(m->interp, "\nFail to get stipple pixmap.");
    return false;
  }
  // The GC is switched to the new bitmap before the old one is freed, so it is not left pointing
  // at a released pixmap.
  if (m->windowGC != nullptr) XSetStipple(m->display, m->windowGC, bitmap);
  if (m->stipple != 0) Tk_FreeBitmap(m->display, m->stipple);
  m->stipple = bitmap;
  return true;
}

// Replaces the -file option (Tcl allocator, as Tk frees it).
void setFileOption(GimgMaster* m, const char* value) {
  ckfree(m->file);
  m->file = nullptr;
  if (value != nullptr) {
    m->file = static_cast<char*>(ckalloc(std::strlen(value) + 1));
    std::strcpy(m->file, value);
  }
}

// A mask without data has no size to compare and counts as unchanged.
bool hasSizeChanged(const BitMask& mask, const RAMImage* image) {
  return mask.data != nullptr &&
         (mask.width != image->imageHead.columns || mask.height != image->imageHead.rows);
}

// A store notification for a view: it runs the step under a hold of the master and cannot fail
// the store (the view keeps its last rendering, a mask stays as it was).
void notifyView(void* data, int (*step)(GimgMaster*), bool whileMaskRebuilds) {
  auto* m = static_cast<GimgMaster*>(data);
  // The master's flags are read before the hold is taken, so the record must still exist when the
  // notification arrives. Steps for the image itself run during a mask rebuild, the step for a
  // mask does not.
  if (m->deleted || (m->maskRebuilding && !whileMaskRebuilds)) return;
  const Preserved hold(m);
  try {
    step(m);
  } catch (...) {  // a notification cannot fail the store
  }
}

}  // namespace

// An entry is grey when its three components are equal. An empty palette has no colour, and
// entries past 256 are not looked at.
bool paletteHasColour(const ImageHead& head) {
  for (int i = 0; i < head.paletteSize && i < 256; ++i) {
    const auto* p = head.palette[i];
    if (p[0] != p[1] || p[1] != p[2]) return true;
  }
  return false;
}

void gimgClientConfigure(void* data) {
  notifyView(data, gimgConfigByRimg, true);
}

void gimgClientUpdate(void* data) {
  notifyView(data, gimgUpdateDisplay, true);
}

// Two views masking each other would notify each other without end.
void gimgMaskClientConfigure(void* data) {
  notifyView(data, gimgConfigBmpMask, false);
}

}  // namespace vorn

using namespace vorn;

extern "C" {

// Applies option words in stages: Tk stores them in the master, then colours and stipple are
// fetched, -data is turned into an image, and showFileOption decides which image is shown. Both
// successful ends pass through gimgConfig once.
int gimgConfigureMaster(GimgMaster* m, int argc, const char** argv, int flags) {
  const Tk_Uid oldForeground = m->foregroundUid, oldBackground = m->backgroundUid, oldStipple = m->stippleUid;
  // The path is copied because Tk frees the old string when it stores a new -file word.
  const std::string oldFile = m->file != nullptr ? m->file : "";
  const bool hadFile = m->file != nullptr;
  if (Tk_ConfigureWidget(m->interp, m->mainWindow, gimgConfigSpecs, argc, argv, reinterpret_cast<char*>(m),
                         flags) != TCL_OK) {
    return TCL_ERROR;
  }
  // A -palette word (any accepted abbreviation) is the user's layout, also when it names 28 greys.
  for (int i = 0; i + 1 < argc; i += 2) {
    const size_t n = std::strlen(argv[i]);
    // A lone "-" is too short to name an option, while "-p" already counts.
    if (n > 1 && std::strncmp(argv[i], "-palette", n) == 0) m->greysByDefault = false;
  }
  if (!colorChanged(m, oldForeground, m->foregroundUid, &m->foregroundColor, "\nFail to get fg color.",
                    true) ||
      !colorChanged(m, oldBackground, m->backgroundUid, &m->backgroundColor, "\nFail to get bg color.",
                    false) ||
      !applyStipple(m, oldStipple)) {
    return TCL_ERROR;
  }
  RAMImage* fromData = nullptr;
  if (m->data != nullptr) {
    fromData = rimgOpenByTkPhoto(m->interp, "-data", m->data, &m->head);
    if (fromData == nullptr) {
      Tcl_AddErrorInfo(m->interp, "\nFail to open ramimg from string data.");
      return TCL_ERROR;
    }
    // The string is dropped once it has become an image, so the next configure does not open it
    // again; -file takes the image's path in its place.
    ckfree(m->data);
    m->data = nullptr;
    setFileOption(m, fromData->imageHead.path);
  }
  switch (showFileOption(m, fromData, hadFile ? oldFile.c_str() : nullptr)) {
    case ShownImage::failed:
      return TCL_ERROR;
    case ShownImage::newDescription:
      return gimgConfigByRimg(m);
    case ShownImage::sameDescription:
      break;
  }
  return gimgConfig(m);
}

// Takes over the shown image's description and then recomputes the view. It serves both a
// configure that found a new description and the store's notification through gimgClientConfigure.
int gimgConfigByRimg(GimgMaster* m) {
  RAMImage* image = m->image;
  if (image != nullptr && image->imageHead.imageType > 0) {
    // The swap setting belongs to the view, so it is carried across the copy of the whole head.
    const int swap = m->head.swap;
    m->head = image->imageHead;
    m->head.swap = swap;
    if (m->trackedBackground != image->imageHead.background) {
      // The old background's entry in the data table is set back to 1 before the new value is
      // tracked. Values outside 0 to 255 have no entry.
      if (m->trackedBackground >= 0 && m->trackedBackground < 256) m->dataTable[m->trackedBackground] = 1;
      m->trackedBackground = image->imageHead.background;
    }
    gimgMaskClear(m, kMaskData, 1);
    // The clip mask has one size, that of the image it was drawn for, so another size means
    // opening it anew and drawing the polygons again.
    if (m->clipPolygons != nullptr && hasSizeChanged(m->clipMask, image)) {
      maskOpen(&m->clipMask, image->imageHead.columns, image->imageHead.rows, 0);
      polygMask(m->clipPolygons, &m->clipMask, m->clipXor);
    }
    // Only a view without a chosen layout, or with greys taken by default, gets one here. One band
    // without a palette gets the grey ramp, a coloured palette gets the cube, and other images
    // keep what the view has.
    if (m->palette[0] < 0 || m->greysByDefault) {
      const bool colour = paletteHasColour(m->head);
      if (m->head.paletteSize == 0 && m->head.bands == 1) {
        m->comb[0] = 1;
        m->comb[1] = 1;
        m->paletteFlags = kPaletteGreyRamp;
        m->palette[0] = kDefaultGreys;
        m->palette[1] = m->palette[2] = m->palette[3] = 0;
      } else if (colour) {
        m->comb[0] = 3;
        m->comb[1] = 1;
        m->comb[2] = 2;
        m->comb[3] = 3;
        m->paletteFlags = kPaletteColourCube;
        m->greysByDefault = false;
        // No greys and 8/8/4 levels, which makes 8 * 8 * 4 = 256 cells.
        m->palette[0] = 0;
        m->palette[1] = 8;
        m->palette[2] = 8;
        m->palette[3] = 4;
      }
    }
  }
  if (m->head.paletteSize > 0) FreeGimgPalette(m);
  return gimgConfig(m);
}

// Replaces the view's region with one rectangle at 0,0 of the view port's size.
int gimgGetRegion(GimgMaster* m) {
  if (m->viewRegion != nullptr) XDestroyRegion(m->viewRegion);
  m->viewRegion = XCreateRegion();
  constexpr int kSideLimit = std::numeric_limits<unsigned short>::max();  // an XRectangle's sides
  // Unclamped, a width of 65536 would wrap to 0 and a width of -1 would become 65535.
  XRectangle rect{0, 0, static_cast<unsigned short>(std::clamp(m->viewPort.width, 0, kSideLimit)),
                  static_cast<unsigned short>(std::clamp(m->viewPort.height, 0, kSideLimit))};
  XUnionRectWithRegion(&rect, m->viewRegion, m->viewRegion);
  return 1;
}

}  // extern "C"
