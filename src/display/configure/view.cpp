// A view's redraw and the display procedure that copies it into a widget.
#include "display/configure/view.h"

#include <algorithm>

#include "core/console.h"
#include "core/preserve.h"
#include "display/configure/lookup.h"
#include "display/masks/masks.h"
#include "display/registry.h"
#include "display/render/render.h"

namespace vorn {
namespace {

// A view pixmap can only be copied into a drawable of its own depth and screen.
bool sameScreen(const GimgMaster* m, const GimgInstance* instance, Display* display) {
  if (display != m->display) return false;
  if (instance->window == nullptr) return true;  // a capture draws into a pixmap of the master's depth
  return Tk_Depth(instance->window) == m->depth &&
         Tk_ScreenNumber(instance->window) == Tk_ScreenNumber(m->mainWindow);
}

// Chooses the most exact clip there is: the mask pixmap, then the clip region, then the view
// region. The choice stays in the shared windowGC until displayView clears it.
void setClip(GimgMaster* m) {
  if (!maskingOn(m)) {
    XSetClipMask(m->display, m->windowGC, 0);
  } else if (m->maskPort.valid && m->maskPort.pixmap != 0) {
    XSetClipMask(m->display, m->windowGC, m->maskPort.pixmap);
  } else if (m->clipRegion != nullptr) {
    XSetRegion(m->display, m->windowGC, m->clipRegion);
  } else if (m->viewRegion != nullptr) {
    XSetRegion(m->display, m->windowGC, m->viewRegion);
  }
}

bool paintsMaskedBackground(const GimgMaster* m) {
  return maskingOn(m) && m->maskOpaque && m->maskPort.valid && m->maskPort.pixmap != 0;
}

// Draws one piece of the view in up to two passes: the background colour under the masked pixels,
// then the view through the clip.
void copyPlain(GimgMaster* m, Drawable drawable, Pixmap view, int imageX, int imageY, int width, int height,
               int dx, int dy) {
  // The clip's pixel 0,0 must fall where the view's pixel 0,0 would. Drawing view pixel 40,10 at
  // 100,50 puts the origin at 60,40.
  XSetClipOrigin(m->display, m->windowGC, dx - imageX, dy - imageY);
  if (paintsMaskedBackground(m)) {
    XSetForeground(m->display, m->windowGC, m->backgroundColor->pixel);
    if (!m->framePort.valid || m->framePort.pixmap == 0) {
      XSetClipMask(m->display, m->windowGC, 0);
      XFillRectangle(m->display, drawable, m->windowGC, dx, dy, static_cast<unsigned>(width),
                     static_cast<unsigned>(height));
    } else {
      // The frame serves as both clip and source plane, so the background colour lands just on its
      // set bits.
      XSetClipMask(m->display, m->windowGC, m->framePort.pixmap);
      XCopyPlane(m->display, m->framePort.pixmap, drawable, m->windowGC, imageX, imageY,
                 static_cast<unsigned>(width), static_cast<unsigned>(height), dx, dy, 1);
    }
    // The background pass replaced the clip and the foreground; both must be back before the view
    // is copied and the GC is used again.
    XSetClipMask(m->display, m->windowGC, m->maskPort.pixmap);
    XSetForeground(m->display, m->windowGC, m->foregroundColor->pixel);
  }
  XCopyArea(m->display, view, drawable, m->windowGC, imageX, imageY, static_cast<unsigned>(width),
            static_cast<unsigned>(height), dx, dy);
}

// Repeats the view over the area. Each tile is placed as a whole first and then cut at the
// drawable's left and top edges.
void copyTiled(GimgMaster* m, GimgInstance* instance, Drawable drawable, Pixmap view, int imageX, int imageY,
               int width, int height, int dx, int dy) {
  int tileW = m->columnPort.count, tileH = m->rowPort.count;
  // The ports count unrotated pixels, so a turned view swaps them to get the tile's sides on
  // screen.
  if (m->rotate != 0) std::swap(tileW, tileH);
  tileW = std::min(tileW, m->viewPort.width);
  tileH = std::min(tileH, m->viewPort.height);
  // A zero side would divide by zero below and keep the loops from advancing.
  if (tileW < 1 || tileH < 1) return;
  // The offset of the area within its tile: with tiles 100 wide, imageX 250 gives 50, so at dx 10
  // the first tile starts at -40.
  const int ox = imageX % tileW, oy = imageY % tileH;
  int extentW = width, extentH = height;
  if (m->tile > 0 && instance->window != nullptr) {
    extentW = Tk_Width(instance->window);
    extentH = Tk_Height(instance->window);
  }
  extentW += ox;
  extentH += oy;
  // Lengths are measured from the start of the first tile, so both limits include the offset.
  const int w = std::min(width + ox, extentW), h = std::min(height + oy, extentH);
  const int originX = dx - ox, originY = dy - oy;
  for (int i = 0; i < w; i += tileW) {
    for (int j = 0; j < h; j += tileH) {
      int pieceW = std::min(tileW, w - i), pieceH = std::min(tileH, h - j);
      int destX = originX + i, destY = originY + j, srcX = 0, srcY = 0;
      // Set before the cut below, so the mask stays aligned with the whole tile.
      XSetClipOrigin(m->display, m->windowGC, destX, destY);
      // A tile starting at -40 loses its first 40 columns: it is read from column 40 and drawn at
      // 0.
      if (destX < 0) {
        srcX = -destX;
        pieceW -= srcX;
        destX = 0;
      }
      if (destY < 0) {
        srcY = -destY;
        pieceH -= srcY;
        destY = 0;
      }
      if (pieceW < 1 || pieceH < 1) continue;
      if (paintsMaskedBackground(m)) {
        // As the untiled view: through the frame when there is one, else the whole piece.
        XSetForeground(m->display, m->windowGC, m->backgroundColor->pixel);
        if (m->framePort.valid && m->framePort.pixmap != 0) {
          XSetClipMask(m->display, m->windowGC, m->framePort.pixmap);
          XCopyPlane(m->display, m->framePort.pixmap, drawable, m->windowGC, srcX, srcY,
                     static_cast<unsigned>(pieceW), static_cast<unsigned>(pieceH), destX, destY, 1);
        } else {
          XSetClipMask(m->display, m->windowGC, 0);
          XFillRectangle(m->display, drawable, m->windowGC, destX, destY, static_cast<unsigned>(pieceW),
                         static_cast<unsigned>(pieceH));
        }
        XSetClipMask(m->display, m->windowGC, m->maskPort.pixmap);
        XSetForeground(m->display, m->windowGC, m->foregroundColor->pixel);
      }
      XCopyArea(m->display, view, drawable, m->windowGC, srcX, srcY, static_cast<unsigned>(pieceW),
                static_cast<unsigned>(pieceH), destX, destY);
    }
  }
}

}  // namespace

// Renders the view if it is stale, then copies it. The caller must hold the master, which is used
// again after rendering.
void displayView(GimgInstance* instance, Display* display, Drawable drawable, int imageX, int imageY,
                 int width, int height, int drawableX, int drawableY) {
  GimgMaster* m = instance->master;
  if (!sameScreen(m, instance, display) || m->windowGC == nullptr) return;
  if (!m->viewValid) {
    GimgMaster* source = m;
    // A master without an image draws from the master named in copySource, but through its own
    // column and row ports.
    if (m->image == nullptr) source = m->copySource[0] ? gimgGetByName(m->interp, m->copySource) : nullptr;
    if (source == nullptr || source->image == nullptr) return;
    const Preserved holdSource(source);
    makePixmap(source, instance, source->image, 1, &m->columnPort, &m->rowPort);
    // Rendering can end with the master deleted or the view still stale; there is then nothing to
    // copy.
    if (m->deleted || !m->viewValid) return;
  }
  Pixmap view = m->viewPort.pixmap;
  if (view == 0) return;
  // Never read outside the pixmap (tiles are cut to it piece by piece).
  if (m->tile == 0) {
    // In a view 300 wide, a request for 50 columns from 280 is cut to 20. A start beyond the edge
    // leaves less than 1 and ends below.
    width = std::min(width, m->viewPort.width - imageX);
    height = std::min(height, m->viewPort.height - imageY);
  }
  if (width < 1 || height < 1) return;
  setClip(m);
  if (m->tile == 0) {
    copyPlain(m, drawable, view, imageX, imageY, width, height, drawableX, drawableY);
  } else {
    copyTiled(m, instance, drawable, view, imageX, imageY, width, height, drawableX, drawableY);
  }
  // The GC outlives this call, so the clip and its origin are taken off for the next drawing.
  XSetClipMask(m->display, m->windowGC, 0);
  XSetClipOrigin(m->display, m->windowGC, 0, 0);
}

// One rendering is enough for several widgets, because displayView copies the master's pixmap into
// each.
void renderInstances(GimgMaster* m) {
  if (m->deleted || m->image == nullptr || m->instances == nullptr) return;
  const Preserved hold(m);
  makePixmap(m, m->instances, m->image, 1, &m->columnPort, &m->rowPort);
}

}  // namespace vorn

using namespace vorn;

extern "C" {

Drawable makePixmap(GimgMaster* source, GimgInstance* instance, RAMImage* image, int toPixmap,
                    DisplayPort* cp, DisplayPort* rp) {
  if (source == nullptr || image == nullptr || source->scratch == nullptr || source->deleted) return 0;
  // The master whose widget is drawn, which can differ from source when the view is a copy.
  GimgMaster* widget = instance != nullptr ? instance->master : source;
  // Visuals other than TrueColor and DirectColor show colour cells and take the 8-bit renderers;
  // the rest are chosen by the strip image's bits per pixel.
  const int cells = source->visual->c_class != TrueColor && source->visual->c_class != DirectColor;
  Drawable drawable;
  if (cells) {
    drawable = source->ditherFlag ? dither8BitPixmap(source, instance, image, toPixmap, cp, rp)
                                  : make8BitPixmap(source, instance, image, toPixmap, cp, rp);
  } else if (source->scratch->bits_per_pixel == 16) {
    drawable = make16BitPixmap(source, instance, image, toPixmap, cp, rp);
  } else {
    drawable = make24BitPixmap(source, instance, image, toPixmap, cp, rp);
  }
  if (drawable == 0) {
    printError("Error in makePixmap...\n");
    return 0;
  }
  // Either master may have gone during rendering, so both are checked before the masks touch them.
  if (source->deleted || widget->deleted) return 0;
  maskAfterRender(source, widget, cp, rp);
  return drawable;
}

// The full redraw after a change of options or data: tables and masks that depend on the pixels
// are brought up to date before rendering.
int gimgUpdateDisplay(GimgMaster* m) {
  m->viewValid = 0;
  gimgRedrawDisplay(m);
  RAMImage* image = m->image;
  if (image == nullptr) return 0;
  // A function other than kFuncNone depends on the histograms, so its table is made again when
  // they are stale.
  if (m->funcInUse != kFuncNone && histogramsStale(m))
    GimgCreateLookup(m, m->funcInUse, static_cast<float>(m->stdFactor));
  // A background value marks pixels to be masked by their data, so this mask is made before the
  // bitmap and both before rendering.
  if (image->imageHead.background >= 0) {
    makeDataMask(m, m->dataTable);
    makeMaskBitmap(m);
  }
  renderInstances(m);
  return 0;
}

// The lighter redraw: it renders again with the tables and masks as they stand.
int gimgUpdateClient(GimgMaster* m) {
  m->viewValid = 0;
  gimgRedrawDisplay(m);
  renderInstances(m);
  return 1;
}

void gimgDisplay0(ClientData instanceData, Display* display, Drawable drawable, int imageX, int imageY,
                  int width, int height, int drawableX, int drawableY) {
  auto* instance = static_cast<GimgInstance*>(instanceData);
  GimgMaster* m = instance->master;
  if (m->deleted) return;
  // Keeps the master's memory until displayView has finished, even if it is deleted while
  // rendering.
  const Preserved hold(m);
  // An exception must not travel through Tk's C frames.
  try {
    displayView(instance, display, drawable, imageX, imageY, width, height, drawableX, drawableY);
  } catch (...) {  // Tk's redisplay takes no failure: the widget keeps what it showed
  }
}

}  // extern "C"
