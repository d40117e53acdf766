// The memory of rendered strips, kept between renderings and shared with a local X server, and
// the view pixmap made of shared memory.
#include "display/render/strips.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/master.h"

// A ring of regions of shared memory: the rows of one strip are computed while the server still
// copies those before, and a region is written again only after a round trip has shown the server
// done with it. Within a few MiB the ring holds a whole view, which then waits for no round trip.
struct StripMemory {
  explicit StripMemory(Display* d) : display(d) {}
  Display* display;
  std::vector<unsigned char> plain;  // when nothing is shared
  bool refused = false;              // the server shares no memory with us: never asked again
  XShmSegmentInfo segment{};
  size_t region = 0;  // bytes of one region; 0 while nothing is attached
  int regions = 0;
  XImage* image = nullptr;
  int current = 0;
  int unsynced = 0;  // strips sent since the last round trip: the regions before current
  // The view pixmap in shared memory (writable by the server, which draws into it too).
  XShmSegmentInfo view{};
  size_t viewBytes = 0;  // 0 while no view memory is attached
  Pixmap viewPixmap = 0;
  int viewWidth = 0, viewHeight = 0, viewDepth = 0;
  size_t viewStride = 0;
  bool viewRefused = false;  // the server makes no pixmaps of shared memory for us: never asked again
};

namespace vorn {
namespace {

constexpr size_t kRingBytes = size_t{8} << 20;

int noteFailure(ClientData data, XErrorEvent*) {
  *static_cast<int*>(data) = 1;
  return 0;
}

// Attaches a new segment of bytes to the server (read only for it, or for pixmaps it draws into);
// false, with nothing held, when the system or the server refuses.
bool attachSegment(Display* display, XShmSegmentInfo& segment, size_t bytes, bool readOnly) {
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  segment.shmid = id;
  segment.shmaddr = static_cast<char*>(address);
  segment.readOnly = readOnly ? True : False;
  // A server on another machine answers the attachment with an error, which arrives later.
  int failed = 0;
  Tk_ErrorHandler handler = Tk_CreateErrorHandler(display, -1, -1, -1, noteFailure, &failed);
  const bool sent = XShmAttach(display, &segment) != 0;
  XSync(display, False);
  Tk_DeleteErrorHandler(handler);
  // Marked for removal at once: the segment goes when both sides have detached, even after a crash.
  shmctl(id, IPC_RMID, nullptr);
  if (!sent || failed) {
    if (sent) XShmDetach(display, &segment);
    shmdt(address);
    segment = XShmSegmentInfo{};
    return false;
  }
  return true;
}

void detachSegment(Display* display, XShmSegmentInfo& segment) {
  XShmDetach(display, &segment);
  XSync(display, False);
  shmdt(segment.shmaddr);
  segment = XShmSegmentInfo{};
}

void detach(StripMemory& s) {
  if (s.region == 0) return;
  if (s.image != nullptr) {
    s.image->data = nullptr;
    XDestroyImage(s.image);
    s.image = nullptr;
  }
  detachSegment(s.display, s.segment);
  s.region = 0;
  s.unsynced = 0;
}

void detachView(StripMemory& s) {
  if (s.viewBytes == 0) return;
  detachSegment(s.display, s.view);
  s.viewBytes = 0;
  s.viewPixmap = 0;
}

// Bytes of a pixmap row of width pixels as the server lays out pixmaps of depth, 0 when the
// server's layout for that depth is not the scratch image's bits per pixel.
size_t pixmapStride(Display* display, int depth, int bitsPerPixel, int width) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  size_t stride = 0;
  for (int i = 0; i < count; ++i) {
    const XPixmapFormatValues& f = formats[i];
    if (f.depth != depth || f.bits_per_pixel != bitsPerPixel || f.scanline_pad < 8) continue;
    const size_t pad = static_cast<size_t>(f.scanline_pad);
    stride = (static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel) + pad - 1) / pad * (pad / 8);
  }
  if (formats != nullptr) XFree(formats);
  return stride;
}

// Layouts the server reads as we write them: pixels of whole bytes in the host's order.
bool sharable(Display* display, const XImage* scratch) {
  const int one = 1;
  const int host = *reinterpret_cast<const char*>(&one) ? LSBFirst : MSBFirst;
  return scratch->format == ZPixmap && scratch->bits_per_pixel >= 8 && ImageByteOrder(display) == host &&
         XShmQueryExtension(display);
}

// Attaches a ring of regions of bytes each, enough for a view of strips strips where they fit in
// kRingBytes; false (and refused) when the server cannot share them.
bool attach(StripMemory& s, GimgMaster* m, const XImage* scratch, size_t bytes, int strips) {
  const size_t fit = kRingBytes / std::max<size_t>(bytes, 1);
  const int regions = static_cast<int>(std::clamp<size_t>(std::min<size_t>(fit, strips + 1), 2, 16));
  const size_t size = static_cast<size_t>(regions) * bytes;
  if (!attachSegment(s.display, s.segment, size, true)) {
    s.refused = true;
    return false;
  }
  s.image = XShmCreateImage(s.display, m->visual, static_cast<unsigned>(scratch->depth), ZPixmap, nullptr,
                            &s.segment, static_cast<unsigned>(scratch->width),
                            static_cast<unsigned>(scratch->height));
  if (s.image == nullptr || s.image->bytes_per_line != scratch->bytes_per_line ||
      s.image->bits_per_pixel != scratch->bits_per_pixel) {
    s.region = bytes;  // so that detach undoes the attachment
    detach(s);
    s.refused = true;
    return false;
  }
  s.region = bytes;
  s.regions = regions;
  s.current = 0;
  s.unsynced = 0;
  return true;
}

// Makes the view pixmap of m in shared memory; false (and never again) when the server refuses.
bool makeSharedView(StripMemory& s, GimgMaster* m) {
  ViewPort& port = m->viewPort;
  int major = 0, minor = 0;
  Bool pixmaps = False;
  if (!sharable(s.display, m->scratch) || !XShmQueryVersion(s.display, &major, &minor, &pixmaps) ||
      !pixmaps || XShmPixmapFormat(s.display) != ZPixmap || port.drawable == 0 || port.width < 1 ||
      port.height < 1) {
    s.viewRefused = true;
    return false;
  }
  const size_t stride = pixmapStride(s.display, port.depth, m->scratch->bits_per_pixel, port.width);
  if (stride == 0) {
    s.viewRefused = true;
    return false;
  }
  const size_t bytes = stride * static_cast<size_t>(port.height);
  if (s.viewBytes < bytes) {
    detachView(s);
    if (!attachSegment(s.display, s.view, bytes, false)) {
      s.viewRefused = true;
      return false;
    }
    s.viewBytes = bytes;
  }
  int failed = 0;
  Tk_ErrorHandler handler = Tk_CreateErrorHandler(s.display, -1, -1, -1, noteFailure, &failed);
  const Pixmap pixmap =
      XShmCreatePixmap(s.display, port.drawable, s.view.shmaddr, &s.view, static_cast<unsigned>(port.width),
                       static_cast<unsigned>(port.height), static_cast<unsigned>(port.depth));
  XSync(s.display, False);
  Tk_DeleteErrorHandler(handler);
  if (pixmap == 0 || failed) {
    detachView(s);
    s.viewRefused = true;
    return false;
  }
  s.viewPixmap = pixmap;
  s.viewWidth = port.width;
  s.viewHeight = port.height;
  s.viewDepth = port.depth;
  s.viewStride = stride;
  port.pixmap = pixmap;
  port.valid = 0;
  return true;
}

StripMemory& memoryOf(GimgMaster* m) {
  if (m->strips == nullptr) m->strips = new StripMemory(m->display);
  return *m->strips;
}

}  // namespace

SharedView sharedView(GimgMaster* m) {
  StripMemory& s = memoryOf(m);
  const ViewPort& port = m->viewPort;
  if (port.pixmap == 0 && !s.viewRefused && m->scratch != nullptr) makeSharedView(s, m);
  if (port.pixmap == 0 || port.pixmap != s.viewPixmap || port.width != s.viewWidth ||
      port.height != s.viewHeight || port.depth != s.viewDepth) {
    return {};
  }
  // The server may still be copying from the pixmap or drawing into it for requests sent before.
  if (LastKnownRequestProcessed(s.display) + 1 < NextRequest(s.display)) XSync(s.display, False);
  return {reinterpret_cast<unsigned char*>(s.view.shmaddr), s.viewStride, s.viewWidth, s.viewHeight};
}

StripSender::StripSender(GimgMaster* m, XImage* scratch, GC gc, size_t bytes, int strips)
    : m_(m), scratch_(scratch), gc_(gc) {
  memory_ = &memoryOf(m);
  StripMemory& s = *memory_;
  shared_ = false;
  if (!s.refused && sharable(s.display, scratch)) {
    if (s.region != 0 && (s.region < bytes || s.image->width != scratch->width ||
                          s.image->height != scratch->height || s.image->depth != scratch->depth)) {
      detach(s);
    }
    shared_ = s.region != 0 || attach(s, m, scratch, bytes, strips);
  }
  if (shared_) {
    s.plain = std::vector<unsigned char>();
    buffer_ = reinterpret_cast<unsigned char*>(s.segment.shmaddr) + static_cast<size_t>(s.current) * s.region;
  } else {
    if (s.plain.size() < bytes) s.plain.resize(bytes);
    buffer_ = s.plain.data();
  }
}

void StripSender::send(Drawable drawable, int width, int height, int x, int y) {
  StripMemory& s = *memory_;
  if (!shared_) {
    scratch_->data = reinterpret_cast<char*>(buffer_);
    XPutImage(m_->display, drawable, gc_, scratch_, 0, 0, x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    scratch_->data = nullptr;
    return;
  }
  // The region after this one takes the next strip: it must not be among those still unsynced.
  if (s.unsynced == s.regions - 1) {
    XSync(s.display, False);
    s.unsynced = 0;
  }
  s.image->data = reinterpret_cast<char*>(buffer_);
  XShmPutImage(s.display, drawable, gc_, s.image, 0, 0, x, y, static_cast<unsigned>(width),
               static_cast<unsigned>(height), False);
  s.image->data = nullptr;
  ++s.unsynced;
  s.current = (s.current + 1) % s.regions;
  buffer_ = reinterpret_cast<unsigned char*>(s.segment.shmaddr) + static_cast<size_t>(s.current) * s.region;
}

}  // namespace vorn

extern "C" void gimgReleaseStrips(GimgMaster* m) {
  if (m->strips == nullptr) return;
  vorn::detach(*m->strips);
  vorn::detachView(*m->strips);
  delete m->strips;
  m->strips = nullptr;
}
