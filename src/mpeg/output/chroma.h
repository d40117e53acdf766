// Full-resolution chroma for RGB output: the fixed vertical (4:2:0 to 4:2:2) and horizontal
// (4:2:2 to 4:4:4) interpolation filters, and the colour conversion of one sample.
#pragma once

#include <cstdint>
#include <vector>

#include "mpeg/output/frame_sink.h"

namespace vorn::mpeg {

// Doubles a plane of width x rows vertically into out (width x 2 rows).
void chroma420To422(const uint8_t* in, int width, int rows, bool progressiveFrame, uint8_t* out);
// Doubles a plane of width x rows horizontally into out (2 width x rows).
void chroma422To444(const uint8_t* in, int width, int rows, bool mpeg2, uint8_t* out);

// The two chroma planes at the luminance size (codedWidth x codedHeight each).
struct FullChroma {
  const uint8_t* cb;
  const uint8_t* cr;
  std::vector<uint8_t> storage;
};
FullChroma fullChroma(const FrameView& frame, const FrameInfo& info);
// The same in storage kept by the caller (grown as needed, never shrunk).
FullChroma fullChroma(const FrameView& frame, const FrameInfo& info, std::vector<uint8_t>& storage);

// (crv, cbu, cgu, cgv) in 16.16 fixed point for a matrix_coefficients value.
struct ColourRow {
  int crv, cbu, cgu, cgv;
};
ColourRow colourRow(int matrixCoefficients);

inline uint8_t clip255(int v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// One pixel to red, green, blue.
inline void toRgb(const ColourRow& m, int y, int cb, int cr, uint8_t* rgb) {
  const int u = cb - 128, v = cr - 128;
  const int yy = 76309 * (y - 16);
  rgb[0] = clip255((yy + m.crv * v + 32768) >> 16);
  rgb[1] = clip255((yy - m.cgu * u - m.cgv * v + 32768) >> 16);
  rgb[2] = clip255((yy + m.cbu * u + 32768) >> 16);
}

}  // namespace vorn::mpeg
