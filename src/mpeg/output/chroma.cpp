#include "mpeg/output/chroma.h"

#include <algorithm>
#include <array>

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

uint8_t rounded(int sum) {
  return clip255((sum + 128) >> 8);
}

}  // namespace

ColourRow colourRow(int matrixCoefficients) {
  if (matrixCoefficients < 0 || matrixCoefficients > 7) return kInverseTable[kUnspecifiedRow];
  return kInverseTable[matrixCoefficients];
}

void chroma420To422(const uint8_t* in, int width, int n, bool progressive, uint8_t* out) {
  auto progressiveAt = [&](int x, int i) {
    return in[static_cast<size_t>(std::clamp(i, 0, n - 1)) * width + x];
  };
  // An interlaced frame filters within each field: even rows stand in for even rows only.
  auto fieldAt = [&](int x, int i) {
    if (n < 2) return in[x];
    const int row = (i & 1) == 0 ? std::clamp(i, 0, (n - 2) & ~1) : std::clamp(i, 1, (n - 1) | 1);
    return in[static_cast<size_t>(std::min(row, n - 1)) * width + x];
  };
  for (int x = 0; x < width; ++x) {
    auto put = [&](int row, int v) { out[static_cast<size_t>(row) * width + x] = rounded(v); };
    if (progressive) {
      for (int j = 0; j < n; ++j) {
        auto a = [&](int d) { return static_cast<int>(progressiveAt(x, j + d)); };
        put(2 * j, 3 * a(-3) - 16 * a(-2) + 67 * a(-1) + 227 * a(0) - 32 * a(1) + 7 * a(2));
        put(2 * j + 1, 3 * a(3) - 16 * a(2) + 67 * a(1) + 227 * a(0) - 32 * a(-1) + 7 * a(-2));
      }
    } else {
      for (int j = 0; j < n; j += 2) {
        auto a = [&](int d) { return static_cast<int>(fieldAt(x, j + d)); };
        put(2 * j, a(-6) - 7 * a(-4) + 30 * a(-2) + 248 * a(0) - 21 * a(2) + 5 * a(4));
        if (2 * j + 2 < 2 * n)
          put(2 * j + 2, 7 * a(-4) - 35 * a(-2) + 194 * a(0) + 110 * a(2) - 24 * a(4) + 4 * a(6));
        if (2 * j + 1 < 2 * n)
          put(2 * j + 1, 4 * a(-5) - 24 * a(-3) + 110 * a(-1) + 194 * a(1) - 35 * a(3) + 7 * a(5));
        if (2 * j + 3 < 2 * n)
          put(2 * j + 3, 5 * a(-3) - 21 * a(-1) + 248 * a(1) + 30 * a(3) - 7 * a(5) + a(7));
      }
    }
  }
}

void chroma422To444(const uint8_t* in, int width, int rows, bool mpeg2, uint8_t* out) {
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = in + static_cast<size_t>(y) * width;
    uint8_t* o = out + static_cast<size_t>(y) * 2 * width;
    auto a = [&](int i) { return static_cast<int>(row[std::clamp(i, 0, width - 1)]); };
    for (int j = 0; j < width; ++j) {
      if (mpeg2) {
        o[2 * j] = row[j];
        o[2 * j + 1] =
            rounded(21 * (a(j - 2) + a(j + 3)) - 52 * (a(j - 1) + a(j + 2)) + 159 * (a(j) + a(j + 1)));
      } else {
        o[2 * j] = rounded(5 * a(j - 3) - 21 * a(j - 2) + 70 * a(j - 1) + 228 * a(j) - 37 * a(j + 1) +
                           11 * a(j + 2));
        o[2 * j + 1] = rounded(5 * a(j + 3) - 21 * a(j + 2) + 70 * a(j + 1) + 228 * a(j) - 37 * a(j - 1) +
                               11 * a(j - 2));
      }
    }
  }
}

FullChroma fullChroma(const FrameView& frame, const FrameInfo& info) {
  const Geometry& g = info.geometry;
  FullChroma out{frame.plane[1], frame.plane[2], {}};
  if (g.chromaFormat == 3) return out;
  const size_t full = static_cast<size_t>(g.codedWidth) * g.codedHeight;
  const int half = g.codedWidth / 2;
  out.storage.resize(3 * full);
  uint8_t* vertical = out.storage.data();  // Cb then Cr at 4:2:2
  for (int c = 0; c < 2; ++c) {
    uint8_t* v = vertical + c * full / 2;
    if (g.chromaFormat == 1) {
      chroma420To422(frame.plane[1 + c], half, g.chromaHeight, info.progressiveFrame != 0, v);
    } else {
      std::copy_n(frame.plane[1 + c], full / 2, v);
    }
    chroma422To444(v, half, g.codedHeight, info.mpeg2 != 0, out.storage.data() + (1 + c) * full);
  }
  out.cb = out.storage.data() + full;
  out.cr = out.storage.data() + 2 * full;
  return out;
}

}  // namespace vorn::mpeg
