// Display ports (the image index at each view position of an axis) and view ports (off-screen
// pixmaps made when first asked for).
#include "display/ports.h"

#include <tcl.h>
#include <tk.h>

#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/console.h"

namespace vorn {

// The limits are tested before the cast because converting a double outside the int range is
// undefined. 3e9 gives INT_MAX and -2.7 gives -2.
int saturateInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

namespace {

// With origin 10, zoom 2 and count 4 the map is 10 10 11 11, or 11 11 10 10 when flipped.
void fillMap(DisplayPort* port) {
  for (int i = 0; i < port->count; ++i) {
    // Dividing by the zoom, not multiplying by its reciprocal, keeps every entry exact.
    const int index = saturateInt(port->origin + i / port->zoom);
    port->map[port->flip ? port->count - 1 - i : i] = index;
  }
}

}  // namespace
}  // namespace vorn

using vorn::kMaxViewSide;

extern "C" {

// Frees nothing and leaves flip alone, so it suits only a port that holds no map; dpCreate sets
// flip itself.
void dpInit(DisplayPort* port) {
  port->map = nullptr;
  port->count = 0;
  port->origin = 0;
  port->zoom = 0;
}

DisplayPort* dpCreate(void) {
  auto* port = static_cast<DisplayPort*>(attemptckalloc(sizeof(DisplayPort)));
  if (port == nullptr) return nullptr;
  port->flip = 0;
  dpInit(port);
  return port;
}

DisplayPort* dpOpen(DisplayPort* port, int count, int origin, int flip, double zoom) {
  // The negated comparison also refuses a NaN zoom. A refused call leaves the port as it was.
  if (count < 1 || !(zoom > 0) || !std::isfinite(zoom)) return nullptr;
  if (port->map != nullptr && count == port->count && origin == port->origin && flip == port->flip &&
      zoom == port->zoom) {
    return port;
  }
  // Only a new count needs a new buffer; a change of origin, flip or zoom refills the present one.
  if (count != port->count) {
    ckfree(port->map);
    port->map = nullptr;
    port->count = count;
  }
  port->zoom = zoom;
  port->flip = flip;
  port->origin = origin;
  if (port->map == nullptr) {
    port->map = reinterpret_cast<int*>(attemptckalloc(sizeof(int) * static_cast<size_t>(count)));
    if (port->map == nullptr) {
      // A port without a map must not claim any positions.
      port->count = 0;
      return nullptr;
    }
  }
  vorn::fillMap(port);
  return port;
}

void dpClose(DisplayPort* port) {
  ckfree(port->map);
  dpInit(port);
}

void dpDelete(DisplayPort* port) {
  if (port == nullptr) return;
  dpClose(port);
  ckfree(port);
}

// Gives the half-open span of positions whose index lies in 0 to limit - 1. It relies on the order
// fillMap leaves: rising, or falling when flipped. The map -1 0 1 2 3 with limit 3 gives first 1
// and end 4; without a map both are 0.
void dpRange(const DisplayPort* port, int limit, int* first, int* end) {
  int i = 0;
  const int n = port->map == nullptr ? 0 : port->count;
  if (!port->flip) {
    while (i < n && port->map[i] < 0) ++i;
    *first = i;
    while (i < n && port->map[i] < limit) ++i;
  } else {
    while (i < n && port->map[i] >= limit) ++i;
    *first = i;
    while (i < n && port->map[i] >= 0) ++i;
  }
  *end = i;
}

// The result is fractional and not held to the view. Flipped, with count 4, origin 10 and zoom 2,
// index 10 lands at 3 and index 11 at 1; dpImage turns both back.
double dpScreen(const DisplayPort* port, double v) {
  if (!port->flip) return (v - port->origin) * port->zoom;
  return port->count + (port->origin - v) * port->zoom - 1;
}

double dpImage(const DisplayPort* port, double s) {
  // dpInit leaves the zoom at 0, which would otherwise be a divisor here.
  if (port->zoom == 0) return port->origin;
  if (!port->flip) return port->origin + s / port->zoom;
  return port->origin + ((port->count - 1) - s) / port->zoom;
}

// Forgets the pixmap without freeing it, so vpClose frees it first. The origin and drawable are
// not touched.
void vpInit(ViewPort* port, Display* display) {
  port->display = display;
  port->pixmap = 0;
  port->depth = 0;
  port->width = 0;
  port->height = 0;
  port->valid = 0;
}

ViewPort* vpCreate(Display* display) {
  auto* port = static_cast<ViewPort*>(std::calloc(1, sizeof(ViewPort)));
  if (port != nullptr) vpInit(port, display);
  return port;
}

// Returns 1 when the size or depth changed and the old pixmap was dropped, 0 when it was kept. The
// contents count as invalid either way.
int vpOpen(ViewPort* port, Drawable drawable, int width, int height, int depth, int originX, int originY) {
  port->originX = originX;
  port->originY = originY;
  port->valid = 0;
  port->drawable = drawable;
  if (width != port->width || height != port->height || depth != port->depth) {
    // Has to precede the assignments below, because closing resets the size and depth to 0.
    vpClose(port);
    port->width = width;
    port->height = height;
    port->depth = depth;
    port->drawable = drawable;
    return 1;
  }
  return 0;
}

// Creates the pixmap on first request and then returns the same one. After a failure it returns 0
// and stores nothing, so the next call tries again.
Pixmap vpPixmap(ViewPort* port) {
  if (port->pixmap != 0) return port->pixmap;
  if (port->display == nullptr || port->drawable == 0 || port->width < 1 || port->width > kMaxViewSide ||
      port->height < 1 || port->height > kMaxViewSide || port->depth < 1) {
    vorn::printError("Error in Tk_GetPixmap - fail to create a pixmap of %dx%dx%d\n", port->width,
                     port->height, port->depth);
    return 0;
  }
  // A pixmap X cannot allocate is a BadAlloc that arrives later; catch it here instead.
  int failed = 0;
  Tk_ErrorHandler handler = Tk_CreateErrorHandler(
      port->display, -1, -1, -1,
      [](ClientData data, XErrorEvent*) {
        *static_cast<int*>(data) = 1;
        return 0;
      },
      &failed);
  Pixmap pixmap = Tk_GetPixmap(port->display, port->drawable, port->width, port->height, port->depth);
  // Makes the server answer while the handler is still installed; without it the error could
  // arrive after the handler is gone.
  XSync(port->display, False);
  Tk_DeleteErrorHandler(handler);
  if (failed) {
    vorn::printError("Error in Tk_GetPixmap - fail to create a pixmap of %dx%dx%d\n", port->width,
                     port->height, port->depth);
    return 0;
  }
  port->pixmap = pixmap;
  port->valid = 0;
  return pixmap;
}

void vpClose(ViewPort* port) {
  if (port->pixmap != 0) Tk_FreePixmap(port->display, port->pixmap);
  vpInit(port, port->display);
}

void vpDelete(ViewPort* port) {
  if (port == nullptr) return;
  vpClose(port);
  std::free(port);
}

}  // extern "C"
