// The memory through which rendered strips reach the X server. It is kept from one rendering of
// a view to the next (a view drawn again at every pan or gamma change would otherwise fault fresh
// pages in each time), and shared with the server when the server runs on this machine, so that a
// strip is handed over without being copied through the socket. Where the server makes pixmaps of
// shared memory, the view pixmap itself is one, and a rendering writes its rows in place.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>

#include "display/master.h"

namespace vorn {

// Where a rendering writes the rows of a view pixmap that lives in memory shared with the server.
struct SharedView {
  unsigned char* pixels = nullptr;  // null: the view pixmap is the server's own
  size_t stride = 0;                // bytes from one row to the next
  int width = 0, height = 0;
};

// Makes the view pixmap of m in shared memory when it has none yet and the server can (once
// refused, never asked again). When the view pixmap is that one, answers its rows, after the
// server has carried out every request sent before, which may read or draw into it.
SharedView sharedView(GimgMaster* m);

class StripSender {
 public:
  // Strips of `bytes` each in the layout of scratch (rows of its bytes_per_line), to be sent
  // with gc, `strips` of them for the whole view; the first strip's buffer is ready at once.
  StripSender(GimgMaster* m, XImage* scratch, GC gc, size_t bytes, int strips);
  StripSender(const StripSender&) = delete;
  StripSender& operator=(const StripSender&) = delete;

  // Where the rows of the current strip go.
  unsigned char* buffer() const { return buffer_; }

  // Sends width × height pixels from the top left of the current strip to (x, y) of drawable;
  // the next strip's buffer then replaces it.
  void send(Drawable drawable, int width, int height, int x, int y);

 private:
  GimgMaster* m_;
  XImage* scratch_;
  GC gc_;
  struct StripMemory* memory_;
  bool shared_;
  unsigned char* buffer_ = nullptr;
};

}  // namespace vorn

extern "C" {
// Returns the strip memory of a view master to the system (and detaches it from the server).
void gimgReleaseStrips(GimgMaster* m);
}
