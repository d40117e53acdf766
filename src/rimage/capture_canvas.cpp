// rimage canvas: a canvas's items drawn, as the canvas draws them, into a pixmap of any area of
// its scroll region, then captured. Reads Tk's own canvas record, so it includes Tk's private
// headers; nothing else in the package does.
#include <tkInt.h>
// tkCanvas.h needs the declarations of tkInt.h first.
#include <tkCanvas.h>

#include <cstdlib>
#include <string>

#include "core/command.h"
#include "core/failure.h"
#include "display/dump/capture.h"
#include "rimage/capture.h"

namespace vorn {
namespace {

// The class procedures of a real canvas, taken from a scratch canvas once.
const Tk_ClassProcs* canvasClassProcs(Tcl_Interp* interp) {
  static const Tk_ClassProcs* procs = nullptr;
  if (procs != nullptr) return procs;
  const char* path = "._vornCanvasProbe";
  const char* create[2] = {"canvas", path};
  Tcl_Obj* words = Tcl_NewListObj(0, nullptr);
  for (const char* w : create) Tcl_ListObjAppendElement(nullptr, words, Tcl_NewStringObj(w, -1));
  Tcl_IncrRefCount(words);
  if (Tcl_EvalObjEx(interp, words, TCL_EVAL_GLOBAL) == TCL_OK) {
    Tk_Window probe = Tk_NameToWindow(interp, path, Tk_MainWindow(interp));
    if (probe != nullptr) procs = reinterpret_cast<TkWindow*>(probe)->classProcsPtr;
    if (probe != nullptr) Tk_DestroyWindow(probe);
  }
  Tcl_DecrRefCount(words);
  Tcl_ResetResult(interp);
  return procs;
}

bool isCanvas(Tk_Window tkwin, const Tk_ClassProcs* procs) {
  if (std::string(Tk_Class(tkwin)) != "Canvas") return false;
  return procs != nullptr && reinterpret_cast<TkWindow*>(tkwin)->classProcsPtr == procs;
}

bool hidden(const TkCanvas* canvas, const Tk_Item* item) {
  const Tk_State state = item->state == TK_STATE_NULL ? canvas->canvas_state : item->state;
  return state == TK_STATE_HIDDEN;
}

// Draws the visible items meeting the area into pixmap, with the canvas's origins moved to the
// area's corner for the length of the drawing (Tk clips lines and polygons around them).
void drawItems(TkCanvas* canvas, Display* display, Pixmap pixmap, int x0, int y0, int width, int height) {
  const int saved[4] = {canvas->xOrigin, canvas->yOrigin, canvas->drawableXOrigin, canvas->drawableYOrigin};
  canvas->xOrigin = canvas->drawableXOrigin = x0;
  canvas->yOrigin = canvas->drawableYOrigin = y0;
  const long long right = static_cast<long long>(x0) + width, bottom = static_cast<long long>(y0) + height;
  for (Tk_Item* item = canvas->firstItemPtr; item != nullptr; item = item->nextPtr) {
    if (hidden(canvas, item) || item->typePtr == nullptr || item->typePtr->displayProc == nullptr) continue;
    if (item->x1 < right && x0 < item->x2 && item->y1 < bottom && y0 < item->y2) {
      item->typePtr->displayProc(reinterpret_cast<Tk_Canvas>(canvas), item, display, pixmap, x0, y0, width,
                                 height);
    }
  }
  canvas->xOrigin = saved[0];
  canvas->yOrigin = saved[1];
  canvas->drawableXOrigin = saved[2];
  canvas->drawableYOrigin = saved[3];
}

// A pixmap freed on every path.
struct OwnedPixmap {
  Display* display;
  Pixmap pixmap;
  ~OwnedPixmap() {
    if (pixmap != 0) Tk_FreePixmap(display, pixmap);
  }
};

}  // namespace

int rimgCaptureCanvas(const RimgCall& call) {
  Tcl_Interp* interp = call.interp;
  const char** argv = call.argv;
  if (call.argc < 4 || call.argc > 8) {
    fail(std::string(argv[0]) + " " + argv[1] + " canvasId rimgTag x0 y0 width height.\n");
  }
  // The probe runs a script, which could destroy the window: it comes before the window is looked up.
  const Tk_ClassProcs* procs = canvasClassProcs(interp);
  Tk_Window main = Tk_MainWindow(interp);
  Tk_Window tkwin = main != nullptr ? Tk_NameToWindow(interp, argv[2], main) : nullptr;
  if (tkwin == nullptr) return TCL_ERROR;
  if (!isCanvas(tkwin, procs)) fail("Not a Canvas widget.");
  auto* canvas = static_cast<TkCanvas*>(reinterpret_cast<TkWindow*>(tkwin)->instanceData);
  if (canvas == nullptr) fail("Error in get command info.\n");
  Tcl_ResetResult(interp);
  const int x0 = call.argc > 4 ? std::atoi(argv[4]) : 0;
  const int y0 = call.argc > 5 ? std::atoi(argv[5]) : 0;
  const long long width = call.argc > 6 ? std::atoll(argv[6]) : Tk_Width(tkwin);
  const long long height = call.argc > 7 ? std::atoll(argv[7]) : Tk_Height(tkwin);
  const std::string sizeFailure =
      "Error in create pixmap: width " + std::to_string(width) + " height " + std::to_string(height) + "\n";
  if (!validSide(width) || !validSide(height) || !validSide(width + 30) || !validSide(height + 30))
    fail(sizeFailure);
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  Tk_MakeWindowExist(tkwin);
  Display* display = Tk_Display(tkwin);
  OwnedPixmap owned{display, 0};
  {
    XErrorTrap trap(display);
    owned.pixmap = Tk_GetPixmap(display, Tk_WindowId(tkwin), w + 30, h + 30, Tk_Depth(tkwin));
    if (trap.failed()) fail(sizeFailure);
  }
  if (canvas->pixmapGC == nullptr) fail("No pixmapGC");
  XFillRectangle(display, owned.pixmap, canvas->pixmapGC, 0, 0, static_cast<unsigned>(w + 30),
                 static_cast<unsigned>(h + 30));
  drawItems(canvas, display, owned.pixmap, x0, y0, w, h);
  const std::string tag = argv[3];
  if (tag == "clipboard") {
    putDrawableClipboard(display, owned.pixmap, 0, 0, w, h);
    return TCL_OK;
  }
  const bool existed = getRAMImageByTag(tag.c_str()) != nullptr;
  RAMImage* image = rimgDrawable(tag.c_str(), display, owned.pixmap, Tk_Colormap(tkwin), 0, 0, w, h);
  if (image == nullptr) fail("Error in rimgDrawable...\n");
  finishCapture(interp, image, existed, 1);
  return TCL_OK;
}

}  // namespace vorn
