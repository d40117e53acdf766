// The exported builders no view calls itself: a two-colour view through a bit table, the dithered
// 8-bit view with every input given, a bitmap straight from a 1-bit image, and two small helpers.
// Each is a cover of the one rendering pipeline or of the mask machinery.
#include <X11/Xlib.h>
#include <tcl.h>
#include <tk.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/command.h"
#include "core/console.h"
#include "core/globals.h"
#include "display/master.h"
#include "display/render/line.h"
#include "display/render/render.h"
#include "display/render/strips.h"

extern "C" {

// Builds one byte per pixel for each row, translates it through bitTable into a bit, collects the
// bits in m->resultMask and paints that mask on the port's pixmap in two colours. The pixmap
// belongs to the port and is only drawn on here. A return of 0 means that nothing was painted.
Pixmap make1BitPixmap(GimgMaster* m, ViewPort* port, RAMImage* image, DisplayPort* cp, DisplayPort* rp,
                      const unsigned char* bitTable) {
  Pixmap pixmap = vpPixmap(port);
  if (pixmap == 0 || image == nullptr || cp->map == nullptr || rp->map == nullptr) {
    vorn::printError("Error in make1BitPixmap: None pixmap...\n");
    return 0;
  }
  const bool turned = m->rotate != 0;
  const int width = cp->count, rows = rp->count;
  // A quarter turn swaps the sides of the mask: 300 columns by 200 rows need a mask 200 wide and
  // 300 high.
  if (maskOpen(&m->resultMask, turned ? rows : width, turned ? width : rows, 0) == nullptr) return 0;
  int first, end;
  dpRange(cp, image->imageHead.columns, &first, &end);
  std::vector<unsigned char> sum(static_cast<size_t>(width)), line(static_cast<size_t>(width));
  const int channels = std::clamp(m->channelCount, 1, 3);
  // Plain sums add the raw levels of the channels and need cellOfSum to become a cell; otherwise
  // packTables already yields parts that add up to the index of bitTable.
  const bool plainSums = m->depth <= 8 && m->ditherFlag == 0;
  const int direction = m->rotate > 0 ? 1 : (m->rotate < 0 ? -1 : 0);
  for (int r = 0; r < rows; ++r) {
    const int s = rp->map[r];
    // A view row without an image row is skipped, so no line is put in the mask for it.
    if (s < 0 || s >= image->imageHead.rows) continue;
    // The channels add into this line, so it must start at zero for each row.
    std::fill(sum.begin(), sum.end(), 0);
    for (int c = 0; c < channels; ++c) {
      const int band = std::clamp(m->channelBands[c], 0, std::max(image->imageHead.bands - 1, 0));
      getDataForDisp(image, s, band, cp->map, first, end, width, static_cast<float>(m->workLow[c]),
                     static_cast<float>(m->workHigh[c]), m->lookupTables[c], line.data());
      for (int i = 0; i < width; ++i)
        sum[i] = static_cast<unsigned char>(sum[i] + (plainSums ? line[i] : m->packTables[c][line[i]]));
    }
    for (int i = 0; i < width; ++i) sum[i] = bitTable[plainSums ? cellOfSum(m, sum[i]) : sum[i]];
    maskPutLine(&m->resultMask, r, sum.data(), direction);
  }
  // The XImage borrows the mask's memory without copying it, so the mask must stay in place until
  // XPutImage is done. The padding of 8 matches lines that end on a byte boundary.
  XImage* xi =
      XCreateImage(m->display, m->visual, 1, XYBitmap, 0, reinterpret_cast<char*>(m->resultMask.data),
                   static_cast<unsigned>(m->resultMask.width), static_cast<unsigned>(m->resultMask.height), 8,
                   m->resultMask.bytesPerLine);
  if (xi == nullptr) return 0;
  xi->bitmap_bit_order = m->resultMask.bitOrder == 1 ? MSBFirst : LSBFirst;
  XGCValues values{};
  // With an XYBitmap image, 1 bits are painted in the foreground colour and 0 bits in the
  // background colour.
  values.foreground = m->foregroundColor->pixel;
  values.background = m->backgroundColor->pixel;
  values.graphics_exposures = False;
  GC gc = XCreateGC(m->display, pixmap, GCForeground | GCBackground | GCGraphicsExposures, &values);
  XPutImage(m->display, pixmap, gc, xi, 0, 0, port->originX, port->originY, static_cast<unsigned>(xi->width),
            static_cast<unsigned>(xi->height));
  XFreeGC(m->display, gc);
  xi->data = nullptr;  // the bits stay the mask's
  XDestroyImage(xi);
  return pixmap;
}

// Copies the loose arguments into a temporary master, so that renderInto can run without a real
// view. The lows, highs, bands and tables must hold an entry for each channel used, which is at
// least one even when channelCount is 0. The unnamed integer is ignored.
Drawable create8BitPixmapDithered(Display* display, GC gc, Drawable drawable, int viewWidth, int,
                                  int* columnMap, int columns, int* rowMap, int rows, XImage* scratch,
                                  RAMImage* image, int rotate, const int* channelBands, int channelCount,
                                  int layerBand, int colourCount, const unsigned long* pixelTable,
                                  const double* lows, const double* highs,
                                  const unsigned char (*lookupTables)[256], int ditherMode,
                                  const signed char (*errorTables)[256],
                                  const unsigned char (*indexTables)[256]) {
  if (drawable == 0 || image == nullptr || scratch == nullptr) return 0;
  // A master of its own carries the inputs through the pipeline.
  std::vector<unsigned char> record(sizeof(GimgMaster), 0);
  // The record starts as zero bytes, so each field not set below reads as zero or null. The vector
  // owns the storage, which ends with this call.
  auto* m = reinterpret_cast<GimgMaster*>(record.data());
  // Only the visual class is filled in. The master points at this local, so the pointer is good
  // only until the function returns.
  Visual cells{};
  cells.c_class = PseudoColor;
  m->display = display;
  m->windowGC = gc;
  m->scratch = scratch;
  m->visual = &cells;
  m->rotate = rotate;
  m->viewPort.width = viewWidth;
  m->channelCount = std::clamp(channelCount, 1, 3);
  m->layerBand = layerBand >= 1 ? 1 : 0;
  m->colorCount = colourCount;
  m->pixels = const_cast<unsigned long*>(pixelTable);
  m->ditherFlag = ditherMode;
  for (int c = 0; c < m->channelCount; ++c) {
    m->channelBands[c] = channelBands[c];
    m->workLow[c] = lows[c];
    m->workHigh[c] = highs[c];
    std::memcpy(m->lookupTables[c], lookupTables[c], 256);
    std::memcpy(m->ditherErrors[c], errorTables[c], 256);
    std::memcpy(m->ditherIndices[c], indexTables[c], 256);
  }
  DisplayPort cp{columnMap, columns, 0, 0, 1.0}, rp{rowMap, rows, 0, 0, 1.0};
  const bool done = vorn::renderInto(m, m, image, drawable, 0, 0, &cp, &rp, vorn::RenderRoad::ditheredCells);
  gimgReleaseStrips(m);  // the strip memory the rendering attached goes with this master
  // The pixel table is the caller's and was only borrowed.
  m->pixels = nullptr;
  return done ? drawable : 0;
}

Pixmap CreatePixmapFrom1Bits(GimgMaster* m, GimgBitmapTarget* target) {
  if (m == nullptr || target == nullptr || m->image == nullptr || target->window == nullptr) return 0;
  Display* display = Tk_Display(target->window);
  // The old GC and pixmap are released before new ones are made, and the fields are cleared so
  // that an early return leaves no freed handle in the target.
  if (target->gc != nullptr) Tk_FreeGC(display, target->gc);
  if (target->pixmap != 0) Tk_FreePixmap(display, target->pixmap);
  target->gc = nullptr;
  target->pixmap = 0;
  XGCValues values{};
  unsigned long mask = GCForeground | GCGraphicsExposures;
  values.foreground = target->foreground != nullptr ? target->foreground->pixel : 1;
  values.graphics_exposures = False;
  // Without a background colour GCBackground stays out of the mask, so values.background is not
  // read.
  if (target->background != nullptr) {
    values.background = target->background->pixel;
    mask |= GCBackground;
  }
  target->gc = Tk_GetGC(target->window, mask, &values);
  RAMImage* image = m->image;
  // The returned line is not used; the bits are taken from image->cache, which is tested right
  // after this call.
  getRAMImageLine(image, 0, 0, 1);
  if (image->cache == nullptr || m->columnPort.count < 1 || m->rowPort.count < 1) return 0;
  // Tk creates windows lazily, so the window must be made to exist before Tk_WindowId can supply a
  // drawable.
  Tk_MakeWindowExist(target->window);
  // Xlib expects each row padded to whole bytes with the leftmost pixel in the lowest bit: 10
  // columns take 2 bytes per row.
  target->pixmap = XCreateBitmapFromData(
      display, Tk_WindowId(target->window), reinterpret_cast<char*>(image->cache),
      static_cast<unsigned>(m->columnPort.count), static_cast<unsigned>(m->rowPort.count));
  target->first = 0;
  return target->pixmap;
}

void CreateTestData(void) {}

// Adds the text to the result of the global interpreter; a null text or a missing interpreter
// makes it do nothing.
void apMsg(const char* text) {
  Tcl_Interp* interp = vorn::globals().tclInterp;
  if (interp == nullptr || text == nullptr) return;
  vorn::appendResult(interp, text);
}

}  // extern "C"
