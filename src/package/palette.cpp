// gimg palette: the colour cells that scripts allocate, list and free on displays of 8 bits or
// fewer.
#include "package/palette.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/console.h"
#include "core/display_hooks.h"
#include "core/globals.h"

namespace vorn {

namespace {

constexpr int kCells = 256;
constexpr int kMaxPseudoDepth = 8;

unsigned long* palPixels = nullptr;  // Tcl-allocated, the newest allocation first
int nPalPixels = 0;

using ColourTable = unsigned char[kCells][3];

// The colours of a keyword into table; their number, 0 when the layout cannot be made.
int buildTable(const char* keyword, int argc, const char** argv, ColourTable& table) {
  const auto& hooks = displayHooks();
  if (hooks.colorIndices == nullptr) return 0;
  if (std::strcmp(keyword, "default") == 0) {
    const int k = hooks.colorIndices(table, 0, 6, 6, 6);
    for (int i = k; i < kCells; ++i) {
      const auto grey = static_cast<unsigned char>(static_cast<int>((i - k) / (255.0001 - k) * 255 + 0.5));
      table[i][0] = table[i][1] = table[i][2] = grey;
    }
    return kCells;
  }
  if (std::strcmp(keyword, "PSEUDO") == 0) return hooks.colorIndices(table, 0, 8, 8, 4);
  const int levels = argc > 3 ? std::atoi(argv[3]) : kCells;
  if (levels < 1 || levels > kCells) return 0;
  return hooks.colorIndices(table, levels, 0, 0, 0);
}

void allocateCells(const char* keyword, int argc, const char** argv) {
  const auto& x = xResources();
  ColourTable table{};
  const int count = buildTable(keyword, argc, argv, table);
  unsigned long* fresh = nullptr;
  if (count > 0 && displayHooks().allocPalette != nullptr) {
    fresh = displayHooks().allocPalette(x.disp, x.cmap, table, count);
  }
  if (fresh == nullptr) {
    print("Fail to allocate palette.\n");
    return;
  }
  auto* joined = reinterpret_cast<unsigned long*>(
      Tcl_Alloc(static_cast<unsigned>(sizeof(unsigned long) * static_cast<size_t>(count + nPalPixels))));
  std::memcpy(joined, fresh, sizeof(unsigned long) * static_cast<size_t>(count));
  if (nPalPixels > 0)
    std::memcpy(joined + count, palPixels, sizeof(unsigned long) * static_cast<size_t>(nPalPixels));
  Tcl_Free(reinterpret_cast<char*>(fresh));
  if (palPixels != nullptr) Tcl_Free(reinterpret_cast<char*>(palPixels));
  palPixels = joined;
  nPalPixels += count;
  print("%d palettes allocated.\n", nPalPixels);
}

std::string cellText(const XColor& cell) {
  char text[80];
  std::snprintf(text, sizeof text, "{%lu %u %u %u} ", cell.pixel, cell.red, cell.green, cell.blue);
  return text;
}

void listCells(Tcl_Interp* interp) {
  std::string out;
  for (int i = 0; i < nPalPixels; ++i) {
    XColor cell{};
    cell.pixel = palPixels[i];
    XQueryColor(xResources().disp, xResources().cmap, &cell);
    out += cellText(cell);
  }
  setResult(interp, out);
}

void queryCells(Tcl_Interp* interp, int argc, const char** argv) {
  int n = argc > 3 ? std::atoi(argv[3]) : kCells;
  if (n < 0 || n > kCells) n = kCells;
  XColor cells[kCells] = {};
  const auto query = displayHooks().queryColors;
  const int kept = query != nullptr ? query(xResources().disp, xResources().cmap, cells, n) : 0;
  std::string out;
  for (int i = 0; i < kept; ++i) out += cellText(cells[i]);
  setResult(interp, out);
}

}  // namespace

void freePaletteCells(bool report) {
  if (nPalPixels == 0 || palPixels == nullptr) return;
  const auto& x = xResources();
  if (x.disp != nullptr) XFreeColors(x.disp, x.cmap, palPixels, nPalPixels, 0);
  Tcl_Free(reinterpret_cast<char*>(palPixels));
  if (report) print("%d palettes freed.\n", nPalPixels);
  palPixels = nullptr;
  nPalPixels = 0;
}

int gimgPalette(Tcl_Interp* interp, int argc, const char** argv) {
  const auto& x = xResources();
  if (x.cmap == 0 || x.disp == nullptr || x.depth > kMaxPseudoDepth) return TCL_OK;
  if (argc < 3) {
    setResult(interp,
              std::string("Usage: ") + argv[0] + ' ' + argv[1] + " list|free|query|PSEUDO|BW|default");
    return TCL_OK;
  }
  const char* keyword = argv[2];
  if (std::strcmp(keyword, "free") == 0) {
    freePaletteCells(true);
  } else if (std::strcmp(keyword, "list") == 0) {
    listCells(interp);
  } else if (std::strcmp(keyword, "query") == 0) {
    queryCells(interp, argc, argv);
  } else if (std::strcmp(keyword, "default") == 0 || std::strcmp(keyword, "PSEUDO") == 0 ||
             std::strcmp(keyword, "BW") == 0) {
    allocateCells(keyword, argc, argv);
  } else {
    setResult(interp, "Unknown palette option.\n");
    return TCL_ERROR;
  }
  return TCL_OK;
}

}  // namespace vorn
