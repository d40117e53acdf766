// One record of pixel packing per X visual: how three channel levels (direct colour) or a cell
// number (visuals with allocated cells) become the pixels of an XImage row.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace vorn {

struct PixelPacking {
  int bytesPerPixel = 0;                  // 1, 2, 3 or 4: the XImage's bits per pixel over 8
  bool cells = false;                     // pixels come from allocated colour cells
  uint32_t parts[3][256];                 // direct colour: the ready bits of each channel level
  const unsigned long* pixels = nullptr;  // cells: the allocated pixels
  int pixelCount = 0;
};

// The packing of visual for images of bitsPerPixel; pixels are the cells allocated for the view.
// The 16-bit layout truncates each level to the visual's channel width; deeper channels repeat
// the top bits.
void makePacking(const Visual* visual, int bitsPerPixel, const unsigned long* pixels, int pixelCount,
                 PixelPacking& packing);

// Writes one row of count pixels: direct colour from the three level lines, cells from the cell
// numbers in l0 (held below the cell count). Rows are in the host's byte order.
void packRow(const PixelPacking& packing, const unsigned char* l0, const unsigned char* l1,
             const unsigned char* l2, int count, unsigned char* out);

// Writes count zero pixels (rows outside the image).
void packZeros(const PixelPacking& packing, int count, unsigned char* out);

}  // namespace vorn

namespace vorn {

// The step s when positions [first, end) of a column map read columns map[first] + s (i - first),
// s ≥ 1; 0 when they do not (a zoom that repeats columns, a flip, a map of no such shape).
int mapStep(const int* map, int first, int end);

// Whether each table only moves the sample left, into shifts[c] (parts[c][v] = v << shifts[c]):
// 8-bit channels at byte positions under an identity lookup.
bool tableShifts(const uint32_t (*parts)[256], int* shifts);

// One row straight from byte band-lines through tables that fold each channel's lookup and
// packing (a channel without a band reads any line through a table of zeros): positions
// [first, end) of the column map read the lines, the others get the pixel of sample 0. step is
// mapStep of those positions. shifts, when not null, are the tables' tableShifts: unzoomed rows
// then shift the samples instead of reading the tables.
void packFused(const uint32_t (*parts)[256], const int* shifts, const unsigned char* const* lines,
               const int* map, int first, int end, int step, int count, int bytesPerPixel,
               unsigned char* out);

}  // namespace vorn
