// The memory through which rendered strips reach the X server. It is kept from one rendering of
// a view to the next (a view drawn again at every pan or gamma change would otherwise fault fresh
// pages in each time), and shared with the server when the server runs on this machine, so that a
// strip is handed over without being copied through the socket.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>

#include "display/master.h"

namespace vorn {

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
