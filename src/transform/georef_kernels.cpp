// The resampling of one output row of rimage georef: positions by Horner's rule, samples nearest or
// bilinear from a tile buffer that holds zeros wherever the input ends.
#include "transform/georef_kernels.h"

// Comparisons that may meet NaN raise no trap here, so the index passes can be if-converted and
// vectorised; the values computed are the same.
#pragma GCC optimize("no-trapping-math")

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "core/cpu.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vorn {

namespace {

constexpr int kRun = 256;                   // pixels per pass of the index and blend loops
constexpr int kPairReach = 14;              // the farthest index after a window's first whose pair it holds
constexpr float kHalfMargin = 1.0f / 2048;  // four times the float blend's largest error

template <class Out>
inline Out store(double value) {
  if constexpr (std::is_same_v<Out, float>) {
    return static_cast<float>(value);
  } else {
    // Blends of bytes are never negative: halves away from zero, without a call to round; a
    // byte, or its value in 32 bits. Nor do they pass 255.5: the four weights sum to 1 within a
    // few units in the last place, so no clamp is needed.
    const double whole = std::trunc(value);
    const double r = whole + (value - whole >= 0.5 ? 1.0 : 0.0);
    return static_cast<Out>(static_cast<int32_t>(r));
  }
}

// Pass 1 of nearest neighbour: the sample of each position, the zero samples outside the
// input, keep[i] where the input has a sample the buffer lacks. Comparisons are bitwise and
// NaN fails every one of them.
[[gnu::target_clones("avx2", "default")]] void nearestIndices(const TileGeometry& geometry,
                                                              const double* __restrict col,
                                                              const double* __restrict row, int m,
                                                              int* __restrict at, int32_t* __restrict keep) {
  const TileGeometry g = geometry;  // a local copy: the stores cannot reach it
  for (int i = 0; i < m; ++i) {
    const double a = std::floor(col[i] + 0.5 - g.x0);
    const double b = std::floor(row[i] + 0.5 - g.y0);
    const bool near = (a >= g.ix0) & (a <= g.ix1) & (b >= g.iy0) & (b <= g.iy1);
    const bool held = (a >= 0) & (a < g.w) & (b >= 0) & (b < g.h);
    const bool sample = near & held;
    const double sa = sample ? a : 0, sb = sample ? b : 0;
    at[i] = sample ? static_cast<int>(sb) * g.width + static_cast<int>(sa) : g.zero;
    keep[i] = near & !held;
  }
}

// Pass 1 of bilinear: the upper-left neighbour and the weights of each position.
[[gnu::target_clones("avx2", "default")]] void bilinearIndices(
    const TileGeometry& geometry, const double* __restrict col, const double* __restrict row, int m,
    int* __restrict at, double* __restrict fxs, double* __restrict fys, int32_t* __restrict keep) {
  const TileGeometry g = geometry;  // a local copy: the stores cannot reach it
  for (int i = 0; i < m; ++i) {
    const double c = col[i] - g.x0;
    const double r = row[i] - g.y0;
    const double a = std::floor(c), b = std::floor(r);
    const bool near = (a >= g.ix0 - 1) & (a <= g.ix1) & (b >= g.iy0 - 1) & (b <= g.iy1);
    // Held implies near, the buffer lying within one pixel of the input; a + 1 < w for a whole a.
    const bool held = (a >= 0) & (a <= g.w - 2) & (b >= 0) & (b <= g.h - 2);
    const double sa = held ? a : 0, sb = held ? b : 0;
    at[i] = held ? static_cast<int>(sb) * g.width + static_cast<int>(sa) : g.zero;
    fxs[i] = held ? c - a : 0;
    fys[i] = held ? r - b : 0;
    keep[i] = near & !held;
  }
}

// Whether every position of the run has its four neighbours in the buffer. Rounding the offsets
// from the buffer's origin keeps their order, so a position within [x0, x0 + w − 2] × [y0, y0 +
// h − 2] is held; NaN fails.
[[gnu::target_clones("avx2", "default")]] bool allHeld(const TileGeometry& geometry,
                                                       const double* __restrict col,
                                                       const double* __restrict row, int m) {
  const double c0 = geometry.x0, c1 = geometry.x0 + geometry.w - 2;
  const double r0 = geometry.y0, r1 = geometry.y0 + geometry.h - 2;
  int64_t held = 1;  // as wide as the comparisons' lanes
  for (int i = 0; i < m; ++i) held &= (col[i] >= c0) & (col[i] <= c1) & (row[i] >= r0) & (row[i] <= r1);
  return held != 0;
}

// Pass 1 of bilinear for a run whose positions are all held.
[[gnu::target_clones("avx2", "default")]] void heldIndices(const TileGeometry& geometry,
                                                           const double* __restrict col,
                                                           const double* __restrict row, int m,
                                                           int* __restrict at, double* __restrict fxs,
                                                           double* __restrict fys) {
  const TileGeometry g = geometry;
  for (int i = 0; i < m; ++i) {
    const double c = col[i] - g.x0;
    const double r = row[i] - g.y0;
    const double a = std::floor(c), b = std::floor(r);
    at[i] = static_cast<int>(b) * g.width + static_cast<int>(a);
    fxs[i] = c - a;
    fys[i] = r - b;
  }
}

#if defined(__x86_64__)

// The held test and pass 1 together, four positions a step; the indices of positions that are
// not held are computed too, but then none is used.
[[gnu::target("avx2")]] bool heldBilinearIndicesAvx2(const TileGeometry& geometry, const double* col,
                                                     const double* row, int m, int* at, double* fxs,
                                                     double* fys) {
  const TileGeometry g = geometry;
  const __m256d x0 = _mm256_set1_pd(g.x0), y0 = _mm256_set1_pd(g.y0);
  const __m256d c1 = _mm256_set1_pd(g.x0 + g.w - 2), r1 = _mm256_set1_pd(g.y0 + g.h - 2);
  const __m256d width = _mm256_set1_pd(g.width);
  __m256d held = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  int i = 0;
  for (; i + 4 <= m; i += 4) {
    const __m256d cs = _mm256_loadu_pd(col + i), rs = _mm256_loadu_pd(row + i);
    held = _mm256_and_pd(held,
                         _mm256_and_pd(_mm256_cmp_pd(cs, x0, _CMP_GE_OQ), _mm256_cmp_pd(cs, c1, _CMP_LE_OQ)));
    held = _mm256_and_pd(held,
                         _mm256_and_pd(_mm256_cmp_pd(rs, y0, _CMP_GE_OQ), _mm256_cmp_pd(rs, r1, _CMP_LE_OQ)));
    const __m256d c = _mm256_sub_pd(cs, x0), r = _mm256_sub_pd(rs, y0);
    const __m256d a = _mm256_floor_pd(c), b = _mm256_floor_pd(r);
    // b·width + a is a whole number far below 2^53, so exact in double.
    const __m256d index = _mm256_add_pd(_mm256_mul_pd(b, width), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i), _mm256_cvttpd_epi32(index));
    _mm256_storeu_pd(fxs + i, _mm256_sub_pd(c, a));
    _mm256_storeu_pd(fys + i, _mm256_sub_pd(r, b));
  }
  if (_mm256_movemask_pd(held) != 0xF) return false;
  return heldBilinearIndicesPlain(g, col + i, row + i, m - i, at + i, fxs + i, fys + i);
}

#else

bool heldBilinearIndicesAvx2(const TileGeometry& g, const double* col, const double* row, int m, int* at,
                             double* fxs, double* fys) {
  return heldBilinearIndicesPlain(g, col, row, m, at, fxs, fys);
}

#endif

const auto kHeldIndices = chosenKernel(heldBilinearIndicesAvx2, heldBilinearIndicesPlain);

// Pass 3 of bilinear: the weighted sum of each position's neighbours, in the defined order.
// fetch(i) gives the four neighbours of position i; keep is null where no position keeps its old
// value.
struct Neighbours {
  double s00, s01, s10, s11;
};

template <class Out, class Fetch>
[[gnu::always_inline]] inline void blendBody(Fetch fetch, const double* fxs, const double* fys,
                                             const int32_t* keep, int m, Out* o) {
  const auto blendOne = [&](int i) {
    const double fx = fxs[i], fy = fys[i];
    const Neighbours s = fetch(i);
    return s.s00 * (1 - fx) * (1 - fy) + s.s01 * fx * (1 - fy) + s.s10 * (1 - fx) * fy + s.s11 * fx * fy;
  };
  if constexpr (std::is_same_v<Out, uint8_t>) {
    // The blend in 32-bit lanes beside the doubles, then the bytes apart, so that neither loop
    // carries vectors of both widths.
    int32_t values[kRun];
    for (int i = 0; i < m; ++i) values[i] = store<int32_t>(blendOne(i));
    if (keep == nullptr) {
      for (int i = 0; i < m; ++i) o[i] = static_cast<uint8_t>(values[i]);
      return;
    }
    for (int i = 0; i < m; ++i) {
      const uint8_t mask = static_cast<uint8_t>(-keep[i]);  // all ones where the old value stays
      o[i] = static_cast<uint8_t>((o[i] & mask) | (static_cast<uint8_t>(values[i]) & ~mask));
    }
  } else if (keep == nullptr) {
    for (int i = 0; i < m; ++i) o[i] = store<Out>(blendOne(i));
  } else {
    for (int i = 0; i < m; ++i) {
      const Out value = store<Out>(blendOne(i));
      const Out old = o[i];
      o[i] = keep[i] ? old : value;
    }
  }
}

// Neighbours as doubles, four arrays.
template <class Out>
[[gnu::always_inline]] inline void blendDoubles(const double* s00, const double* s01, const double* s10,
                                                const double* s11, const double* fxs, const double* fys,
                                                const int32_t* keep, int m, Out* o) {
  blendBody([=](int i) { return Neighbours{s00[i], s01[i], s10[i], s11[i]}; }, fxs, fys, keep, m, o);
}

// Byte neighbours fetched two at a time: the low byte of a pair is the left neighbour (pairs
// are loaded as little-endian words, and held in 32 bits so that the blend's lanes match those
// of its other 32-bit values).
template <class Out>
[[gnu::always_inline]] inline void blendPairsBody(const uint32_t* top, const uint32_t* bottom,
                                                  const double* fxs, const double* fys, const int32_t* keep,
                                                  int m, Out* o) {
  const auto fetch = [=](int i) {
    return Neighbours{static_cast<double>(top[i] & 0xFF), static_cast<double>(top[i] >> 8),
                      static_cast<double>(bottom[i] & 0xFF), static_cast<double>(bottom[i] >> 8)};
  };
  blendBody(fetch, fxs, fys, keep, m, o);
}

// The argument is a type, which cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define VORN_BLEND_KERNELS(Out)                                                                          \
  [[gnu::target_clones("avx2", "default")]] void blend(                                                  \
      const double* s00, const double* s01, const double* s10, const double* s11, const double* fxs,     \
      const double* fys, const int32_t* keep, int m, Out* o) {                                           \
    blendDoubles(s00, s01, s10, s11, fxs, fys, keep, m, o);                                              \
  }                                                                                                      \
  [[gnu::target_clones("avx2", "default")]] void blendPairs(const uint32_t* top, const uint32_t* bottom, \
                                                            const double* fxs, const double* fys,        \
                                                            const int32_t* keep, int m, Out* o) {        \
    blendPairsBody(top, bottom, fxs, fys, keep, m, o);                                                   \
  }
// NOLINTEND(bugprone-macro-parentheses)

VORN_BLEND_KERNELS(uint8_t)
VORN_BLEND_KERNELS(float)
#undef VORN_BLEND_KERNELS

#if defined(__x86_64__)

// The 16 samples from first in the low half, those from second in the high half.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i pairWindows(const uint8_t* p, int first,
                                                                       int second) {
  return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + second),
                             reinterpret_cast<const __m128i*>(p + first));
}

// Eight indices a step, four in each half of the vectors: where the four of each half lie within
// kPairReach samples after their first, the pairs of a half come by one shuffle of the 16 samples
// from that first index, and of the 16 below them; other steps load their pairs one at a time.
[[gnu::target("avx2")]] void fetchBytePairsAvx2(const uint8_t* data, int stride, const int* at, int m,
                                                uint32_t* top, uint32_t* bottom) {
  const __m256i reach = _mm256_set1_epi32(kPairReach);
  const __m256i pairs = _mm256_set1_epi32(0x80800100);  // bytes d, d + 1, then zeros
  int i = 0;
  for (; i + 8 <= m; i += 8) {
    const __m256i ats = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i));
    const int first = at[i], second = at[i + 4];
    const __m256i d =
        _mm256_sub_epi32(ats, _mm256_setr_epi32(first, first, first, first, second, second, second, second));
    const int near = _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_min_epu32(d, reach), d));
    if (near != -1) {
      fetchBytePairsPlain(data, stride, at + i, 8, top + i, bottom + i);
      continue;
    }
    const __m256i control = _mm256_add_epi32(_mm256_or_si256(d, _mm256_slli_epi32(d, 8)), pairs);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(top + i),
                        _mm256_shuffle_epi8(pairWindows(data, first, second), control));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bottom + i),
                        _mm256_shuffle_epi8(pairWindows(data + stride, first, second), control));
  }
  fetchBytePairsPlain(data, stride, at + i, m - i, top + i, bottom + i);
}

#else

void fetchBytePairsAvx2(const uint8_t* data, int stride, const int* at, int m, uint32_t* top,
                        uint32_t* bottom) {
  fetchBytePairsPlain(data, stride, at, m, top, bottom);
}

#endif

const auto kFetchBytePairs = chosenKernel(fetchBytePairsAvx2, fetchBytePairsPlain);

#if defined(__x86_64__)

[[gnu::target("avx2"), gnu::always_inline]] inline __m256 eightFloats(const double* p) {
  return _mm256_set_m128(_mm256_cvtpd_ps(_mm256_loadu_pd(p + 4)), _mm256_cvtpd_ps(_mm256_loadu_pd(p)));
}

// The blend in float, eight positions a step, as two steps along a row and one between them. Its
// value lies within 1.2e-4 of the blend in double (weights rounded to float, and five roundings,
// each at most 2^-17 below 256), whose byte is that of the nearest whole number, halves up. So
// where the float value plus one half lies farther than kHalfMargin from a whole number, its
// floor is the defined byte; a step with a value nearer takes the blend in double.
[[gnu::target("avx2")]] void blendHeldBytesAvx2(const uint32_t* top, const uint32_t* bottom,
                                                const double* fxs, const double* fys, int m, uint8_t* out) {
  const __m256i low = _mm256_set1_epi32(0xFF);
  const __m256 half = _mm256_set1_ps(0.5f);
  const __m256 below = _mm256_set1_ps(kHalfMargin), above = _mm256_set1_ps(1.0f - kHalfMargin);
  int i = 0;
  for (; i + 8 <= m; i += 8) {
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
    const __m256 s00 = _mm256_cvtepi32_ps(_mm256_and_si256(t, low));
    const __m256 s01 = _mm256_cvtepi32_ps(_mm256_srli_epi32(t, 8));
    const __m256 s10 = _mm256_cvtepi32_ps(_mm256_and_si256(b, low));
    const __m256 s11 = _mm256_cvtepi32_ps(_mm256_srli_epi32(b, 8));
    const __m256 fx = eightFloats(fxs + i), fy = eightFloats(fys + i);
    const __m256 upper = _mm256_add_ps(s00, _mm256_mul_ps(fx, _mm256_sub_ps(s01, s00)));
    const __m256 lower = _mm256_add_ps(s10, _mm256_mul_ps(fx, _mm256_sub_ps(s11, s10)));
    const __m256 w =
        _mm256_add_ps(_mm256_add_ps(upper, _mm256_mul_ps(fy, _mm256_sub_ps(lower, upper))), half);
    const __m256 whole = _mm256_floor_ps(w);
    const __m256 f = _mm256_sub_ps(w, whole);
    const __m256 near =
        _mm256_or_ps(_mm256_cmp_ps(f, below, _CMP_LT_OQ), _mm256_cmp_ps(f, above, _CMP_GT_OQ));
    if (_mm256_movemask_ps(near) != 0) {
      blendPairs(top + i, bottom + i, fxs + i, fys + i, nullptr, 8, out + i);
      continue;
    }
    const __m256i q = _mm256_cvttps_epi32(whole);
    const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
  }
  blendPairs(top + i, bottom + i, fxs + i, fys + i, nullptr, m - i, out + i);
}

#else

void blendHeldBytesAvx2(const uint32_t* top, const uint32_t* bottom, const double* fxs, const double* fys,
                        int m, uint8_t* out) {
  blendHeldBytesPlain(top, bottom, fxs, fys, m, out);
}

#endif

const auto kBlendHeldBytes = chosenKernel(blendHeldBytesAvx2, blendHeldBytesPlain);

template <class T, class Out>
[[gnu::always_inline]] inline void nearestBody(const TileBuffer<T>& tile, const double* col,
                                               const double* row, int n, Out* out) {
  const TileGeometry g = geometryOf(tile);
  const T* data = tile.data.data();
  int at[kRun];
  int32_t keep[kRun];
  for (int first = 0; first < n; first += kRun) {
    const int m = n - first < kRun ? n - first : kRun;
    nearestIndices(g, col + first, row + first, m, at, keep);
    Out* o = out + first;
    for (int i = 0; i < m; ++i) {
      const Out v = static_cast<Out>(data[at[i]]);
      const Out old = o[i];
      o[i] = keep[i] ? old : v;
    }
  }
}

template <class T, class Out>
[[gnu::always_inline]] inline void bilinearBody(const TileBuffer<T>& tile, const double* col,
                                                const double* row, int n, Out* out) {
  const TileGeometry g = geometryOf(tile);
  const size_t stride = static_cast<size_t>(tile.width);
  const T* data = tile.data.data();
  int at[kRun];
  double fxs[kRun], fys[kRun], s00[kRun], s01[kRun], s10[kRun], s11[kRun];
  int32_t keep[kRun];
  for (int first = 0; first < n; first += kRun) {
    const int m = n - first < kRun ? n - first : kRun;
    const bool held = kHeldIndices(g, col + first, row + first, m, at, fxs, fys);
    if (!held) bilinearIndices(g, col + first, row + first, m, at, fxs, fys, keep);
    const int32_t* kept = held ? nullptr : keep;
    // The neighbours' cache lines are asked for ahead of the fetch, which would otherwise wait
    // for each: consecutive positions step about a pixel, so every eighth is enough.
    for (int i = 0; i < m; i += 8) {
      __builtin_prefetch(data + at[i]);
      __builtin_prefetch(data + at[i] + stride);
    }
    // Pass 2: the four neighbours; positions that take 0 read the zero samples.
    if constexpr (std::is_same_v<T, uint8_t>) {
      uint32_t top[kRun], bottom[kRun];
      kFetchBytePairs(data, tile.width, at, m, top, bottom);
      if constexpr (std::is_same_v<Out, uint8_t>) {
        if (held) {
          kBlendHeldBytes(top, bottom, fxs, fys, m, out + first);
          continue;
        }
      }
      blendPairs(top, bottom, fxs, fys, kept, m, out + first);
      continue;
    }
    for (int i = 0; i < m; ++i) {
      const T* p = data + at[i];
      s00[i] = static_cast<double>(p[0]);
      s01[i] = static_cast<double>(p[1]);
      s10[i] = static_cast<double>(p[stride]);
      s11[i] = static_cast<double>(p[stride + 1]);
    }
    blend(s00, s01, s10, s11, fxs, fys, kept, m, out + first);
  }
}

// The arguments are types, which cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define VORN_GEOREF_KERNELS(T, Out)                                                                     \
  [[gnu::target_clones("avx2", "default")]] void nearest(const TileBuffer<T>& tile, const double* col,  \
                                                         const double* row, int n, Out* out) {          \
    nearestBody(tile, col, row, n, out);                                                                \
  }                                                                                                     \
  [[gnu::target_clones("avx2", "default")]] void bilinear(const TileBuffer<T>& tile, const double* col, \
                                                          const double* row, int n, Out* out) {         \
    bilinearBody(tile, col, row, n, out);                                                               \
  }
// NOLINTEND(bugprone-macro-parentheses)

VORN_GEOREF_KERNELS(uint8_t, uint8_t)
VORN_GEOREF_KERNELS(uint8_t, float)
VORN_GEOREF_KERNELS(float, float)
#undef VORN_GEOREF_KERNELS

template <class T, class Out>
void resample(const TileBuffer<T>& tile, Resampling method, const double* col, const double* row, int n,
              Out* out) {
  if (method == Resampling::nearest) {
    nearest(tile, col, row, n, out);
  } else {
    bilinear(tile, col, row, n, out);
  }
}

}  // namespace

namespace {

// Horner's rule for polynomials of Count coefficients, each position whole in registers.
template <int Count>
[[gnu::always_inline]] inline void positionsOf(const CoefficientPair* pairs, double t0, double step,
                                               int first, int n, double* __restrict col,
                                               double* __restrict row) {
  double cs[Count], rs[Count];
  for (int k = 0; k < Count; ++k) {
    cs[k] = pairs[k].column;
    rs[k] = pairs[k].row;
  }
  for (int i = 0; i < n; ++i) {
    const double t = t0 + static_cast<double>(first + i) * step;
    double c = cs[Count - 1], r = rs[Count - 1];
    for (int k = Count - 2; k >= 0; --k) {
      c = c * t + cs[k];
      r = r * t + rs[k];
    }
    col[i] = c;
    row[i] = r;
  }
}

// Horner's rule one coefficient at a time over the whole row, for any count.
[[gnu::always_inline]] inline void positionsOfAny(const CoefficientPair* pairs, int count, double t0,
                                                  double step, int first, int n, double* __restrict col,
                                                  double* __restrict row) {
  const double c0 = pairs[count - 1].column, r0 = pairs[count - 1].row;
  for (int i = 0; i < n; ++i) {
    col[i] = c0;
    row[i] = r0;
  }
  for (int k = count - 2; k >= 0; --k) {
    const double c = pairs[k].column, r = pairs[k].row;
    for (int i = 0; i < n; ++i) {
      const double t = t0 + static_cast<double>(first + i) * step;
      col[i] = col[i] * t + c;
      row[i] = row[i] * t + r;
    }
  }
}

}  // namespace

// The positions side by side across the row; every position takes the same operations as alone.
[[gnu::target_clones("avx2", "default")]] void rowPositions(const CoefficientPair* pairs, int count,
                                                            double t0, double step, int first, int n,
                                                            double* __restrict col, double* __restrict row) {
  switch (count) {
    case 2:
      positionsOf<2>(pairs, t0, step, first, n, col, row);
      break;
    case 3:
      positionsOf<3>(pairs, t0, step, first, n, col, row);
      break;
    case 4:
      positionsOf<4>(pairs, t0, step, first, n, col, row);
      break;
    default:
      positionsOfAny(pairs, count, t0, step, first, n, col, row);
      break;
  }
}

bool heldBilinearIndicesPlain(const TileGeometry& g, const double* col, const double* row, int m, int* at,
                              double* fxs, double* fys) {
  if (!allHeld(g, col, row, m)) return false;
  heldIndices(g, col, row, m, at, fxs, fys);
  return true;
}

bool heldBilinearIndices(const TileGeometry& g, const double* col, const double* row, int m, int* at,
                         double* fxs, double* fys) {
  return kHeldIndices(g, col, row, m, at, fxs, fys);
}

void fetchBytePairsPlain(const uint8_t* data, int stride, const int* at, int m, uint32_t* top,
                         uint32_t* bottom) {
  for (int i = 0; i < m; ++i) {
    const uint8_t* p = data + at[i];
    top[i] = static_cast<uint32_t>(p[0] | p[1] << 8);
    bottom[i] = static_cast<uint32_t>(p[stride] | p[stride + 1] << 8);
  }
}

void fetchBytePairs(const uint8_t* data, int stride, const int* at, int m, uint32_t* top, uint32_t* bottom) {
  kFetchBytePairs(data, stride, at, m, top, bottom);
}

void blendHeldBytesPlain(const uint32_t* top, const uint32_t* bottom, const double* fxs, const double* fys,
                         int m, uint8_t* out) {
  for (int first = 0; first < m; first += kRun) {
    const int n = std::min(kRun, m - first);
    blendPairs(top + first, bottom + first, fxs + first, fys + first, nullptr, n, out + first);
  }
}

void blendHeldBytes(const uint32_t* top, const uint32_t* bottom, const double* fxs, const double* fys, int m,
                    uint8_t* out) {
  kBlendHeldBytes(top, bottom, fxs, fys, m, out);
}

void resampleRow(const TileBuffer<uint8_t>& tile, Resampling method, const double* col, const double* row,
                 int n, uint8_t* out) {
  resample(tile, method, col, row, n, out);
}
void resampleRow(const TileBuffer<uint8_t>& tile, Resampling method, const double* col, const double* row,
                 int n, float* out) {
  resample(tile, method, col, row, n, out);
}
void resampleRow(const TileBuffer<float>& tile, Resampling method, const double* col, const double* row,
                 int n, float* out) {
  resample(tile, method, col, row, n, out);
}

}  // namespace vorn
