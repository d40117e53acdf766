// Pixmap builders that other extensions call with inputs of their own, outside any view.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <tcl.h>
#include <tk.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "vorn/display.h"

namespace {

// Shared memory segments mapped into this process.
int sharedSegments() {
  // Each line of the maps file is one mapping, and System V segments show there under a name with
  // SYSV. Where the file cannot be opened, the count is 0.
  std::ifstream maps("/proc/self/maps");
  int count = 0;
  for (std::string line; std::getline(maps, line);) count += line.find("SYSV") != std::string::npos ? 1 : 0;
  return count;
}

TEST(PixmapBuilders, DitheredCellsDrawTheImageAndKeepNoStripMemory) {
  // Callers hand over the display of their Tk main window.
  Tcl_Interp* interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    Tcl_DeleteInterp(interp);
    GTEST_SKIP() << "no Tk";
  }
  Display* display = Tk_Display(Tk_MainWindow(interp));
  const int screen = DefaultScreen(display);
  const int depth = DefaultDepth(display, screen);
  Pixmap pixmap = XCreatePixmap(display, RootWindow(display, screen), 4, 2, static_cast<unsigned>(depth));
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XImage* scratch = XCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(depth),
                                 ZPixmap, 0, nullptr, 4, 2, 32, 0);
  ASSERT_NE(scratch, nullptr);
  // The rows are 0 255 0 255 and 255 0 255 0, so a sample is bright where x + y is odd, which is
  // the rule the check below uses.
  RAMImage* image =
      vorn::testing::memoryImage("dithered", 2, 4, 1, PIXEL_BYTE, {0, 255, 0, 255, 255, 0, 255, 0});
  ASSERT_NE(image, nullptr);
  int columns[] = {0, 1, 2, 3}, rows[] = {0, 1};
  const int bands[] = {0};
  const unsigned long pixels[] = {0x10, 0x20};
  const double lows[] = {0}, highs[] = {255};
  unsigned char lookup[1][256], indices[1][256];
  // With all errors at zero nothing spreads to the neighbours, so each sample keeps its own cell.
  signed char errors[1][256] = {};
  for (int v = 0; v < 256; ++v) {
    lookup[0][v] = static_cast<unsigned char>(v);
    indices[0][v] = v < 128 ? 0 : 1;
  }
  auto draw = [&] {
    return create8BitPixmapDithered(display, gc, pixmap, 4, 0, columns, 4, rows, 2, scratch, image, 0, bands,
                                    1, 0, 2, pixels, lows, highs, lookup, 0, errors, indices);
  };
  ASSERT_EQ(draw(), pixmap);
  // The count is taken after one draw, so that memory mapped once and kept does not look like
  // growth; five more draws must add nothing.
  const int segments = sharedSegments();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(draw(), pixmap);
  EXPECT_EQ(sharedSegments(), segments);

  XImage* back = XGetImage(display, pixmap, 0, 0, 4, 2, AllPlanes, ZPixmap);
  ASSERT_NE(back, nullptr);
  // Drops bits beyond the pixmap's depth: 24 gives 0xffffff. The limit of 31 keeps the shift below
  // the width of a 32-bit long.
  const unsigned long mask = (1UL << std::min(depth, 31)) - 1;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool bright = ((x + y) % 2) == 1;
      EXPECT_EQ(XGetPixel(back, x, y) & mask, pixels[bright ? 1 : 0]) << x << ", " << y;
    }
  }
  XDestroyImage(back);
  closeRAMImage(image, nullptr);
  // The display belongs to Tk, so the X objects go before the interpreter.
  XDestroyImage(scratch);
  XFreeGC(display, gc);
  XFreePixmap(display, pixmap);
  Tcl_DeleteInterp(interp);
}

}  // namespace
