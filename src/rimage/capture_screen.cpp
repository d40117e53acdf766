// rimage clipboard and window: the clipboard pixmap measured, emptied, cropped and captured;
// screen areas and windows captured; window geometry answered.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/command.h"
#include "core/console.h"
#include "core/failure.h"
#include "display/dump/capture.h"
#include "rimage/capture.h"
#include "vorn/core.h"

namespace vorn {
namespace {

// Owns one pixmap, with 0 for none, and frees it on return as well as when fail throws. It must
// not be copied, since both copies would free the same pixmap.
struct OwnedPixmap {
  Display* display;
  Pixmap pixmap;
  ~OwnedPixmap() {
    if (pixmap != 0) Tk_FreePixmap(display, pixmap);
  }
};

// Fails with the text in the error information and an empty result.
[[noreturn]] void failInfo(Tcl_Interp* interp, const char* text) {
  // The order matters: Tcl_AddErrorInfo starts the trace from the current result, and a later
  // reset would drop the error state it sets up.
  Tcl_ResetResult(interp);
  Tcl_AddErrorInfo(interp, text);
  throw Failure("");
}

// Null when there is no main window, the word does not start with a dot or no such window exists.
// The reset drops the message that Tk leaves on a miss, because callers treat a miss as an
// ordinary answer and go on.
Tk_Window windowNamed(Tcl_Interp* interp, const char* path) {
  Tk_Window main = Tk_MainWindow(interp);
  Tk_Window win = main != nullptr && path[0] == '.' ? Tk_NameToWindow(interp, path, main) : nullptr;
  Tcl_ResetResult(interp);
  return win;
}

}  // namespace

// The third word selects the action: "?" answers the size, "~" empties the clipboard, "clipboard"
// crops it in place, and anything else is the tag of the image to capture into.
int rimgCaptureClipboard(const RimgCall& call) {
  Tcl_Interp* interp = call.interp;
  const char** argv = call.argv;
  if (call.argc < 3) {
    setResult(interp, std::string("Usage: ") + argv[0] + " " + argv[1] + " rimgTag [x y width height]");
    return TCL_OK;
  }
  const std::string_view word = argv[2];
  Display* display = nullptr;
  int cw = 0, ch = 0;
  // An empty clipboard is an error only for the capturing forms; "?" then answers an empty result
  // and "~" does nothing.
  const bool full = getClipboardBitmapInfo(&display, &cw, &ch) != 0;
  if (word == "?") {
    if (full) setResult(interp, std::to_string(cw) + " " + std::to_string(ch));
    return TCL_OK;
  }
  if (word == "~") {
    if (full) putDrawableClipboard(display, 0, 0, 0, 0, 0);
    return TCL_OK;
  }
  if (!full) fail("Failed to get image from clipboard.\n");
  // Omitted numbers default to the origin and the full size, not to what remains after the offset:
  // on a clipboard 100 wide, x = 10 alone gives 10 + 100 > 100 and is refused.
  const long long x = call.argc > 3 ? std::atoll(argv[3]) : 0, y = call.argc > 4 ? std::atoll(argv[4]) : 0;
  const long long w = call.argc > 5 ? std::atoll(argv[5]) : cw, h = call.argc > 6 ? std::atoll(argv[6]) : ch;
  if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > cw || y + h > ch) fail("Invalid bitmap range");
  OwnedPixmap copy{display, copyClipboard(&display, &cw, &ch)};
  if (copy.pixmap == 0) {
    printError("Error in copyClipboard\n");
    return TCL_ERROR;
  }
  const Colormap colormap = colorMapClipboard();
  if (word == "clipboard") {
    // The area is cut from the private copy, not from the clipboard's own pixmap, which the next
    // call replaces.
    OwnedPixmap area{display, pixmapDrawable(display, copy.pixmap, colormap, int(x), int(y), int(w), int(h))};
    if (area.pixmap == 0) {
      printError("error in get pixmap.\n");
      return TCL_ERROR;
    }
    putDrawableClipboard(display, area.pixmap, 0, 0, int(w), int(h));
    return TCL_OK;
  }
  // Asked before the capture, so that it tells whether the tag was already in use.
  const bool existed = getRAMImageByTag(argv[2]) != nullptr;
  RAMImage* image = rimgDrawable(argv[2], display, copy.pixmap, colormap, int(x), int(y), int(w), int(h));
  if (image == nullptr) fail("Error in rimgDrawable...\n");
  finishCapture(interp, image, existed, 3);
  return TCL_OK;
}

// Also reached from rimgCaptureWindow when its third word names a window; the option is then that
// command's fourth word.
int rimgGeometry(const RimgCall& call) {
  Tcl_Interp* interp = call.interp;
  const char** argv = call.argv;
  if (call.argc == 2 || call.argc > 4) {
    setResult(interp, std::string(argv[0]) + " " + argv[1] + " winID ?option?\n");
    return TCL_OK;
  }
  // Without an option, or with an empty one, the answer is that of "rect". Named items replace
  // this default instead of adding to it.
  int flags = 2;
  if (call.argc > 3 && argv[3][0] != 0) {
    flags = 0;
    const std::string text = argv[3];
    size_t at = 0;
    // Splits at commas, blanks and bars. "frame,clip" yields frame (1) with at = 6, then clip (8)
    // with at = 11, past the length 10, which ends the loop with flags 9.
    while (at <= text.size()) {
      size_t end = text.find_first_of(", |", at);
      if (end == std::string::npos) end = text.size();
      const std::string item = text.substr(at, end - at);
      at = end + 1;
      // Neighbouring separators, as in "frame, clip", produce empty items.
      if (item.empty()) continue;
      if (item == "frame") {
        flags |= 1;
      } else if (item == "rect") {
        flags |= 2;
      } else if (item == "clip") {
        flags |= 8;
      } else {
        failInfo(interp, "Invalide option.\n");
      }
    }
  }
  int x = 0, y = 0, w = 0, h = 0;
  if (winGeometry(interp, argv[2], &x, &y, &w, &h, flags) != 0) return TCL_ERROR;
  // Four ints of at most 11 characters, three blanks and the terminator need 48 bytes.
  char text[96];
  std::snprintf(text, sizeof text, "%d %d %d %d", x, y, w, h);
  setResult(interp, text);
  return TCL_OK;
}

int rimgCaptureWindow(const RimgCall& call) {
  Tcl_Interp* interp = call.interp;
  const char** argv = call.argv;
  if (call.argc < 3 || call.argc > 4) {
    fail(std::string("Usage: ") + argv[0] + " " + argv[1] + " rimgTag [x0 y0 width height]");
  }
  // A word that names an existing window turns the command into a geometry query; otherwise it is
  // the tag to capture into.
  if (windowNamed(interp, argv[2]) != nullptr) return rimgGeometry(call);
  const std::string tag = argv[2];
  // An image already under this tag is checked before anything is captured: system images and
  // those with an open file are refused.
  if (RAMImage* old = getRAMImageByTag(tag.c_str()); old != nullptr) {
    if (old->attributes & RAMIMG_SYSTEM) fail("can't update a system rimage");
    if (old->fd >= 0) fail("rimage must be memory resident");
  }
  Tk_Window main = Tk_MainWindow(interp);
  if (main == nullptr) fail("Window is out of limits.\n");
  int vx = 0, vy = 0, vw = 0, vh = 0;
  Tk_GetVRootGeometry(main, &vx, &vy, &vw, &vh);
  // With no fourth word the area has the size of the whole virtual root.
  long long x = 0, y = 0, w = vw, h = vh;
  if (call.argc == 4) {
    if (windowNamed(interp, argv[3]) != nullptr) {
      int gx, gy, gw, gh;
      // 11 is 1 + 2 + 8, the frame, rect and clip flags of rimgGeometry together.
      if (winGeometry(interp, argv[3], &gx, &gy, &gw, &gh, 11) != 0) return TCL_ERROR;
      x = gx, y = gy, w = gw, h = gh;
    } else {
      int v[4];
      // The region is a single Tcl word holding four integers, such as {0 0 100 50}.
      if (std::sscanf(argv[3], "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]) != 4) fail("Invalid region.");
      x = v[0], y = v[1], w = v[2], h = v[3];
    }
  }
  // The sums are made in 64 bits, so int coordinates near the limit cannot wrap around and pass.
  // With a root 1920 wide at 0, x = 1900 and w = 100 give 2000 and fail.
  if (x + w > static_cast<long long>(vx) + vw || y + h > static_cast<long long>(vy) + vh || x < vx ||
      y < vy) {
    fail("Window is out of limits.\n");
  }
  // A zero or negative side can get through the limits above, so the sides are tested on their own
  // before any drawing call.
  if (!validSide(w) || !validSide(h)) failInfo(interp, "Error in rimgDrawable...\n");
  Display* display = Tk_Display(main);
  const Window root = RootWindow(display, DefaultScreen(display));
  if (tag == "clipboard") {
    OwnedPixmap area{display,
                     pixmapDrawable(display, root, Tk_Colormap(main), int(x), int(y), int(w), int(h))};
    if (area.pixmap == 0) failInfo(interp, "error in get pixmap.\n");
    putDrawableClipboard(display, area.pixmap, 0, 0, int(w), int(h));
    return TCL_OK;
  }
  const bool existed = getRAMImageByTag(tag.c_str()) != nullptr;
  RAMImage* image =
      rimgDrawable(tag.c_str(), display, root, Tk_Colormap(main), int(x), int(y), int(w), int(h));
  if (image == nullptr) failInfo(interp, "Error in rimgDrawable...\n");
  finishCapture(interp, image, existed, 3);
  return TCL_OK;
}

}  // namespace vorn
