// capture, copy and crop: a view drawn as a widget shows it into an image or the clipboard,
// and views that show a magnified or cropped part of another view.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/failure.h"
#include "core/preserve.h"
#include "display/configure/configure.h"
#include "display/configure/view.h"
#include "display/dump/capture.h"
#include "display/query/coords.h"
#include "display/registry.h"
#include "display/render/render.h"
#include "vorn/core.h"

namespace vorn {
namespace {

// Draws a view into a pixmap for capture, and turns one view into a magnified or cropped look at
// another. A capture paints the view off screen and hands the pixmap to the clipboard or reads it
// into a tagged image. The copy and copysub commands find a corner in the source's image, then
// share their steps: the target gives up its own image, takes the source's orientation, opens its
// data ports, and is rendered from the source's image. The ports need the sizes and flips from
// becomeCopyView, so that call comes first.
GimgMaster* sourceMaster(GimgMaster* target, const char* name) {
  GimgMaster* source = gimgGetByName(target->interp, name);
  if (source == nullptr || !masterAlive(source)) fail(std::string("gimg ") + name + " not found");
  return source;
}

int flagWord(int argc, const char** argv, int index) {
  // A missing word counts as 1. Other numbers than zero become 1, and text that is not a number
  // gives 0.
  return argc > index ? (std::atoi(argv[index]) != 0 ? 1 : 0) : 1;
}

// Steps shared by copy and crop once the checks passed: the target lets its image go, takes the
// source's orientation and sizes its scratch image; answers the view size (vw, vh).
void becomeCopyView(GimgMaster* t, GimgMaster* s, int* vw, int* vh) {
  if (t->image != nullptr) {
    closeRAMImage(t->image, &t->imageClient);
    t->image = nullptr;
  }
  // Both names are emptied so that the target refers to no file or earlier source until renderCopy
  // stores the new one.
  t->copySource[0] = 0;
  t->head.path[0] = 0;
  t->xflip = s->columnPort.flip ? 1 : 0;
  t->yflip = s->rowPort.flip ? 1 : 0;
  t->rotate = s->rotate;
  XImage* xi = t->scratch;
  xi->width = t->width;
  xi->height = t->height;
  // When rotated, the columns of the image run along the widget's height, so the view size is
  // answered with its sides swapped.
  if (t->rotate == 0) {
    *vw = t->width;
    *vh = t->height;
    // Without turbo, a view port taller than kStripLines gets a scratch image of only that many
    // lines.
    if (!t->turbo) xi->height = t->viewPort.height <= kStripLines ? t->height : kStripLines;
  } else {
    *vw = t->height;
    *vh = t->width;
    // The strip is cut along the width here, because rotation turns the image's rows into widget
    // columns.
    if (!t->turbo) xi->width = t->viewPort.width <= kStripLines ? t->width : kStripLines;
  }
  // Rows are padded to 32 bits: 5 pixels of 8 bits are 40 bits, which takes 2 words or 8 bytes.
  // This has to follow the strip choice, which may have changed the width.
  xi->bytes_per_line = ((xi->bits_per_pixel * xi->width + 31) / 32) * 4;
}

// The target has no image of its own now, so its head takes position, scale and type from the
// source's; its rows, columns and bands are left as they were.
void copyHeadFields(GimgMaster* t, const GimgMaster* s) {
  t->head.left = s->head.left;
  t->head.top = s->head.top;
  t->head.x0 = s->head.x0;
  t->head.y0 = s->head.y0;
  t->head.dx = s->head.dx;
  t->head.dy = s->head.dy;
  t->head.pixelType = s->head.pixelType;
  t->head.mapType = s->head.mapType;
}

// Opens the view and mask ports, renders the source into every widget and names the source.
void renderCopy(GimgMaster* t, GimgMaster* s, const char* name, int flag, int x0, int y0) {
  // The window id read next exists only once Tk has created the window.
  Tk_MakeWindowExist(t->mainWindow);
  const Window window = Tk_WindowId(t->mainWindow);
  vpOpen(&t->viewPort, window, t->width, t->height, t->depth, x0, y0);
  const bool newMask = vpOpen(&t->maskPort, window, t->width, t->height, 1, x0, y0) == 1;
  if (newMask) gimgGetRegion(t);
  if (s->image != nullptr) {
    // Holds the source while its image is rendered into another master's widgets.
    const Preserved holdSource(s);
    for (GimgInstance* i = t->instances; i != nullptr; i = i->next) {
      // The source supplies master and image, while the target supplies the widgets and the ports
      // that choose which pixels appear.
      makePixmap(s, i, s->image, flag, &t->columnPort, &t->rowPort);
    }
    // With flag 0 the view stays marked as not valid. A new mask asks for a redraw even then.
    t->viewValid = flag;
    if (flag || newMask) gimgRedrawDisplay(t);
  }
  std::strncpy(t->copySource, name, sizeof t->copySource - 1);
  // strncpy writes no terminator when the name fills the buffer.
  t->copySource[sizeof t->copySource - 1] = 0;
}

}  // namespace
}  // namespace vorn

using namespace vorn;

extern "C" {

Pixmap gimgDraw(GimgMaster* m, int x, int y, int width, int height) {
  if (!validSide(width) || !validSide(height) || m->windowGC == nullptr) return 0;
  Tk_MakeWindowExist(m->mainWindow);
  XErrorTrap trap(m->display);
  Pixmap pixmap = Tk_GetPixmap(m->display, Tk_WindowId(m->mainWindow), width, height, m->depth);
  if (trap.failed()) {
    // The id was handed out although the server refused the pixmap, so it is released here.
    Tk_FreePixmap(m->display, pixmap);
    return 0;
  }
  // A new pixmap has undefined contents, and the view may not cover the whole area asked for.
  XFillRectangle(m->display, pixmap, m->windowGC, 0, 0, static_cast<unsigned>(width),
                 static_cast<unsigned>(height));
  // A temporary instance, not entered in the master's list, lets the widget drawing routine paint
  // into the pixmap. The pixmap then belongs to the caller.
  GimgInstance scratch{m, nullptr, m->instances};
  gimgDisplay0(&scratch, m->display, pixmap, x, y, width, height, 0, 0);
  return pixmap;
}

int gimgCapturePixmap(GimgMaster* m, int argc, const char** argv) {
  if (argc < 3 || argc > 7)
    fail(std::string("Usage: ") + argv[0] + " " + argv[1] + " rimgTag [x0 y0 width height]");
  if (m->viewPort.pixmap == 0) fail("No pixmap.\n");
  const int x = argc > 3 ? std::atoi(argv[3]) : 0;
  const int y = argc > 4 ? std::atoi(argv[4]) : 0;
  // Read as long long so that validSide sees the real number; 4294967297 cut to a 32-bit int would
  // pass as 1.
  const long long width = argc > 5 ? std::atoll(argv[5]) : m->viewPort.width;
  const long long height = argc > 6 ? std::atoll(argv[6]) : m->viewPort.height;
  if (!validSide(width) || !validSide(height)) fail("Error in rimgWindow...\n");
  const std::string tag = argv[2];
  const Pixmap pixmap = gimgDraw(m, x, y, static_cast<int>(width), static_cast<int>(height));
  if (pixmap == 0) fail("Error in rimgWindow...\n");
  if (tag == "clipboard") {
    // The clipboard makes its own copy, so the drawn pixmap is freed right after.
    putDrawableClipboard(m->display, pixmap, 0, 0, static_cast<int>(width), static_cast<int>(height));
    Tk_FreePixmap(m->display, pixmap);
    return TCL_OK;
  }
  // Asked before the capture, because afterwards the tag exists in either case and finishCapture
  // could not tell a new image from an old one.
  const bool existed = getRAMImageByTag(tag.c_str()) != nullptr;
  RAMImage* image = rimgDrawable(tag.c_str(), m->display, pixmap, m->colormap, 0, 0, static_cast<int>(width),
                                 static_cast<int>(height));
  // Freed before the null check so that the failing path releases it too.
  Tk_FreePixmap(m->display, pixmap);
  if (image == nullptr) fail("Error in rimgWindow...\n");
  finishCapture(m->interp, image, existed, 1);
  return TCL_OK;
}

int gimgCopyimg(GimgMaster* t, int argc, const char** argv) {
  if (argc < 5 || argc > 10) fail("Usage: targetImage copy sourceImage xc yc ?mx? ?my? ?flag? ?x0? ?y0?");
  GimgMaster* s = sourceMaster(t, argv[2]);
  const double mx = argc > 5 ? std::atof(argv[5]) : t->mx;
  const double my = argc > 6 ? std::atof(argv[6]) : t->my;
  const int flag = flagWord(argc, argv, 7);
  const int x0 = argc > 8 ? std::atoi(argv[8]) : 0, y0 = argc > 9 ? std::atoi(argv[9]) : 0;
  // Written as !(mx > 0) so that NaN is refused along with zero and negative values.
  if (!(mx > 0) || !(my > 0) || !std::isfinite(mx) || !std::isfinite(my))
    fail("Invalid magnification value!\n");
  if (s->columnPort.map == nullptr || s->rowPort.map == nullptr || s->columnPort.count < 1 ||
      s->rowPort.count < 1) {
    fail(std::string("gimg ") + argv[2] + " not found");
  }
  // Stored before the check for widgets, so a target without any still remembers its
  // magnification.
  t->mx = mx;
  t->my = my;
  int c = 0, r = 0;
  gimgCoordinate(s, argv[3], argv[4], &c, &r);
  // The point may lie outside the view, and c and r index the maps next: with 200 columns, -5
  // becomes 0 and 300 becomes 199.
  c = std::clamp(c, 0, s->columnPort.count - 1);
  r = std::clamp(r, 0, s->rowPort.count - 1);
  const int fileColumn = s->columnPort.map[c], fileRow = s->rowPort.map[r];
  if (t->instances == nullptr) return TCL_OK;
  int vw = 0, vh = 0;
  becomeCopyView(t, s, &vw, &vh);
  // The target magnifies what the source shows, so the factors multiply: 3 on a source at 2 gives
  // 6.
  const double zx = t->mx * s->mx, zy = t->my * s->my;
  // Centres the chosen point. With vw = 300 and zx = 6, 50 image columns are visible, so column
  // 100 puts the left edge at 75. A tiny factor makes the span huge, hence the saturation.
  t->sc = saturateInt(fileColumn - (vw / zx) / 2);
  t->sr = saturateInt(fileRow - (vh / zy) / 2);
  copyHeadFields(t, s);
  dpOpen(&t->columnPort, vw, t->sc, t->xflip, zx);
  dpOpen(&t->rowPort, vh, t->sr, t->yflip, zy);
  renderCopy(t, s, argv[2], flag, x0, y0);
  return TCL_OK;
}

int gimgCopysub(GimgMaster* t, int argc, const char** argv) {
  if (argc < 5 || argc > 6) fail("Usage: targetImage copysub sourceImage x0 y0 ?flag?");
  GimgMaster* s = sourceMaster(t, argv[2]);
  // The corner in image coordinates through the source's ports, as copy reads its point.
  double column = 0, row = 0;
  int c = 0, r = 0;
  gimgCoordinate(s, argv[3], argv[4], &c, &r);
  column = dpImage(&s->columnPort, c);
  row = dpImage(&s->rowPort, r);
  // The crop keeps the source's magnification, so it appears at the same scale.
  t->mx = s->mx;
  t->my = s->my;
  const int flag = flagWord(argc, argv, 5);
  if (t->instances == nullptr) return TCL_OK;
  int vw = 0, vh = 0;
  becomeCopyView(t, s, &vw, &vh);
  // floor rounds towards the lower pixel for negative positions as well: -0.5 gives -1, where a
  // plain cast would give 0.
  t->sc = saturateInt(std::floor(column));
  t->sr = saturateInt(std::floor(row));
  copyHeadFields(t, s);
  dpOpen(&t->columnPort, vw, t->sc, t->xflip, t->mx);
  dpOpen(&t->rowPort, vh, t->sr, t->yflip, t->my);
  renderCopy(t, s, argv[2], flag, 0, 0);
  return TCL_OK;
}

}  // extern "C"
