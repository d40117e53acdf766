// A GIF frame drawn over a canvas whose indices belong to another colour table (a frame that
// redraws a rectangle with a local table): one volume palette then shows both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn {

struct ColourTable {
  int size = 0;  // entries, 0 to 256
  uint8_t colours[256][3] = {};
};

bool sameColours(const ColourTable& a, int size, const uint8_t (*colours)[3]);

// The canvas of a GIF image: rows of columns indices, lineBytes apart.
struct GifCanvas {
  uint8_t* bytes = nullptr;
  int rows = 0, columns = 0;
  int64_t lineBytes = 0;
  uint8_t* row(int y) const { return bytes + static_cast<int64_t>(y) * lineBytes; }
};

// The pixels a frame draws within the canvas: an index of the frame's table per pixel of its
// rectangle (clipped to the canvas), -1 where the canvas keeps what it showed (a transparent
// pixel, or one the data did not reach).
struct FramePixels {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<int16_t> index;
  FramePixels(int x, int y, int w, int h)
      : left(x), top(y), width(w), height(h), index(static_cast<size_t>(w) * h, -1) {}
  int16_t& at(int x, int y) { return index[static_cast<size_t>(y - top) * width + (x - left)]; }
  int drawn(int x, int y) const {
    if (x < left || x >= left + width || y < top || y >= top + height) return -1;
    return index[static_cast<size_t>(y - top) * width + (x - left)];
  }
};

// Draws frame (indices of table) over canvas (indices of shown), so that every pixel shows the
// colour other readers show. Afterwards shown is the volume palette: table with its indices
// unchanged, and the colours the canvas keeps in entries the frame does not draw (past the
// table's end first), or the nearest shown colour when 256 entries cannot hold them all. Pixels
// equal to oldKey, which showed nothing, become newKey (the transparent index, -1 none); no
// colour the canvas keeps goes to newKey, so no kept pixel is hidden by it.
void composeFrame(const GifCanvas& canvas, const FramePixels& frame, const ColourTable& table,
                  ColourTable& shown, int oldKey, int newKey);

}  // namespace vorn
