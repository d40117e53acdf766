// Pixels across the X boundary: drawable areas read into memory images, the process's one
// clipboard pixmap, window positions, Tk photos made from and filled with images, and the
// drawing of whole views that the capture subcommands use.
#pragma once

#include "display/master.h"

extern "C" {

[[gnu::visibility("default")]] int initXImage_Bi(ImageHead* head, XImage* image);
[[gnu::visibility("default")]] int initXImage_RGB(ImageHead* head, Display* display, Colormap colormap,
                                                  int n);
[[gnu::visibility("default")]] RAMImage* rimgDrawable(const char* tag, Display* display, Drawable drawable,
                                                      Colormap colormap, int x, int y, int width, int height);
[[gnu::visibility("default")]] Pixmap pixmapDrawable(Display* display, Drawable drawable, Colormap colormap,
                                                     int x, int y, int width, int height);
[[gnu::visibility("default")]] void putDrawableClipboard(Display* display, Drawable drawable, int x, int y,
                                                         int width, int height);
[[gnu::visibility("default")]] int getClipboardBitmapInfo(Display** display, int* width, int* height);
[[gnu::visibility("default")]] Pixmap copyClipboard(Display** display, int* width, int* height);
[[gnu::visibility("default")]] Colormap colorMapClipboard(void);
[[gnu::visibility("default")]] int winGeometry(Tcl_Interp* interp, const char* path, int* x, int* y,
                                               int* width, int* height, int flags);
[[gnu::visibility("default")]] void winFrame(Tcl_Interp* interp, const char* path, int* x, int* y, int* width,
                                             int* height);
[[gnu::visibility("default")]] ClientData getTclCmdClient(Tcl_Interp* interp, const char* name);
[[gnu::visibility("default")]] Tk_PhotoHandle getTkPhotoHandle(Tcl_Interp* interp, const char* name);
[[gnu::visibility("default")]] RAMImage* rimgCreateTkPhoto(Tcl_Interp* interp, char* name, ImageHead* head);
[[gnu::visibility("default")]] int rimgPutTkPhoto(Tcl_Interp* interp, RAMImage* image, const char* photoName);
[[gnu::visibility("default")]] Pixmap gimgDraw(GimgMaster* master, int x, int y, int width, int height);
}

namespace vorn {

// Catches the X errors of one scope (a refused pixmap, a bad drawable) instead of ending the
// process; failed() syncs first, so every request made so far has been answered.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  bool failed();

 private:
  Display* display_;
  Tk_ErrorHandler handler_;
  int errors_ = 0;
};

// The side lengths X accepts for a capture.
inline bool validSide(long long side) {
  return side >= 1 && side <= 32767;
}

// The common ending of a capture into a tag: a new image becomes a script hold, an existing
// one gives the capture's hold back and tells its clients (flags as updateClient). Sets the
// tag as result.
void finishCapture(Tcl_Interp* interp, RAMImage* image, bool existed, int flags);

}  // namespace vorn

extern "C" {
[[gnu::visibility("default")]] int gimgCapturePixmap(GimgMaster* master, int argc, const char** argv);
[[gnu::visibility("default")]] int gimgCopyimg(GimgMaster* target, int argc, const char** argv);
[[gnu::visibility("default")]] int gimgCopysub(GimgMaster* target, int argc, const char** argv);
}
