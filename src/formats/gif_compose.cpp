// Drawing a GIF frame with a colour table of its own over the canvas: the two tables merge into
// one volume palette, and the frame's indices are mapped into it so every pixel keeps its colour.
#include "formats/gif_compose.h"

#include <array>
#include <cstring>
#include <limits>

namespace vorn {

namespace {

constexpr int kEntries = 256;

// The entries of the volume palette being built: which are spoken for, and how many there are.
struct Slots {
  ColourTable& palette;
  std::array<bool, kEntries> taken{};
  int key;  // the transparent index: never given a colour

  bool shows(int k, const uint8_t c[3]) const { return std::memcmp(palette.colours[k], c, 3) == 0; }

  void give(int k, const uint8_t c[3]) {
    std::memcpy(palette.colours[k], c, 3);
    taken[static_cast<size_t>(k)] = true;
    if (k >= palette.size) palette.size = k + 1;
  }

  // A free entry: prefer, else past the frame's table, else one of its entries the frame does
  // not draw; -1 when every entry is taken.
  int freeEntry(int prefer) const {
    auto isFree = [&](int k) { return k != key && !taken[static_cast<size_t>(k)]; };
    if (prefer >= 0 && prefer < kEntries && isFree(prefer)) return prefer;
    for (int k = palette.size; k < kEntries; ++k) {
      if (isFree(k)) return k;
    }
    for (int k = 0; k < palette.size; ++k) {
      if (isFree(k)) return k;
    }
    return -1;
  }

  int nearest(const uint8_t c[3]) const {
    int best = 0;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (int k = 0; k < palette.size; ++k) {
      if (k == key || !taken[static_cast<size_t>(k)]) continue;
      int64_t d = 0;
      for (int i = 0; i < 3; ++i) d += int64_t{palette.colours[k][i] - c[i]} * (palette.colours[k][i] - c[i]);
      if (d < bestDistance) {
        bestDistance = d;
        best = k;
      }
    }
    return best;
  }

  // The entry that shows colour c: one that already does, else a free one, else the nearest.
  int entryFor(const uint8_t c[3], int prefer) {
    if (prefer >= 0 && prefer < palette.size && prefer != key && shows(prefer, c)) {
      taken[static_cast<size_t>(prefer)] = true;
      return prefer;
    }
    for (int k = 0; k < palette.size; ++k) {
      if (k != key && shows(k, c)) {
        taken[static_cast<size_t>(k)] = true;
        return k;
      }
    }
    const int k = freeEntry(prefer);
    if (k < 0) return nearest(c);
    give(k, c);
    return k;
  }
};

}  // namespace

bool sameColours(const ColourTable& a, int size, const uint8_t (*colours)[3]) {
  return a.size == size && (size == 0 || std::memcmp(a.colours, colours, 3 * static_cast<size_t>(size)) == 0);
}

void composeFrame(const GifCanvas& canvas, const FramePixels& frame, const ColourTable& table,
                  ColourTable& shown, int oldKey, int newKey) {
  std::array<bool, kEntries> kept{}, drawn{};
  for (int y = 0; y < canvas.rows; ++y) {
    const uint8_t* row = canvas.row(y);
    for (int x = 0; x < canvas.columns; ++x) {
      const int v = frame.drawn(x, y);
      if (v >= 0) {
        drawn[static_cast<size_t>(v)] = true;
      } else {
        kept[row[x]] = true;
      }
    }
  }
  ColourTable out = table;
  for (int v = kEntries - 1; v >= out.size; --v) {
    if (drawn[static_cast<size_t>(v)]) {
      out.size = v + 1;  // an index past the table's end keeps its place
      break;
    }
  }
  Slots slots{out, drawn, newKey};
  std::array<uint8_t, kEntries> keptTo{}, drawnTo{};
  for (int i = 0; i < kEntries; ++i) drawnTo[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  // The frame's pixels of the transparent index (drawn while transparency is off) move to an
  // entry of their colour, so the key hides none of them.
  if (newKey >= 0 && newKey < kEntries && drawn[static_cast<size_t>(newKey)]) {
    slots.taken[static_cast<size_t>(newKey)] = false;
    drawnTo[static_cast<size_t>(newKey)] = static_cast<uint8_t>(slots.entryFor(table.colours[newKey], -1));
  }
  for (int j = 0; j < kEntries; ++j) {
    if (!kept[static_cast<size_t>(j)]) continue;
    int to = 0;
    if (j == oldKey && newKey >= 0) {
      to = newKey;  // it showed nothing and still shows nothing
    } else {
      to = slots.entryFor(shown.colours[j], j);
    }
    keptTo[static_cast<size_t>(j)] = static_cast<uint8_t>(to);
  }
  for (int y = 0; y < canvas.rows; ++y) {
    uint8_t* row = canvas.row(y);
    for (int x = 0; x < canvas.columns; ++x) {
      const int v = frame.drawn(x, y);
      row[x] = v >= 0 ? drawnTo[static_cast<size_t>(v)] : keptTo[row[x]];
    }
  }
  shown = out;
}

}  // namespace vorn
