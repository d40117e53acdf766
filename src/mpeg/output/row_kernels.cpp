// The loops are written so that each output plane is one contiguous store per sample: the
// compiler then vectorises them for each target of the clone list. Interleaving goes through
// small blocks of planar values.
#include "mpeg/output/row_kernels.h"

#include <algorithm>

namespace vorn::mpeg {

namespace {

constexpr int kBlock = 256;

[[gnu::always_inline]] inline uint8_t clipped(int v) {
  v = v < 0 ? 0 : v;
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}

[[gnu::always_inline]] inline uint8_t rounded(int sum) {
  return clipped((sum + 128) >> 8);
}

}  // namespace

#define kRowKernel [[gnu::target_clones("avx2", "default")]]

kRowKernel void rgbRow(const ColourRow& m, const uint8_t* __restrict y, const uint8_t* __restrict cb,
                       const uint8_t* __restrict cr, int n, uint8_t* __restrict r, uint8_t* __restrict g,
                       uint8_t* __restrict b) {
  const int crv = m.crv, cbu = m.cbu, cgu = m.cgu, cgv = m.cgv;
  for (int j = 0; j < n; ++j) {
    const int u = cb[j] - 128, v = cr[j] - 128, yy = 76309 * (y[j] - 16);
    r[j] = clipped((yy + crv * v + 32768) >> 16);
    g[j] = clipped((yy - cgu * u - cgv * v + 32768) >> 16);
    b[j] = clipped((yy + cbu * u + 32768) >> 16);
  }
}

kRowKernel void doubleRowMpeg2(const uint8_t* __restrict row, int first, int last, uint8_t* __restrict out) {
  uint8_t odd[kBlock];
  for (int start = first; start < last; start += kBlock) {
    const int n = std::min(kBlock, last - start);
    const uint8_t* s = row + start;
    for (int j = 0; j < n; ++j)
      odd[j] = rounded(21 * (s[j - 2] + s[j + 3]) - 52 * (s[j - 1] + s[j + 2]) + 159 * (s[j] + s[j + 1]));
    uint8_t* o = out + 2 * start;
    for (int j = 0; j < n; ++j) {
      o[2 * j] = s[j];
      o[2 * j + 1] = odd[j];
    }
  }
}

kRowKernel void doubleRowMpeg1(const uint8_t* __restrict row, int first, int last, uint8_t* __restrict out) {
  uint8_t even[kBlock], odd[kBlock];
  for (int start = first; start < last; start += kBlock) {
    const int n = std::min(kBlock, last - start);
    const uint8_t* s = row + start;
    for (int j = 0; j < n; ++j) {
      even[j] =
          rounded(5 * s[j - 3] - 21 * s[j - 2] + 70 * s[j - 1] + 228 * s[j] - 37 * s[j + 1] + 11 * s[j + 2]);
      odd[j] =
          rounded(5 * s[j + 3] - 21 * s[j + 2] + 70 * s[j + 1] + 228 * s[j] - 37 * s[j - 1] + 11 * s[j - 2]);
    }
    uint8_t* o = out + 2 * start;
    for (int j = 0; j < n; ++j) {
      o[2 * j] = even[j];
      o[2 * j + 1] = odd[j];
    }
  }
}

}  // namespace vorn::mpeg
