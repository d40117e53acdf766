// Motion-compensated prediction of one block with half-sample interpolation; positions outside a
// store are clamped to its edge, so no damaged vector reads outside it.
#include "mpeg/recon/predict.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn::mpeg {

namespace {

// Runs kernel.operator()<HalfX, HalfY>() for the interpolation case of the half-sample flags, so
// that each case is a loop of its own and the flags are tested once a block.
template <class Kernel>
[[gnu::always_inline]] inline void byCase(int hx, int hy, const Kernel& kernel) {
  switch (hx * 2 + hy) {
    case 0:
      kernel.template operator()<0, 0>();
      break;
    case 1:
      kernel.template operator()<0, 1>();
      break;
    case 2:
      kernel.template operator()<1, 0>();
      break;
    default:
      kernel.template operator()<1, 1>();
  }
}

// Source sample access for one of the four interpolation cases; Clamp selects the edge-safe path.
template <int HalfX, int HalfY, bool Clamp>
void predictKernel(const uint8_t* s, int stride, int sx, int sy, int maxX, int maxY, uint8_t* d, int dstride,
                   int w, int h, bool average) {
  auto at = [&](int col, int row) -> int {
    if constexpr (Clamp) {
      col = std::clamp(col, 0, maxX);
      row = std::clamp(row, 0, maxY);
    }
    return s[row * stride + col];
  };
  for (int j = 0; j < h; ++j) {
    uint8_t* out = d + j * dstride;
    for (int i = 0; i < w; ++i) {
      const int cx = sx + i, cy = sy + j;
      int v;
      if constexpr (HalfX == 0 && HalfY == 0) {
        v = at(cx, cy);
      } else if constexpr (HalfX == 1 && HalfY == 0) {
        v = (at(cx, cy) + at(cx + 1, cy) + 1) >> 1;
      } else if constexpr (HalfX == 0 && HalfY == 1) {
        v = (at(cx, cy) + at(cx, cy + 1) + 1) >> 1;
      } else {
        v = (at(cx, cy) + at(cx + 1, cy) + at(cx, cy + 1) + at(cx + 1, cy + 1) + 2) >> 2;
      }
      out[i] = static_cast<uint8_t>(average ? (out[i] + v + 1) >> 1 : v);
    }
  }
}

// The path of blocks that lie wholly inside the plane: row pointers, no test per sample. A width
// known at compile time (the 16 and 8 of every macroblock) lets the row loop become a few vector
// operations.
template <int HalfX, int HalfY, bool Average, int W>
void insideKernel(const uint8_t* s, int stride, uint8_t* d, int dstride, int width, int h) {
  const int w = W > 0 ? W : width;
  for (int j = 0; j < h; ++j) {
    const uint8_t* a = s + static_cast<ptrdiff_t>(j) * stride;
    const uint8_t* b = HalfY ? a + stride : a;
    uint8_t* out = d + static_cast<ptrdiff_t>(j) * dstride;
    for (int i = 0; i < w; ++i) {
      int v;
      if constexpr (HalfX == 0 && HalfY == 0) {
        v = a[i];
      } else if constexpr (HalfY == 0) {
        v = (a[i] + a[i + 1] + 1) >> 1;
      } else if constexpr (HalfX == 0) {
        v = (a[i] + b[i] + 1) >> 1;
      } else {
        v = (a[i] + a[i + 1] + b[i] + b[i + 1] + 2) >> 2;
      }
      if constexpr (Average) v = (out[i] + v + 1) >> 1;
      out[i] = static_cast<uint8_t>(v);
    }
  }
}

template <bool Average, int W>
void insideOf(int hx, int hy, const uint8_t* s, int stride, uint8_t* d, int dstride, int w, int h) {
  byCase(hx, hy, [&]<int X, int Y>() { insideKernel<X, Y, Average, W>(s, stride, d, dstride, w, h); });
}

template <bool Average>
void inside(int hx, int hy, const uint8_t* s, int stride, uint8_t* d, int dstride, int w, int h) {
  if (w == 16) {
    insideOf<Average, 16>(hx, hy, s, stride, d, dstride, w, h);
  } else if (w == 8) {
    insideOf<Average, 8>(hx, hy, s, stride, d, dstride, w, h);
  } else {
    insideOf<Average, 0>(hx, hy, s, stride, d, dstride, w, h);
  }
}

#if defined(__SSE2__)

// The same predictions on 16 bytes at once, in byte averages: (a + b + 1) >> 1 is the rounding-up
// average itself. The four-sample value (a + b + c + d + 2) >> 2 is the average of the two pair
// averages s and t, one less where s + t is odd and a pair sum was odd: with a + b = 2s - e1 and
// c + d = 2t - e2, the quarter of 2(s + t) + 2 - e1 - e2 drops below the average of s and t
// exactly then.
struct VectorRow {
  __m128i mean;  // the horizontal average (or the samples themselves)
  __m128i odd;   // the low bit of a horizontal pair sum
};

template <int HalfX, int W>
[[gnu::always_inline]] inline __m128i loadRows(const uint8_t* p, ptrdiff_t stride) {
  if constexpr (W == 16) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + HalfX));
  } else {
    // Two 8-sample rows side by side.
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + HalfX));
    const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride + HalfX));
    return _mm_unpacklo_epi64(lo, hi);
  }
}

template <int HalfX, int W>
[[gnu::always_inline]] inline VectorRow vectorRow(const uint8_t* p, ptrdiff_t stride) {
  const __m128i a = loadRows<0, W>(p, stride);
  if constexpr (HalfX == 0) {
    return {a, _mm_setzero_si128()};
  } else {
    const __m128i b = loadRows<1, W>(p, stride);
    return {_mm_avg_epu8(a, b), _mm_xor_si128(a, b)};
  }
}

template <int HalfX>
[[gnu::always_inline]] inline __m128i vertical(const VectorRow& p, const VectorRow& q) {
  const __m128i mean = _mm_avg_epu8(p.mean, q.mean);
  if constexpr (HalfX == 0) return mean;
  const __m128i low = _mm_and_si128(_mm_and_si128(_mm_or_si128(p.odd, q.odd), _mm_xor_si128(p.mean, q.mean)),
                                    _mm_set1_epi8(1));
  return _mm_sub_epi8(mean, low);
}

template <bool Average, int W>
[[gnu::always_inline]] inline void storeRows(uint8_t* out, ptrdiff_t dstride, __m128i v) {
  if constexpr (W == 16) {
    auto* to = reinterpret_cast<__m128i*>(out);
    if constexpr (Average) v = _mm_avg_epu8(_mm_loadu_si128(to), v);
    _mm_storeu_si128(to, v);
  } else {
    auto* first = reinterpret_cast<__m128i*>(out);
    auto* second = reinterpret_cast<__m128i*>(out + dstride);
    if constexpr (Average)
      v = _mm_avg_epu8(_mm_unpacklo_epi64(_mm_loadl_epi64(first), _mm_loadl_epi64(second)), v);
    _mm_storel_epi64(first, v);
    _mm_storel_epi64(second, _mm_unpackhi_epi64(v, v));
  }
}

// W is 16 (a row a step) or 8 (two rows a step, h even); every sample read lies inside the plane.
template <int HalfX, int HalfY, bool Average, int W>
void vectorKernel(const uint8_t* s, ptrdiff_t stride, uint8_t* d, ptrdiff_t dstride, int h) {
  constexpr int kRows = W == 16 ? 1 : 2;
  if constexpr (HalfY == 0) {
    for (int j = 0; j < h; j += kRows) {
      storeRows<Average, W>(d + j * dstride, dstride, vectorRow<HalfX, W>(s + j * stride, stride).mean);
    }
  } else if constexpr (W == 16) {
    VectorRow above = vectorRow<HalfX, W>(s, stride);
    for (int j = 0; j < h; ++j) {
      const VectorRow below = vectorRow<HalfX, W>(s + (j + 1) * stride, stride);
      storeRows<Average, W>(d + j * dstride, dstride, vertical<HalfX>(above, below));
      above = below;
    }
  } else {
    for (int j = 0; j < h; j += 2) {
      const uint8_t* row = s + j * stride;
      storeRows<Average, W>(
          d + j * dstride, dstride,
          vertical<HalfX>(vectorRow<HalfX, W>(row, stride), vectorRow<HalfX, W>(row + stride, stride)));
    }
  }
}

template <bool Average, int W>
void vectorOf(int hx, int hy, const uint8_t* s, ptrdiff_t stride, uint8_t* d, ptrdiff_t dstride, int h) {
  byCase(hx, hy, [&]<int X, int Y>() { vectorKernel<X, Y, Average, W>(s, stride, d, dstride, h); });
}

// The vector kernels where the block is 16 wide, or 8 wide with an even height; false otherwise.
template <bool Average>
bool vectorInside(int hx, int hy, const uint8_t* s, int stride, uint8_t* d, int dstride, int w, int h) {
  if (w == 16) {
    vectorOf<Average, 16>(hx, hy, s, stride, d, dstride, h);
    return true;
  }
  if (w == 8 && h % 2 == 0) {
    vectorOf<Average, 8>(hx, hy, s, stride, d, dstride, h);
    return true;
  }
  return false;
}

#else

template <bool Average>
bool vectorInside(int, int, const uint8_t*, int, uint8_t*, int, int, int) {
  return false;
}

#endif

template <bool Clamp>
void dispatch(int hx, int hy, const uint8_t* s, int stride, int sx, int sy, int maxX, int maxY, uint8_t* d,
              int dstride, int w, int h, bool average) {
  byCase(hx, hy, [&]<int X, int Y>() {
    predictKernel<X, Y, Clamp>(s, stride, sx, sy, maxX, maxY, d, dstride, w, h, average);
  });
}

template <bool Vector>
void predictFrom(const PlaneRef& src, int srcField, const BlockTarget& dst, int dstField, int w, int h, int x,
                 int y, int dx, int dy, bool average) {
  const bool field = srcField >= 0;
  const uint8_t* s = src.base + (field ? srcField * src.width : 0);
  const int stride = field ? 2 * src.width : src.width;
  const int rows = field ? src.height / 2 : src.height;
  uint8_t* d = dst.base + (dstField >= 0 ? dstField * dst.width : 0);
  const int dstride = dstField >= 0 ? 2 * dst.width : dst.width;
  d += y * dstride + x;
  const int sx = x + (dx >> 1), sy = y + (dy >> 1);
  const int hx = dx & 1, hy = dy & 1;
  const int maxX = src.width - 1, maxY = rows - 1;
  // One test per block: the fast path only when every sample read lies inside the plane.
  const bool within = sx >= 0 && sy >= 0 && sx + w - 1 + hx <= maxX && sy + h - 1 + hy <= maxY;
  if (within) {
    const uint8_t* from = s + static_cast<ptrdiff_t>(sy) * stride + sx;
    if (average) {
      if (!Vector || !vectorInside<true>(hx, hy, from, stride, d, dstride, w, h)) {
        inside<true>(hx, hy, from, stride, d, dstride, w, h);
      }
    } else if (!Vector || !vectorInside<false>(hx, hy, from, stride, d, dstride, w, h)) {
      inside<false>(hx, hy, from, stride, d, dstride, w, h);
    }
  } else {
    dispatch<true>(hx, hy, s, stride, sx, sy, maxX, maxY, d, dstride, w, h, average);
  }
}

}  // namespace

void predictBlock(const PlaneRef& src, int srcField, const BlockTarget& dst, int dstField, int w, int h,
                  int x, int y, int dx, int dy, bool average) {
  predictFrom<true>(src, srcField, dst, dstField, w, h, x, y, dx, dy, average);
}

void predictBlockPlain(const PlaneRef& src, int srcField, const BlockTarget& dst, int dstField, int w, int h,
                       int x, int y, int dx, int dy, bool average) {
  predictFrom<false>(src, srcField, dst, dstField, w, h, x, y, dx, dy, average);
}

}  // namespace vorn::mpeg
