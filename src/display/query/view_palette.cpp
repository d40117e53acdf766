// getIndices and setIndices: the palette a view shows its index band through, read and set
// by index ranges, as X colour names, X-scale or byte components, ramps, or the image's own.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/failure.h"
#include "display/configure/animate.h"
#include "display/configure/configure.h"
#include "display/configure/lookup.h"
#include "display/configure/palette.h"
#include "display/query/query.h"
#include "display/query/view_edit.h"
#include "vorn/core.h"

namespace vorn {

// Reads and edits the palette in the view's head, leaving the image's own palette as the source
// that RESTORE copies from. A setIndices word selects one editor, which changes the entries and
// the palette size, and gimgSetIndicesConfig then runs on the result. Index lists go through
// eachIndexRange, which calls parseIndexRange for each item and passes the bounds to a visitor. A
// palette size of 0 means the view uses no palette, and naming an entry past the end enlarges it.
bool parseIndexRange(const std::string& item, int* a, int* b) {
  int x = 0, y = 0;
  const int got = std::sscanf(item.c_str(), "%d-%d", &x, &y);
  if (got < 1) return false;
  // "12" reads one number and becomes 12-12, while "3-7" reads two. "-5" reads as minus five and
  // fails the range test. The outputs are written only on success.
  if (got == 1) y = x;
  if (x < 0 || y > 255 || y < x) return false;
  *a = x;
  *b = y;
  return true;
}

namespace {

// A Tcl list split for the length of a scope.
struct SplitList {
  int count = 0;
  const char** items = nullptr;
  // Must stay declared after count and items: members are initialised in declaration order, so
  // their defaults are set before Tcl_SplitList fills them.
  bool ok;
  SplitList(Tcl_Interp* interp, const char* text)
      : ok(Tcl_SplitList(interp, text, &count, &items) == TCL_OK) {}
  ~SplitList() {
    // After a failed split items is still null and there is nothing to free.
    if (items != nullptr) Tcl_Free(reinterpret_cast<char*>(items));
  }
  // A copy would free the same block twice.
  SplitList(const SplitList&) = delete;
  SplitList& operator=(const SplitList&) = delete;
};

void restoreImagePalette(GimgMaster* m) {
  if (m->image == nullptr) return;
  m->head.paletteSize = m->image->imageHead.paletteSize;
  // All 256 entries are copied whatever the size, which keeps entries past the end equal to the
  // image's as well.
  std::memcpy(m->head.palette, m->image->imageHead.palette, sizeof m->head.palette);
}

void restoreEntries(GimgMaster* m, const char* list) {
  const ImageHead& own = m->image != nullptr ? m->image->imageHead : m->head;
  if (m->image == nullptr || own.paletteSize <= 0) return;
  // Edits go to a copy, so a bad item later in the list leaves the view's palette and size as they
  // were.
  unsigned char staged[256][3];
  std::memcpy(staged, m->head.palette, sizeof staged);
  int count = m->head.paletteSize;
  const bool ok = eachIndexRange(list, true, [&](int a, int b) {
    // Starting at the old end fills the gap a growing palette would leave: with 10 entries and
    // range 20-22, entries 10 to 19 are copied too and the size becomes 23. Indices beyond the
    // image's palette keep their present colour.
    for (int i = std::min(count, a); i <= b; ++i) {
      if (i < own.paletteSize && (i >= a || i >= count)) std::memcpy(staged[i], own.palette[i], 3);
    }
    if (b >= count) count = b + 1;
    return true;
  });
  if (!ok) fail("index out of range.\n");
  std::memcpy(m->head.palette, staged, sizeof staged);
  m->head.paletteSize = count;
}

void setRamp(GimgMaster* m, const char* word, int argc, const char** argv) {
  if (argc > 5) fail(std::string("Usage: ") + argv[0] + " setIndices " + word + " colorIndices");
  unsigned char ramp[256][3];
  if (stricmp(word, "PSEUDO") == 0) {
    createClrIndices(ramp, 0, 8, 8, 4);
  } else {
    createClrIndices(ramp, 256, 0, 0, 0);
  }
  int low = argc > 3 ? std::atoi(argv[3]) : 0;
  int high = argc > 4 ? std::atoi(argv[4]) : 255;
  // low stops at 254 so that low + 1 is still a valid index when the ends have to be forced apart.
  low = std::clamp(low, 0, 254);
  high = std::min(high, 255);
  if (high <= low) high = low + 1;  // equal ends would divide by zero
  const float factor = 255.0f / static_cast<float>(high - low);
  for (int i = 0; i < 256; ++i) {
    int entry = 255;
    if (i < low) {
      entry = 0;
    } else if (i <= high) {
      // Stretches the ramp over low..high: for 100 and 151 the factor is 5, so entry 110 takes
      // ramp colour 50. Entries below low take the first colour and those above high the last.
      entry = static_cast<int>(static_cast<float>(i - low) * factor + 0.5f);
    }
    std::memcpy(m->head.palette[i], ramp[std::clamp(entry, 0, 255)], 3);
  }
  m->head.paletteSize = 256;
}

// One colour item of X, XRGB or RGB: its indices and colour.
void setColourItem(GimgMaster* m, int format, const char* item) {
  static const char* const kErrors[] = {
      "X Color parse error: ", "XRGB Color parse error: ", "RGB Color parse error: "};
  SplitList parts(m->interp, item);
  // An X item is an index list and a colour name; the other two formats have an index list and
  // three numbers.
  const int want = format == 0 ? 2 : 4;
  if (!parts.ok || parts.count != want) fail(std::string(kErrors[format]) + item);
  unsigned char colour[3];
  if (format == 0) {
    XColor c{};
    if (!XParseColor(m->display, m->colormap, parts.items[1], &c)) fail(std::string(kErrors[0]) + item);
    // X components have 16 bits, and the palette keeps the high byte.
    colour[0] = static_cast<unsigned char>(c.red >> 8);
    colour[1] = static_cast<unsigned char>(c.green >> 8);
    colour[2] = static_cast<unsigned char>(c.blue >> 8);
  } else {
    for (int k = 0; k < 3; ++k) {
      const long v = std::atol(parts.items[k + 1]);
      // XRGB also keeps the high byte, so 51200 becomes 200, which undoes the factor of 256 in
      // printPalette. RGB keeps the low byte, so 300 becomes 44.
      colour[k] = static_cast<unsigned char>(format == 1 ? (v >> 8) & 0xff : v & 0xff);
    }
  }
  // The whole index list is checked before an entry is written, so a bad range leaves this item
  // without effect. Earlier items of the same command stay applied.
  std::vector<std::pair<int, int>> ranges;
  if (!eachIndexRange(parts.items[0], false, [&](int a, int b) {
        ranges.emplace_back(a, b);
        return true;
      })) {
    fail("Invalid color indices.\n");
  }
  for (auto [a, b] : ranges) {
    for (int i = a; i <= b; ++i) std::memcpy(m->head.palette[i], colour, 3);
    if (b >= m->head.paletteSize) m->head.paletteSize = b + 1;
  }
}

// A 1-bit view takes its two colours from palette entries 0 and 1, as options and as Tk colours.
void followTwoColours(GimgMaster* m) {
  char text[2][16];
  for (int k = 0; k < 2; ++k) {
    std::snprintf(text[k], sizeof text[k], "#%02x%02x%02x", m->head.palette[k][0], m->head.palette[k][1],
                  m->head.palette[k][2]);
  }
  const Tk_Uid fg = Tk_GetUid(text[0]), bg = Tk_GetUid(text[1]);
  // Tk keeps one Tk_Uid per distinct string, so comparing the pointers compares the colour texts.
  if (fg == m->foregroundUid && bg == m->backgroundUid) return;
  // Both new colours are obtained before the old ones are released. If either fails, the one
  // already obtained is freed, the error text is cleared and the view keeps its present pair.
  XColor* fgColour = Tk_GetColor(m->interp, m->mainWindow, fg);
  XColor* bgColour = fgColour != nullptr ? Tk_GetColor(m->interp, m->mainWindow, bg) : nullptr;
  if (bgColour == nullptr) {
    if (fgColour != nullptr) Tk_FreeColor(fgColour);
    Tcl_ResetResult(m->interp);
    return;
  }
  if (m->foregroundColor != nullptr) Tk_FreeColor(m->foregroundColor);
  if (m->backgroundColor != nullptr) Tk_FreeColor(m->backgroundColor);
  m->foregroundColor = fgColour;
  m->backgroundColor = bgColour;
  m->foregroundUid = fg;
  m->backgroundUid = bg;
  if (m->windowGC != nullptr) {
    XSetForeground(m->display, m->windowGC, fgColour->pixel);
    XSetBackground(m->display, m->windowGC, bgColour->pixel);
  }
}

void setColours(GimgMaster* m, int format, int argc, const char** argv) {
  if (argc != 4) fail(std::string("Usage: ") + argv[0] + " setIndices " + argv[2] + " colorIndices");
  // A view without a palette first gets a full default one, so entries the command does not name
  // still have defined colours.
  if (m->head.paletteSize <= 0) m->head.paletteSize = createClrIndices(m->head.palette, 256, 0, 0, 0);
  SplitList items(m->interp, argv[3]);
  if (!items.ok) fail(std::string("X Color parse error: ") + argv[3]);
  for (int i = 0; i < items.count; ++i) setColourItem(m, format, items.items[i]);
  if (m->head.bits == 1) followTwoColours(m);
}

}  // namespace
}  // namespace vorn

using namespace vorn;

extern "C" {

// The buffer must hold at least 64 bytes, the limit given to snprintf.
void printPalette(const unsigned char (*palette)[3], int index, char* buffer, int format) {
  const unsigned char* c = palette[index];
  if (format == 0) {
    std::snprintf(buffer, 64, "{%d #%02x%02x%02x} ", index, c[0], c[1], c[2]);
  } else if (format == 1) {
    std::snprintf(buffer, 64, "{%d %ld %ld %ld} ", index, c[0] * 256L, c[1] * 256L, c[2] * 256L);
  } else {
    std::snprintf(buffer, 64, "{%d %d %d %d} ", index, c[0], c[1], c[2]);
  }
}

int gimgGetIndices(GimgMaster* m, int argc, const char** argv) {
  if (argc > 4) fail(std::string("Usage: ") + argv[0] + " getIndice format [indices]");
  int format = 2;
  if (argc > 2) {
    if (stricmp(argv[2], "X") == 0) {
      format = 0;
    } else if (stricmp(argv[2], "XRGB") == 0) {
      format = 1;
    } else if (stricmp(argv[2], "RGB") != 0) {
      fail("Undefined color format.  Must be X, XRGB, or RGB.");
    }
  }
  Tcl_ResetResult(m->interp);
  std::string out;
  char buffer[64];
  // Without a list only the entries in use are printed; a list may name any index in 0..255, even
  // past the palette's size.
  if (argc < 4) {
    for (int i = 0; i < m->head.paletteSize; ++i) {
      printPalette(m->head.palette, i, buffer, format);
      out += buffer;
    }
  } else if (!eachIndexRange(argv[3], true, [&](int a, int b) {
               for (int i = a; i <= b; ++i) {
                 printPalette(m->head.palette, i, buffer, format);
                 out += buffer;
               }
               return true;
             })) {
    // The text is collected first, so a bad item yields an error and no partial listing.
    fail("invalid index specification\n");
  }
  appendResult(m->interp, out);
  return TCL_OK;
}

int gimgSetIndices(GimgMaster* m, int argc, const char** argv) {
  const char* word = argc > 2 ? argv[2] : "RESTORE";
  if (argc == 2 || (stricmp(word, "RESTORE") == 0 && argc == 3)) {
    restoreImagePalette(m);
  } else if (stricmp(word, "RESTORE") == 0) {
    restoreEntries(m, argv[3]);
  } else if (stricmp(word, "NONE") == 0) {
    // Only the size is cleared. The colours stay in the array, but paletteView now reports false.
    m->head.paletteSize = 0;
  } else if (stricmp(word, "PSEUDO") == 0 || stricmp(word, "BW") == 0) {
    setRamp(m, word, argc, argv);
  } else if (stricmp(word, "X") == 0 || stricmp(word, "XRGB") == 0 || stricmp(word, "RGB") == 0) {
    setColours(m, stricmp(word, "X") == 0 ? 0 : stricmp(word, "XRGB") == 0 ? 1 : 2, argc, argv);
  } else {
    // An unknown word puts the usage text in the result and still returns TCL_OK, skipping the
    // configuration step because nothing changed.
    setResult(m->interp, std::string("Usage: ") + argv[0] +
                             " setIndices X|XRGB|RGB|PSEUDO|BW|NONE|RESTORE palList|indiceList\n");
    return TCL_OK;
  }
  return gimgSetIndicesConfig(m);
}

}  // extern "C"
