// Ordered dithering of decoded pictures into the indices of the fixed 240-colour palette of a
// decoder's display image, by frame or by field.
#include "mpeg/output/dither.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "mpeg/output/chroma.h"

namespace vorn::mpeg {

namespace {

constexpr int kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

struct Levels {
  std::array<uint8_t, 272> y{};  // index value + 8, for -8 to 263
  std::array<uint8_t, 144> u{}, v{};
  constexpr Levels() {
    for (int i = -8; i < 264; ++i) {
      const int level = i <= 15 ? 1 : i >= 240 ? 14 : i >> 4;
      y[i + 8] = static_cast<uint8_t>(level << 4);
    }
    for (int i = 0; i < 144; ++i) {
      const int level = i < 40 ? 0 : ((i - 40) >> 4) < 3 ? (i - 40) >> 4 : 3;
      u[i] = static_cast<uint8_t>(level << 2);
      v[i] = static_cast<uint8_t>(level);
    }
  }
};
constexpr Levels kLevels;

inline uint8_t index(int y, int halfCb, int halfCr, int d) {
  return kLevels.y[y + d] | kLevels.u[halfCb + d] | kLevels.v[halfCr + d];
}

}  // namespace

// The palette index of each sample by arithmetic in place of the level tables, so that the loop
// vectorises: the luminance level is (y + d - 8) >> 4 held to 1..14, each chroma level
// (c + d - 40) >> 4 held to 0..3, as the tables hold them.
[[gnu::target_clones("avx2", "default")]] void ditherRow(const uint8_t* __restrict y,
                                                         const uint8_t* __restrict u,
                                                         const uint8_t* __restrict v,
                                                         const uint8_t* __restrict d, int n,
                                                         uint8_t* __restrict out) {
  for (int c = 0; c < n; ++c) {
    const int dy = (y[c] + d[c] - 8) >> 4, du = (u[c] + d[c] - 40) >> 4, dv = (v[c] + d[c] - 40) >> 4;
    const int ly = dy < 1 ? 1 : dy > 14 ? 14 : dy;
    const int lu = du < 0 ? 0 : du > 3 ? 3 : du;
    const int lv = dv < 0 ? 0 : dv > 3 ? 3 : dv;
    out[c] = static_cast<uint8_t>(ly << 4 | lu << 2 | lv);
  }
}

void ditherRowPlain(const uint8_t* y, const uint8_t* u, const uint8_t* v, const uint8_t* d, int n,
                    uint8_t* out) {
  for (int c = 0; c < n; ++c) out[c] = index(y[c], u[c], v[c], d[c]);
}

namespace {

// Row sources of one output row: luminance from up to two rows mixed in quarters, chroma the
// same from two (already halved) chroma rows.
struct RowMix {
  int y0, y1, yWeight;  // Y = (Y[y0] * (4 - w) + Y[y1] * w) >> 2
  int c0, c1, cWeight;
};

// Cloned as well: the mixing loops around the index loop are half of the row's work.
[[gnu::target_clones("avx2", "default")]] void convertRow(const FrameView& f, const Geometry& g, int r,
                                                          const RowMix& m, uint8_t* scratch, uint8_t* out) {
  const int W = g.codedWidth, CW = g.chromaWidth;
  const uint8_t* ya = f.plane[0] + static_cast<size_t>(m.y0) * W;
  const uint8_t* yb = f.plane[0] + static_cast<size_t>(m.y1) * W;
  const uint8_t* ua = f.plane[1] + static_cast<size_t>(m.c0) * CW;
  const uint8_t* ub = f.plane[1] + static_cast<size_t>(m.c1) * CW;
  const uint8_t* va = f.plane[2] + static_cast<size_t>(m.c0) * CW;
  const uint8_t* vb = f.plane[2] + static_cast<size_t>(m.c1) * CW;
  // (a (4 - w) + b w) >> 2 is the plain sample for w 0 and the truncated mean for w 2. The
  // mixed rows are made first, chroma repeated to full width, with the dither values of the
  // row beside them; the indices then come from one elementwise loop.
  const int yw = m.yWeight, cw = m.cWeight;
  uint8_t* y = scratch;
  uint8_t* u = y + W;
  uint8_t* v = u + W;
  uint8_t* d = v + W;
  for (int c = 0; c < W; ++c) y[c] = static_cast<uint8_t>((ya[c] * (4 - yw) + yb[c] * yw) >> 2);
  const auto mixed = [cw](const uint8_t* a, const uint8_t* b, int c) {
    return static_cast<uint8_t>(((a[c] >> 1) * (4 - cw) + (b[c] >> 1) * cw) >> 2);
  };
  if (g.chromaFormat == 3) {
    for (int c = 0; c < W; ++c) {
      u[c] = mixed(ua, ub, c);
      v[c] = mixed(va, vb, c);
    }
  } else {
    for (int c = 0; c < W / 2; ++c) {
      u[2 * c] = u[2 * c + 1] = mixed(ua, ub, c);
      v[2 * c] = v[2 * c + 1] = mixed(va, vb, c);
    }
  }
  const int* row = kDither[r & 3];
  // The row's four dither values repeated, by doubling copies.
  for (int c = 0; c < 4 && c < W; ++c) d[c] = static_cast<uint8_t>(row[c]);
  for (int filled = 4; filled < W; filled *= 2) std::memcpy(d + filled, d, std::min(filled, W - filled));
  ditherRow(y, u, v, d, W, out);
}

int clampRow(int r, int rows) {
  return r < 0 ? 0 : r >= rows ? rows - 1 : r;
}

RowMix mixFor(DitherMode mode, const Geometry& g, int r) {
  const int H = g.codedHeight, CH = g.chromaHeight;
  const bool c420 = g.chromaFormat == 1;
  switch (mode) {
    case DitherMode::frame: {
      const int c = c420 ? r >> 1 : r;
      return {r, r, 0, c, c, 0};
    }
    case DitherMode::topField: {
      const int k = r >> 1;
      const int chroma = c420 ? 2 * (r >> 2) : 2 * k;
      if ((r & 1) == 0) return {2 * k, 2 * k, 0, chroma, chroma, 0};
      const int below = 2 * k + 2 < H ? 2 * k + 2 : 2 * k;
      return {2 * k, below, 2, chroma, chroma, 0};
    }
    case DitherMode::bottomField: {
      const int k = r >> 1;
      const int chroma = clampRow(c420 ? 2 * (r >> 2) + 1 : 2 * k + 1, CH);
      if (r & 1) return {2 * k + 1, 2 * k + 1, 0, chroma, chroma, 0};
      const int above = k == 0 ? 1 : 2 * k - 1;
      return {above, 2 * k + 1, 2, chroma, chroma, 0};
    }
    case DitherMode::topFieldHiQ: {
      const int gi = r >> 2, phase = r & 3;
      const int a = 4 * gi, b = clampRow(4 * gi + 2, H), e = 4 * gi + 4 < H ? 4 * gi + 4 : b;
      const int p = 2 * gi, n = 2 * gi + 2 < CH ? 2 * gi + 2 : p;
      static constexpr int kChromaWeight[4] = {0, 1, 2, 3};
      RowMix m{};
      switch (phase) {
        case 0:
          m = {a, b, 1, p, n, 0};
          break;
        case 1:
          m = {a, b, 3, p, n, 1};
          break;
        case 2:
          m = {b, e, 1, p, n, 2};
          break;
        default:
          m = {b, e, 3, p, n, 3};
      }
      m.cWeight = kChromaWeight[phase];
      return m;
    }
    case DitherMode::bottomFieldHiQ: {
      // B_m = Y[2m + 1]; row 0 B_0; row 2m+1 (3 B_m + B_m+1) / 4; row 2m+2 (B_m + 3 B_m+1) / 4.
      auto bottom = [&](int m) { return clampRow(2 * m + 1, H); };
      RowMix m{};
      if (r == 0) {
        m.y0 = m.y1 = bottom(0);
      } else if (r & 1) {
        const int k = (r - 1) / 2;
        const int next = 2 * (k + 1) + 1 < H ? k + 1 : k;
        m.y0 = bottom(k);
        m.y1 = bottom(next);
        m.yWeight = 1;
      } else {
        const int k = (r - 2) / 2;
        const int next = 2 * (k + 1) + 1 < H ? k + 1 : k;
        m.y0 = bottom(k);
        m.y1 = bottom(next);
        m.yWeight = 3;
      }
      // Chroma rows 4g-1, 4g, 4g+1, 4g+2 mix p = row 2g-1 and n = row 2g+1.
      const int gi = (r + 1) >> 2, phase = (r + 1) & 3;
      const int n = clampRow(2 * gi + 1, CH), p = gi == 0 ? n : clampRow(2 * gi - 1, CH);
      static constexpr int kWeight[4] = {1, 2, 3, 4};
      m.c0 = p;
      m.c1 = n;
      m.cWeight = kWeight[phase];
      if (m.cWeight == 4) {
        m.c0 = n;
        m.cWeight = 0;
      }
      return m;
    }
  }
  return {};
}

}  // namespace

std::array<PaletteColour, 240> displayPalette(int matrixCoefficients) {
  std::array<PaletteColour, 240> palette{};
  const ColourRow m = colourRow(matrixCoefficients);
  for (int i = 16; i < 240; ++i) {
    const int yLevel = 16 * (i >> 4) + 8;
    const int u = 32 * ((i >> 2) & 3) - 48, v = 32 * (i & 3) - 48;
    const int y = 76309 * (yLevel - 16);
    palette[i] = {clip255((y + m.crv * v + 32768) >> 16), clip255((y - m.cgu * u - m.cgv * v + 32768) >> 16),
                  clip255((y + m.cbu * u + 32768) >> 16)};
  }
  return palette;
}

void ditherPicture(const FrameView& frame, const Geometry& g, DitherMode mode, uint8_t* out) {
  // The mixed rows and dither values of one row at a time, kept from picture to picture.
  thread_local std::vector<uint8_t> scratch;
  scratch.resize(4 * static_cast<size_t>(g.codedWidth));
  for (int r = 0; r < g.codedHeight; ++r) {
    convertRow(frame, g, r, mixFor(mode, g, r), scratch.data(), out + static_cast<size_t>(r) * g.codedWidth);
  }
}

}  // namespace vorn::mpeg
