/*
 * Gets colormap cells for displays of at most 8 bits and builds byte tables that map samples to
 * display levels. CreateGimgPalette drives the cell side: it frees the old cells, tries the
 * image's own palette through AllocPal, and otherwise shrinks the grey or cube layout until
 * CreatePal accepts it. Both allocate through NearestCells, which falls back to existing cells
 * when the server refuses a colour. Pixels obtained without a reference go into one set shared by
 * the whole process, and freePixels leaves them out.
 */
#include "display/configure/palette.h"

#include <tcl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/console.h"
#include "display/ports.h"

namespace vorn {

std::set<unsigned long>& unheldPixels();

namespace {

constexpr int kCells = 256;

// The colormap's cells, read once on the first failed allocation of a call.
class NearestCells {
 public:
  NearestCells(Display* display, Colormap colormap) : display_(display), colormap_(colormap) {}

  // Allocates the wanted colour, or takes a reference on the nearest existing cell. Answers the
  // pixel and fills *got with the colour obtained.
  unsigned long allocate(unsigned char r, unsigned char g, unsigned char b, XColor* got) {
    lastUnheld_ = false;
    XColor want{};
    // X intensities have 16 bits: 255 becomes 65280, and the shift by 8 in CreatePal brings 255
    // back.
    want.red = static_cast<unsigned short>(r * 256);
    want.green = static_cast<unsigned short>(g * 256);
    want.blue = static_cast<unsigned short>(b * 256);
    want.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(display_, colormap_, &want)) {
      *got = want;
      return want.pixel;
    }
    // One snapshot serves all later failures of this object. It may be out of date by then, so
    // each candidate is asked of the server again below.
    if (!read_) {
      cells_.resize(kCells);
      kept_ = TkQueryColors(display_, colormap_, cells_.data(), colormapSize());
      read_ = true;
    }
    // Nearest first; the first cell that grants a reference is taken, so every pixel the view
    // keeps is one it may free.
    std::vector<std::pair<double, int>> order;
    for (int i = 0; i < kept_; ++i) {
      // Doubles, because three squared 16-bit differences can add up to about 1.3e10, too much for
      // a 32-bit int.
      const double dr = double(cells_[i].red) - want.red, dg = double(cells_[i].green) - want.green,
                   db = double(cells_[i].blue) - want.blue;
      order.emplace_back(dr * dr + dg * dg + db * db, i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, i] : order) {
      XColor again = cells_[i];
      again.flags = DoRed | DoGreen | DoBlue;
      // Asking for a cell's exact colour takes a reference on it if it is shared and read-only. A
      // cell another client holds as writable cannot be shared, so the next nearest is tried.
      if (XAllocColor(display_, colormap_, &again)) {
        *got = again;
        return again.pixel;
      }
    }
    // Nothing grants a reference: use the nearest cell unheld; it is never freed.
    *got = kept_ > 0 ? cells_[order.front().second] : want;
    if (kept_ == 0) got->pixel = BlackPixel(display_, DefaultScreen(display_));
    unheldPixels().insert(got->pixel);
    lastUnheld_ = true;
    return got->pixel;
  }

  // True when the last colour could only be had without a reference.
  bool lastUnheld() const { return lastUnheld_; }

 private:
  // At most kCells, the length of cells_, which TkQueryColors writes into.
  int colormapSize() const {
    const int screen = DefaultScreen(display_);
    const int entries = DefaultVisual(display_, screen)->map_entries;
    return entries < kCells ? entries : kCells;
  }

  Display* display_;
  Colormap colormap_;
  std::vector<XColor> cells_;
  int kept_ = 0;
  bool read_ = false;
  bool lastUnheld_ = false;
};

}  // namespace

// A pixel once recorded stays in the set, so freePixels skips it from then on.
std::set<unsigned long>& unheldPixels() {
  static std::set<unsigned long> pixels;
  return pixels;
}

// The same pixel may occur several times, as several wanted colours can land on one cell; each
// entry gives back one reference. Passing XFreeColors a pixel the client does not hold raises an X
// error.
void freePixels(Display* display, Colormap colormap, const unsigned long* pixels, int n) {
  std::vector<unsigned long> held;
  for (int i = 0; i < n; ++i) {
    if (!unheldPixels().contains(pixels[i])) held.push_back(pixels[i]);
  }
  if (!held.empty()) XFreeColors(display, colormap, held.data(), static_cast<int>(held.size()), 0);
}

}  // namespace vorn

extern "C" {

int TkQueryColors(Display* display, Colormap colormap, XColor* cells, int n) {
  const int limit = DefaultVisual(display, DefaultScreen(display))->map_entries;
  if (n > limit) n = limit;  // querying past the colormap is a fatal X error
  if (n <= 0) return 0;
  for (int i = 0; i < n; ++i) {
    cells[i].pixel = static_cast<unsigned long>(i);
    cells[i].red = cells[i].green = cells[i].blue = 127;
    cells[i].flags = DoRed | DoGreen | DoBlue;
  }
  XQueryColors(display, colormap, cells, n);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    // A red of exactly 127, the value filled in above, drops the cell. The rest move up, so a
    // cell's position no longer equals its pixel; use the pixel field.
    if (cells[i].red != 127) cells[kept++] = cells[i];
  }
  return kept;
}

// Spreads n levels over 0..255 and rounds each byte to the nearest. With n = 3 the step is 128:
// 0..63 give 0, 64..191 give 128, and 192 up gives 256, cut to 255. errorTable gets the byte minus
// its level (-64 for 64), map the level's number times scale. With scale = green * blue, map gives
// red's share of an index into the createClrIndices table. Any of the three outputs may be null.
void colorQuantify(signed char* errorTable, unsigned char* levels, int n, unsigned char* map, float scale) {
  if (levels != nullptr) std::memset(levels, 0, n < 1 ? 1 : (n > 256 ? 256 : n));
  if (errorTable != nullptr) std::memset(errorTable, 0, 256);
  // A single level has no step, and the division by n - 1 below would be by zero.
  if (n <= 1) {
    if (map != nullptr) std::memset(map, 0, 256);
    return;
  }
  if (n > 256) n = 256;
  const float step = 256.0f / static_cast<float>(n - 1);
  const float half = step / 2.0f;
  int last = 0, k = 0;
  for (int v = 0; v < 256; ++v) {
    int q = v;
    if (n != 256) q = vorn::roundHalfAway(static_cast<int>((static_cast<float>(v) + half) / step) * step);
    if (q > 255) q = 255;
    if (errorTable != nullptr) errorTable[v] = static_cast<signed char>(v - q);
    if (q != last) {
      k += 1;
      last = q;
      if (levels != nullptr && k < n) levels[k] = static_cast<unsigned char>(q);
    }
    if (map != nullptr) map[v] = static_cast<unsigned char>(vorn::roundHalfAway(k * scale));
  }
  // The top level is 255 whatever the rounding of the step did.
  if (levels != nullptr) levels[n - 1] = 255;
}

// Accepts either greys alone or all three colour counts (2 + 4 + 8 = 14); any other mix answers 0,
// as does a layout of more than 256 colours. In a cube blue runs fastest: with 6 x 6 x 6, red 1,
// green 2, blue 3 is entry 36 + 12 + 3 = 51.
int createClrIndices(unsigned char (*table)[3], int greys, int red, int green, int blue) {
  const int kind = (greys > 0 ? 1 : 0) | (red > 0 ? 2 : 0) | (green > 0 ? 4 : 0) | (blue > 0 ? 8 : 0);
  if (kind == 1) {
    if (greys > 256) return 0;
    unsigned char levels[256] = {};
    colorQuantify(nullptr, levels, greys, nullptr, 0);
    for (int i = 0; i < greys; ++i) table[i][0] = table[i][1] = table[i][2] = levels[i];
    return greys;
  }
  if (kind != 14) return 0;
  // Multiplied in 64 bits, so that large counts are less likely to wrap to a small product and
  // pass the test.
  const long long n = static_cast<long long>(red) * green * blue;
  if (n > 256) return 0;
  unsigned char lr[256] = {}, lg[256] = {}, lb[256] = {};
  colorQuantify(nullptr, lr, red, nullptr, 0);
  colorQuantify(nullptr, lg, green, nullptr, 0);
  colorQuantify(nullptr, lb, blue, nullptr, 0);
  if (red == 1) lr[0] = 0;
  if (green == 1) lg[0] = 0;
  if (blue == 1) lb[0] = 0;
  int i = 0;
  for (int r = 0; r < red; ++r) {
    for (int g = 0; g < green; ++g) {
      for (int b = 0; b < blue; ++b, ++i) {
        table[i][0] = lr[r];
        table[i][1] = lg[g];
        table[i][2] = lb[b];
      }
    }
  }
  return static_cast<int>(n);
}

// Every cell it answers is held by the caller, who may free them all with XFreeColors; when a
// colour can only be had without a reference the allocation fails.
unsigned long* AllocPal(Display* display, Colormap colormap, const unsigned char (*table)[3], int n) {
  if (n <= 0) return nullptr;
  auto* pixels = reinterpret_cast<unsigned long*>(ckalloc(sizeof(unsigned long) * static_cast<size_t>(n)));
  vorn::NearestCells cells(display, colormap);
  for (int i = 0; i < n; ++i) {
    XColor got;
    pixels[i] = cells.allocate(table[i][0], table[i][1], table[i][2], &got);
    if (cells.lastUnheld()) {
      // Frees just the i pixels before this one, since the current one carries no reference.
      vorn::freePixels(display, colormap, pixels, i);
      ckfree(pixels);
      return nullptr;
    }
  }
  return pixels;
}

// Unlike AllocPal it keeps colours without a reference, so it answers null only for a layout
// createClrIndices refuses. The result must therefore be freed through freePixels, then ckfree.
// errorTable, if given, needs a row per colour and gets wanted minus obtained.
unsigned long* CreatePal(Display* display, Colormap colormap, signed char (*errorTable)[3], int greys,
                         int red, int green, int blue) {
  unsigned char table[256][3];
  const int n = createClrIndices(table, greys, red, green, blue);
  if (n == 0) return nullptr;
  auto* pixels = reinterpret_cast<unsigned long*>(ckalloc(sizeof(unsigned long) * static_cast<size_t>(n)));
  vorn::NearestCells cells(display, colormap);
  for (int i = 0; i < n; ++i) {
    XColor got;
    pixels[i] = cells.allocate(table[i][0], table[i][1], table[i][2], &got);
    if (errorTable != nullptr) {
      errorTable[i][0] = static_cast<signed char>(table[i][0] - (got.red >> 8));
      errorTable[i][1] = static_cast<signed char>(table[i][1] - (got.green >> 8));
      errorTable[i][2] = static_cast<signed char>(table[i][2] - (got.blue >> 8));
    }
  }
  return pixels;
}

void FreeGimgPalette(GimgMaster* master) {
  if (master->pixels != nullptr) {
    vorn::freePixels(master->display, master->colormap, master->pixels, master->colorCount);
    ckfree(master->pixels);
    master->pixels = nullptr;
  }
  master->colorCount = 0;
}

void CreateGimgPalette(GimgMaster* master) {
  FreeGimgPalette(master);
  // Deeper displays get no cells: pixels stays null and colorCount 0.
  if (master->depth > 8) return;
  if (master->truePalette) {
    const int n = master->head.paletteSize;
    if (n > 0) {
      master->pixels = AllocPal(master->display, master->colormap, master->head.palette, n);
      if (master->pixels != nullptr) {
        master->colorCount = n;
        return;
      }
      vorn::printError("Error in truePalette alloc.\n");
    }
    // Cleared so that the master's flag agrees with the layout palette built below.
    master->truePalette = 0;
  }
  int* counts[4] = {&master->greys, &master->reds, &master->greens, &master->blues};
  // Each refused round lowers the largest count, the first one on a tie, or resets to two greys,
  // which are accepted, so the loop ends. 8 x 8 x 8 = 512 shrinks through 7 x 7 x 7 = 343 to 6 x 6
  // x 7 = 252; 300 greys are halved to 150.
  for (;;) {
    master->pixels = CreatePal(master->display, master->colormap, nullptr, master->greys, master->reds,
                               master->greens, master->blues);
    if (master->pixels != nullptr) break;
    int* largest = counts[0];
    for (int* c : counts) {
      if (*c > *largest) largest = c;
    }
    if (*largest <= 1) {
      // No layout can be had from these counts: fall back to two greys.
      master->greys = 2;
      master->reds = master->greens = master->blues = 0;
      continue;
    }
    *largest = *largest <= 32 ? *largest - 1 : *largest / 2;
  }
  // Unused counts are zero and must be skipped, or the product would be 0 instead of the length of
  // pixels.
  int product = 1;
  for (int* c : counts) {
    if (*c > 0) product *= *c;
  }
  master->colorCount = product;
}

// Rounds each entry, first cut to top, to the nearest multiple of step: with step 51, 100 becomes
// 51 * (125 / 51) = 102. A step of 0 or less changes nothing.
void Quantification(unsigned char* table, int n, int step, int top) {
  if (step <= 0) return;
  for (int i = 0; i < n; ++i) {
    const int v = table[i] < top ? table[i] : top;
    table[i] = static_cast<unsigned char>(step * ((v + step / 2) / step));
  }
}

// What the rounding to multiples of step leaves over for each index: with step 51, 100 gives -2
// and 120 gives 18.
void QuantificationErr(signed char* table, int n, int step) {
  if (step <= 0) return;
  for (int i = 0; i < n; ++i) table[i] = static_cast<signed char>(i - step * ((step / 2 + i) / step));
}

// Mode 0 is a plain power curve. Mode 1 bends both halves in mirror image around 0.5: gamma 2
// takes 0.25 to 0.125 and 0.75 to 0.875. Other modes return x unchanged.
double fgamma(double x, double gamma, int mode) {
  if (mode == 0) return x > 0 ? std::pow(x + 1e-11, gamma) : 0;
  if (mode == 1) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    if (x < 0.5) return 0.5 * std::pow(x / 0.5 + 1e-11, gamma);
    return 1 - 0.5 * std::pow((1 - x) / 0.5 + 1e-11, gamma);
  }
  return x;
}

// Maps each index, or the value indexMap gives for it, from lo..hi onto outLow..outHigh. outLow
// may exceed outHigh, which reverses the ramp.
void CreateFunctionTable(unsigned char* table, int n, int outLow, int outHigh, double lo, double hi,
                         const unsigned char* indexMap, double gamma, int mode) {
  const double range = hi - lo;
  for (int i = 0; i < n; ++i) {
    double x = indexMap != nullptr ? indexMap[i] : i;
    if (x >= hi) {
      x = vorn::saturateInt(hi);
    } else if (x <= lo) {
      x = vorn::saturateInt(lo);
    }
    float f;
    // An empty range would divide by zero, so the whole table gets outLow.
    if (range == 0) {
      f = static_cast<float>(outLow);
    } else {
      const float g = static_cast<float>(fgamma((x - lo) / range, gamma, mode));
      // The extra 0.999 gives the top code a full share once the fraction is cut off. For 0..255
      // onto 0..3 with gamma 1, 191 gives 2.995 and so 2, 192 gives 3.011 and so 3: 64 inputs per
      // code. Without it, only 255 would reach 3.
      f = g * (static_cast<float>(outHigh) + 0.999f) + (1 - g) * static_cast<float>(outLow);
    }
    int out;
    // The limits swap places when the ramp runs downward, so each direction needs its own clamp.
    if (outLow < outHigh) {
      out = f < outLow ? outLow : (f <= outHigh ? static_cast<int>(f) : outHigh);
    } else {
      out = f > outLow ? outLow : (f < outHigh ? outHigh : static_cast<int>(f));
    }
    table[i] = static_cast<unsigned char>(out < 0 ? 0 : (out > 255 ? 255 : out));
  }
}

}  // extern "C"
