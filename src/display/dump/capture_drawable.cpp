// Drawable areas read into memory images, and the process's clipboard pixmap.
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/command.h"
#include "core/console.h"
#include "display/dump/capture.h"
#include "vorn/core.h"

namespace vorn {

// Reads rectangles of X drawables into memory images or pixmaps, and fills and copies the
// clipboard pixmap. An image is made in steps: the area is clipped and its depth learned, the
// server's pixels arrive as an XImage, the head and palette are derived from it, and the samples
// are copied over. The pixmap routes share one helper that copies on the server side. X reports
// errors late, so the helpers work inside an XErrorTrap and judge a result only after its failed()
// has synced.
XErrorTrap::XErrorTrap(Display* display) : display_(display) {
  handler_ = Tk_CreateErrorHandler(
      display, -1, -1, -1,
      [](ClientData data, XErrorEvent*) {
        ++*static_cast<int*>(data);
        // Answering 0 tells Tk the error is dealt with, so it is not passed on to a handler that
        // ends the process.
        return 0;
      },
      &errors_);
}

XErrorTrap::~XErrorTrap() {
  // Tk keeps a deleted handler for errors still on their way. Without this sync a late one would
  // write to errors_ after the trap is gone.
  XSync(display_, False);
  Tk_DeleteErrorHandler(handler_);
}

bool XErrorTrap::failed() {
  XSync(display_, False);
  // The count is not reset, so after one error the trap answers true for the rest of its life.
  return errors_ != 0;
}

void finishCapture(Tcl_Interp* interp, RAMImage* image, bool existed, int flags) {
  if (!existed) {
    // The hold taken by opening the image is turned into a lock, so the image stays after the
    // command ends.
    ++image->lockCount;
    --image->openCount;
  } else {
    // The image is still used after this close, for the update and for the tag, so the hold that
    // existed before the capture has to keep it alive.
    closeRAMImage(image, nullptr);
    updateClient(image, nullptr, flags);
  }
  setResult(interp, image->tag);
}

namespace {

// The area of a drawable clipped to it; false when the geometry cannot be had or nothing is left.
bool clipToDrawable(Display* display, Drawable drawable, int* x, int* y, int* width, int* height,
                    int* depth) {
  Window root;
  int dx = 0, dy = 0;
  unsigned w = 0, h = 0, border = 0, d = 0;
  XErrorTrap trap(display);
  const Status ok = XGetGeometry(display, drawable, &root, &dx, &dy, &w, &h, &border, &d);
  // A bad drawable shows up as a trapped error and as a zero status; either one means the sizes
  // cannot be used.
  if (trap.failed() || !ok) {
    printError("Fail to get geometry\n.");
    return false;
  }
  // A window's own position is relative to its parent; its pixels start at 0, 0.
  dx = dy = 0;
  *x = std::max(*x, dx);
  *y = std::max(*y, dy);
  // The sum is taken in long long so that a large x plus width cannot overflow. With a drawable
  // 100 wide, x = 80 and width = 50 become width 20.
  if (static_cast<long long>(*x) + *width > static_cast<long long>(w)) *width = static_cast<int>(w) - *x;
  if (static_cast<long long>(*y) + *height > static_cast<long long>(h)) *height = static_cast<int>(h) - *y;
  *depth = static_cast<int>(d);
  // A start beyond the far edge gives a size below one here: x = 120 in a drawable 100 wide leaves
  // -20.
  return *width >= 1 && *height >= 1;
}

XImage* readArea(Display* display, Drawable drawable, int x, int y, int width, int height) {
  XErrorTrap trap(display);
  // The server refuses a window that is not viewable or an area outside it. The trap turns that
  // into a null image.
  XImage* image = XGetImage(display, drawable, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  // An image that came with an error is dropped, so the caller gets either null or an image it
  // must destroy itself.
  if (trap.failed() && image != nullptr) {
    XDestroyImage(image);
    image = nullptr;
  }
  return image;
}

// The colour masks of the visual of a depth (an image read from a pixmap carries none).
void visualMasks(Display* display, int depth, unsigned long masks[3]) {
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  XVisualInfo info;
  // The default visual serves when its depth fits, and also when no TrueColor visual of the wanted
  // depth is found.
  if (DefaultDepth(display, screen) != depth && XMatchVisualInfo(display, screen, depth, TrueColor, &info)) {
    visual = info.visual;
  }
  // The order is blue, green, red, so plane 0 written by copyPixels is blue and plane 2 is red.
  masks[0] = visual->blue_mask;
  masks[1] = visual->green_mask;
  masks[2] = visual->red_mask;
}

// Scales one channel of a pixel to eight bits by shifting. For mask 0x07E0 the shift is 5 and the
// width 6 bits, so pixel 0xFFFF gives 63, then 63 << 2 = 252; a full narrow channel therefore
// stays below 255. A channel wider than eight bits loses its low bits.
unsigned char component(unsigned long pixel, unsigned long mask) {
  // An empty mask has no set bit, so the search for the lowest one below would not end.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  int bits = 0;
  while (((mask >> (shift + bits)) & 1) != 0) ++bits;
  const unsigned long v = (pixel & mask) >> shift;
  return static_cast<unsigned char>(bits >= 8 ? v >> (bits - 8) : v << (8 - bits));
}

void copyPixels(RAMImage* image, XImage* x, Display* display) {
  const int w = x->width, h = x->height;
  // With one band the pixel value is itself the palette index and is stored unchanged;
  // initXImage_RGB fills the palette in the same numbering.
  if (image->imageHead.bands == 1) {
    std::vector<unsigned char> line(static_cast<size_t>(w));
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) line[c] = static_cast<unsigned char>(XGetPixel(x, c, r));
      putByteBILData(image, r, 0, w, 0, line.data());
    }
    return;
  }
  unsigned long masks[3];
  visualMasks(display, x->depth, masks);
  // One row is held as three planes, one after the other: with w = 100, column 5 of plane 2 is at
  // 205.
  std::vector<unsigned char> planes(static_cast<size_t>(w) * 3);
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const unsigned long p = XGetPixel(x, c, r);
      for (int k = 0; k < 3; ++k) planes[static_cast<size_t>(k) * w + c] = component(p, masks[k]);
    }
    for (int k = 0; k < 3; ++k) putByteBILData(image, r, 0, w, k, planes.data() + static_cast<size_t>(k) * w);
  }
}

// A new pixmap of the drawable's area, or 0 (nothing left behind) when the server refuses it.
Pixmap copyToPixmap(Display* display, Drawable drawable, int x, int y, int width, int height, int depth) {
  // The depth must equal the drawable's, because XCopyArea refuses to copy between depths.
  XErrorTrap trap(display);
  Pixmap pixmap = Tk_GetPixmap(display, drawable, width, height, depth);
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XCopyArea(display, drawable, pixmap, gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
            0, 0);
  XFreeGC(display, gc);
  // None of the requests above waits for an answer, so this one check covers the pixmap, the GC
  // and the copy.
  if (!trap.failed()) return pixmap;
  // Xlib hands out an id even when the server refuses the pixmap. The id is given back while the
  // trap still lives, so an error from the freeing is caught too.
  Tk_FreePixmap(display, pixmap);
  return 0;
}

}  // namespace
}  // namespace vorn

using namespace vorn;

extern "C" {

int initXImage_Bi(ImageHead* head, XImage* x) {
  switch (x->depth) {
    case 1:
      head->pixelType = PIXEL_1BIT, head->bits = 1, head->bands = 1, head->paletteSize = 2, head->swap = 1;
      break;
    case 4:
      head->pixelType = PIXEL_4BITS, head->bits = 4, head->bands = 1, head->paletteSize = 16, head->swap = 1;
      break;
    case 8:
      head->pixelType = PIXEL_BYTE, head->bits = 8, head->bands = 1, head->paletteSize = 256, head->swap = 0;
      break;
    // Both depths are stored as three bands of eight bits; component does the widening for depth
    // 16.
    case 16:
    case 24:
      head->pixelType = PIXEL_BYTE, head->bits = 8, head->bands = 3, head->paletteSize = 0, head->swap = 0;
      break;
    default:
      printError("Error in initXImage_Bi: invalid depth.\n");
      return 0;
  }
  head->imageType = IMG_BIP;
  head->mapType = MAP_GRID;
  // Bits are rounded up to whole bytes: 10 pixels of 1 bit take 2 bytes, 5 pixels of 4 bits take
  // 3. For three bands this is the length of one band's row.
  head->recordBytes = (x->width * head->bits + 7) / 8;
  head->background = -1;
  head->top = head->left = 0;
  head->rows = x->height;
  head->columns = x->width;
  head->x0 = head->y0 = 0.0;
  head->dx = head->dy = 1.0;
  head->dataOffset = 0;
  head->dataFd = -1;
  head->volumes = 0;
  return 1;
}

int initXImage_RGB(ImageHead* head, Display* display, Colormap colormap, int n) {
  std::vector<XColor> cells(static_cast<size_t>(std::max(n, 0)));
  // Cell i asks for pixel value i, so palette entry i is the colour of index i.
  for (int i = 0; i < n; ++i) cells[i].pixel = static_cast<unsigned long>(i);
  if (n > 0) {
    XErrorTrap trap(display);
    XQueryColors(display, colormap, cells.data(), n);
    // A refused query gives a black palette, not a failed capture.
    if (trap.failed()) std::fill(cells.begin(), cells.end(), XColor{});
  }
  for (int i = 0; i < n && i < 256; ++i) {
    // X colour channels have 16 bits and the palette keeps the high byte: 0x8000 becomes 128.
    head->palette[i][0] = static_cast<unsigned char>(cells[i].red >> 8);
    head->palette[i][1] = static_cast<unsigned char>(cells[i].green >> 8);
    head->palette[i][2] = static_cast<unsigned char>(cells[i].blue >> 8);
  }
  head->paletteSize = n;
  return n;
}

RAMImage* rimgDrawable(const char* tag, Display* display, Drawable drawable, Colormap colormap, int x, int y,
                       int width, int height) {
  int depth = 0;
  if (!validSide(width) || !validSide(height)) return nullptr;
  // Clipping changes the local copies, so the image may come out smaller than the size asked for.
  if (!clipToDrawable(display, drawable, &x, &y, &width, &height, &depth)) return nullptr;
  XImage* ximage = readArea(display, drawable, x, y, width, height);
  if (ximage == nullptr) {
    printError("Fail to get XImage\n.");
    return nullptr;
  }
  ImageHead head{};
  RAMImage* image = nullptr;
  // An unsupported depth skips the opening but still reaches the XDestroyImage below, and the
  // answer is null.
  if (initXImage_Bi(&head, ximage)) {
    initXImage_RGB(&head, display, colormap, head.paletteSize);
    // Replaces the type set by initXImage_Bi, since copyPixels hands over each row band by band.
    head.imageType = IMG_MBIL;
    copyPath(head.path, tag);
    int err = 0;
    image = openRAMImage(tag, nullptr, &head, nullptr, &err);
    if (image != nullptr) copyPixels(image, ximage, display);
  }
  XDestroyImage(ximage);
  return image;
}

Pixmap pixmapDrawable(Display* display, Drawable drawable, Colormap, int x, int y, int width, int height) {
  int depth = 0;
  if (!validSide(width) || !validSide(height)) return 0;
  if (!clipToDrawable(display, drawable, &x, &y, &width, &height, &depth)) return 0;
  // The pixmap has the drawable's own depth and belongs to the caller.
  const Pixmap pixmap = copyToPixmap(display, drawable, x, y, width, height, depth);
  if (pixmap == 0) printError("pixmapDrawable - fail to create pixmap.\n");
  return pixmap;
}

void putDrawableClipboard(Display* display, Drawable drawable, int x, int y, int width, int height) {
  // The old clipboard goes first, so a zero drawable or a failed copy leaves the clipboard empty.
  delGimgPixmap();
  if (drawable == 0 || !validSide(width) || !validSide(height)) return;
  // The area is not clipped here, and a drawable whose depth differs from gimgDepth() makes the
  // copy fail.
  const Pixmap pixmap = copyToPixmap(display, drawable, x, y, width, height, gimgDepth());
  if (pixmap != 0) setGimgPixmap(pixmap);
}

int getClipboardBitmapInfo(Display** display, int* width, int* height) {
  const Pixmap pixmap = gimgPixmap();
  if (pixmap == 0 || gimgDisp() == nullptr) return 0;
  Window root;
  int x, y;
  unsigned w = 0, h = 0, border, depth;
  if (!XGetGeometry(gimgDisp(), pixmap, &root, &x, &y, &w, &h, &border, &depth)) return 0;
  // The display may be left out by passing null; width and height are required, and are written
  // only on success.
  if (display != nullptr) *display = gimgDisp();
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return 1;
}

Pixmap copyClipboard(Display** display, int* width, int* height) {
  Display* d = nullptr;
  if (!getClipboardBitmapInfo(&d, width, height)) return 0;
  XErrorTrap trap(d);
  Pixmap copy = Tk_GetPixmap(d, gimgPixmap(), *width, *height, gimgDepth());
  GC gc = XCreateGC(d, copy, 0, nullptr);
  XCopyArea(d, gimgPixmap(), copy, gc, 0, 0, static_cast<unsigned>(*width), static_cast<unsigned>(*height), 0,
            0);
  XFreeGC(d, gc);
  // On failure the sizes have already been written but the display has not. On success the caller
  // owns the copy.
  if (trap.failed()) {
    Tk_FreePixmap(d, copy);
    return 0;
  }
  if (display != nullptr) *display = d;
  return copy;
}

// The main window's colormap itself: allocating its colours one by one in a fresh colormap
// would merge equal colours and shift the indices of a capture.
Colormap colorMapClipboard(void) {
  return gimgColormap();
}

}  // extern "C"
