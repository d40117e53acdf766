// Chroma at full resolution for RGB output: the fixed vertical and horizontal interpolation filters,
// progressive or by field, and the colour conversion of one row.
#include "mpeg/output/chroma.h"

#include <algorithm>
#include <array>

#include "mpeg/output/row_kernels.h"

namespace vorn::mpeg {

namespace {

constexpr std::array<ColourRow, 8> kInverseTable = {{
    {117504, 138453, 13954, 34903},
    {117504, 138453, 13954, 34903},
    {104597, 132201, 25675, 53279},
    {104597, 132201, 25675, 53279},
    {104448, 132798, 24759, 53109},
    {104597, 132201, 25675, 53279},
    {104597, 132201, 25675, 53279},
    {117579, 136230, 16907, 35559},
}};
constexpr int kUnspecifiedRow = 2;

}  // namespace

ColourRow colourRow(int matrixCoefficients) {
  if (matrixCoefficients < 0 || matrixCoefficients > 7) return kInverseTable[kUnspecifiedRow];
  return kInverseTable[matrixCoefficients];
}

namespace {

// The rows that stand in for input row i: the nearest of the plane, or of the same field.
int progressiveRow(int i, int n) {
  return std::clamp(i, 0, n - 1);
}
int fieldRow(int i, int n) {
  if (n < 2) return 0;
  const int row = (i & 1) == 0 ? std::clamp(i, 0, (n - 2) & ~1) : std::clamp(i, 1, (n - 1) | 1);
  return std::min(row, n - 1);
}

}  // namespace

void chroma420To422(const uint8_t* in, int width, int n, bool progressive, uint8_t* out) {
  auto row = [&](int i) { return in + static_cast<size_t>(i) * width; };
  auto put = [&](int r, const int(&offsets)[6], const int(&taps)[6], int j, bool field) {
    const uint8_t* rows[6];
    for (int k = 0; k < 6; ++k)
      rows[k] = row(field ? fieldRow(j + offsets[k], n) : progressiveRow(j + offsets[k], n));
    filterRow(rows, taps, width, out + static_cast<size_t>(r) * width);
  };
  if (progressive) {
    for (int j = 0; j < n; ++j) {
      put(2 * j, {-3, -2, -1, 0, 1, 2}, {3, -16, 67, 227, -32, 7}, j, false);
      put(2 * j + 1, {3, 2, 1, 0, -1, -2}, {3, -16, 67, 227, -32, 7}, j, false);
    }
    return;
  }
  // An interlaced frame filters within each field: even rows stand in for even rows only.
  for (int j = 0; j < n; j += 2) {
    put(2 * j, {-6, -4, -2, 0, 2, 4}, {1, -7, 30, 248, -21, 5}, j, true);
    if (2 * j + 2 < 2 * n) put(2 * j + 2, {-4, -2, 0, 2, 4, 6}, {7, -35, 194, 110, -24, 4}, j, true);
    if (2 * j + 1 < 2 * n) put(2 * j + 1, {-5, -3, -1, 1, 3, 5}, {4, -24, 110, 194, -35, 7}, j, true);
    if (2 * j + 3 < 2 * n) put(2 * j + 3, {-3, -1, 1, 3, 5, 7}, {5, -21, 248, 30, -7, 1}, j, true);
  }
}

void chroma422To444(const uint8_t* in, int width, int rows, bool mpeg2, uint8_t* out) {
  // Each row with its edge samples repeated three times on either side, so that the filters'
  // reads past the edges, clamped to the row, are plain reads: the kernels then run the whole row.
  constexpr int kPad = 3;
  if (width <= 0) return;
  std::vector<uint8_t> padded(static_cast<size_t>(width) + 2 * kPad);
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = in + static_cast<size_t>(y) * width;
    std::fill_n(padded.begin(), kPad, row[0]);
    std::copy_n(row, width, padded.begin() + kPad);
    std::fill_n(padded.begin() + kPad + width, kPad, row[width - 1]);
    uint8_t* o = out + static_cast<size_t>(y) * 2 * width;
    if (mpeg2) {
      doubleRowMpeg2(padded.data() + kPad, 0, width, o);
    } else {
      doubleRowMpeg1(padded.data() + kPad, 0, width, o);
    }
  }
}

FullChroma fullChroma(const FrameView& frame, const FrameInfo& info) {
  FullChroma out{nullptr, nullptr, {}};
  const FullChroma planes = fullChroma(frame, info, out.storage);
  out.cb = planes.cb;
  out.cr = planes.cr;
  return out;
}

FullChroma fullChroma(const FrameView& frame, const FrameInfo& info, std::vector<uint8_t>& storage) {
  const Geometry& g = info.geometry;
  FullChroma out{frame.plane[1], frame.plane[2], {}};
  if (g.chromaFormat == 3) return out;
  const size_t full = static_cast<size_t>(g.codedWidth) * g.codedHeight;
  const int half = g.codedWidth / 2;
  if (storage.size() < 3 * full) storage.resize(3 * full);
  uint8_t* vertical = storage.data();  // Cb then Cr at 4:2:2
  for (int c = 0; c < 2; ++c) {
    uint8_t* v = vertical + c * full / 2;
    if (g.chromaFormat == 1) {
      chroma420To422(frame.plane[1 + c], half, g.chromaHeight, info.progressiveFrame != 0, v);
    } else {
      std::copy_n(frame.plane[1 + c], full / 2, v);
    }
    chroma422To444(v, half, g.codedHeight, info.mpeg2 != 0, storage.data() + (1 + c) * full);
  }
  out.cb = storage.data() + full;
  out.cr = storage.data() + 2 * full;
  return out;
}

}  // namespace vorn::mpeg
