#include "display/strips.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <vector>

#include "display/master.h"

// Two regions of shared memory alternate: the rows of one strip are computed while the server
// still copies the one before, and a region is written again only after a round trip has shown
// the server done with it.
struct StripMemory {
  Display* display = nullptr;
  std::vector<unsigned char> plain;  // when nothing is shared
  bool refused = false;              // the server shares no memory with us: never asked again
  XShmSegmentInfo segment{};
  size_t region = 0;  // bytes of one of the two regions; 0 while nothing is attached
  XImage* image = nullptr;
  int current = 0;
  bool pending = false;  // a region holds a strip the server may not have copied yet
};

namespace vorn {
namespace {

int noteFailure(ClientData data, XErrorEvent*) {
  *static_cast<int*>(data) = 1;
  return 0;
}

void detach(StripMemory& s) {
  if (s.region == 0) return;
  if (s.image != nullptr) {
    s.image->data = nullptr;
    XDestroyImage(s.image);
    s.image = nullptr;
  }
  XShmDetach(s.display, &s.segment);
  XSync(s.display, False);
  shmdt(s.segment.shmaddr);
  s.segment = XShmSegmentInfo{};
  s.region = 0;
  s.pending = false;
}

// Layouts the server reads as we write them: pixels of whole bytes in the host's order.
bool sharable(Display* display, const XImage* scratch) {
  const int one = 1;
  const int host = *reinterpret_cast<const char*>(&one) ? LSBFirst : MSBFirst;
  return scratch->format == ZPixmap && scratch->bits_per_pixel >= 8 && ImageByteOrder(display) == host &&
         XShmQueryExtension(display);
}

// Attaches two regions of bytes each; false (and refused) when the server cannot share them.
bool attach(StripMemory& s, GimgMaster* m, const XImage* scratch, size_t bytes) {
  const size_t size = 2 * bytes;
  const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (id < 0) {
    s.refused = true;
    return false;
  }
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    s.refused = true;
    return false;
  }
  s.segment.shmid = id;
  s.segment.shmaddr = static_cast<char*>(address);
  s.segment.readOnly = True;
  // A server on another machine answers the attachment with an error, which arrives later.
  int failed = 0;
  Tk_ErrorHandler handler = Tk_CreateErrorHandler(s.display, -1, -1, -1, noteFailure, &failed);
  const bool sent = XShmAttach(s.display, &s.segment) != 0;
  XSync(s.display, False);
  Tk_DeleteErrorHandler(handler);
  // Marked for removal at once: the segment goes when both sides have detached, even after a crash.
  shmctl(id, IPC_RMID, nullptr);
  if (sent && !failed) {
    s.image = XShmCreateImage(s.display, m->visual, static_cast<unsigned>(scratch->depth), ZPixmap, nullptr,
                              &s.segment, static_cast<unsigned>(scratch->width),
                              static_cast<unsigned>(scratch->height));
  }
  if (!sent || failed || s.image == nullptr || s.image->bytes_per_line != scratch->bytes_per_line ||
      s.image->bits_per_pixel != scratch->bits_per_pixel) {
    if (sent && !failed) {
      s.region = bytes;  // so that detach undoes the attachment
      detach(s);
    } else {
      shmdt(address);
      s.segment = XShmSegmentInfo{};
    }
    s.refused = true;
    return false;
  }
  s.region = bytes;
  s.current = 0;
  s.pending = false;
  return true;
}

}  // namespace

StripSender::StripSender(GimgMaster* m, XImage* scratch, GC gc, size_t bytes)
    : m_(m), scratch_(scratch), gc_(gc) {
  if (m->strips == nullptr) m->strips = new StripMemory;
  memory_ = m->strips;
  StripMemory& s = *memory_;
  if (s.display != m->display) {
    detach(s);
    s.display = m->display;
    s.refused = false;
  }
  shared_ = false;
  if (!s.refused && sharable(s.display, scratch)) {
    if (s.region != 0 && (s.region < bytes || s.image->width != scratch->width ||
                          s.image->height != scratch->height || s.image->depth != scratch->depth)) {
      detach(s);
    }
    shared_ = s.region != 0 || attach(s, m, scratch, bytes);
  }
  if (shared_) {
    if (s.pending) XSync(s.display, False);
    s.pending = false;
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
  // The other region went one strip ago; once the server is done with it, it takes the next strip.
  if (s.pending) XSync(s.display, False);
  s.image->data = reinterpret_cast<char*>(buffer_);
  XShmPutImage(s.display, drawable, gc_, s.image, 0, 0, x, y, static_cast<unsigned>(width),
               static_cast<unsigned>(height), False);
  s.image->data = nullptr;
  s.pending = true;
  s.current ^= 1;
  buffer_ = reinterpret_cast<unsigned char*>(s.segment.shmaddr) + static_cast<size_t>(s.current) * s.region;
}

}  // namespace vorn

extern "C" void gimgReleaseStrips(GimgMaster* m) {
  if (m->strips == nullptr) return;
  vorn::detach(*m->strips);
  delete m->strips;
  m->strips = nullptr;
}
