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

namespace vorn {

namespace {

constexpr int kRun = 256;  // pixels per pass of the index and blend loops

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

// What the index passes need of a tile, in its own coordinates (the position of data[0] is 0).
struct Geometry {
  double x0, y0;              // scene position of data[0]
  double w, h;                // width and height
  double ix0, ix1, iy0, iy1;  // the input image's first and last column and row
  int width;
  int zero;  // index of the four zero samples after the pixels
};

template <class T>
Geometry geometryOf(const TileBuffer<T>& tile) {
  return {static_cast<double>(tile.x0),
          static_cast<double>(tile.y0),
          static_cast<double>(tile.width),
          static_cast<double>(tile.height),
          static_cast<double>(tile.ix0 - tile.x0),
          static_cast<double>(tile.ix1 - tile.x0),
          static_cast<double>(tile.iy0 - tile.y0),
          static_cast<double>(tile.iy1 - tile.y0),
          tile.width,
          static_cast<int>(static_cast<int64_t>(tile.width) * tile.height)};
}

// Pass 1 of nearest neighbour: the sample of each position, the zero samples outside the
// input, keep[i] where the input has a sample the buffer lacks. Comparisons are bitwise and
// NaN fails every one of them.
[[gnu::target_clones("avx2", "default")]] void nearestIndices(const Geometry& geometry,
                                                              const double* __restrict col,
                                                              const double* __restrict row, int m,
                                                              int* __restrict at, int32_t* __restrict keep) {
  const Geometry g = geometry;  // a local copy: the stores cannot reach it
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
    const Geometry& geometry, const double* __restrict col, const double* __restrict row, int m,
    int* __restrict at, double* __restrict fxs, double* __restrict fys, int32_t* __restrict keep) {
  const Geometry g = geometry;  // a local copy: the stores cannot reach it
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
[[gnu::target_clones("avx2", "default")]] bool allHeld(const Geometry& geometry, const double* __restrict col,
                                                       const double* __restrict row, int m) {
  const double c0 = geometry.x0, c1 = geometry.x0 + geometry.w - 2;
  const double r0 = geometry.y0, r1 = geometry.y0 + geometry.h - 2;
  int64_t held = 1;  // as wide as the comparisons' lanes
  for (int i = 0; i < m; ++i) held &= (col[i] >= c0) & (col[i] <= c1) & (row[i] >= r0) & (row[i] <= r1);
  return held != 0;
}

// Pass 1 of bilinear for a run whose positions are all held.
[[gnu::target_clones("avx2", "default")]] void heldIndices(const Geometry& geometry,
                                                           const double* __restrict col,
                                                           const double* __restrict row, int m,
                                                           int* __restrict at, double* __restrict fxs,
                                                           double* __restrict fys) {
  const Geometry g = geometry;
  for (int i = 0; i < m; ++i) {
    const double c = col[i] - g.x0;
    const double r = row[i] - g.y0;
    const double a = std::floor(c), b = std::floor(r);
    at[i] = static_cast<int>(b) * g.width + static_cast<int>(a);
    fxs[i] = c - a;
    fys[i] = r - b;
  }
}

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

template <class T, class Out>
[[gnu::always_inline]] inline void nearestBody(const TileBuffer<T>& tile, const double* col,
                                               const double* row, int n, Out* out) {
  const Geometry g = geometryOf(tile);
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
  const Geometry g = geometryOf(tile);
  const size_t stride = static_cast<size_t>(tile.width);
  const T* data = tile.data.data();
  int at[kRun];
  double fxs[kRun], fys[kRun], s00[kRun], s01[kRun], s10[kRun], s11[kRun];
  int32_t keep[kRun];
  for (int first = 0; first < n; first += kRun) {
    const int m = n - first < kRun ? n - first : kRun;
    const bool held = allHeld(g, col + first, row + first, m);
    if (held) {
      heldIndices(g, col + first, row + first, m, at, fxs, fys);
    } else {
      bilinearIndices(g, col + first, row + first, m, at, fxs, fys, keep);
    }
    const int32_t* kept = held ? nullptr : keep;
    // The neighbours' cache lines are asked for ahead of the fetch, which would otherwise wait
    // for each: consecutive positions step about a pixel, so every eighth is enough.
    for (int i = 0; i < m; i += 8) {
      __builtin_prefetch(data + at[i]);
      __builtin_prefetch(data + at[i] + stride);
    }
    // Pass 2: the four neighbours; positions that take 0 read the zero samples.
    if constexpr (std::is_same_v<T, uint8_t> && std::endian::native == std::endian::little) {
      uint32_t top[kRun], bottom[kRun];
#pragma GCC unroll 4
      for (int i = 0; i < m; ++i) {
        const T* p = data + at[i];
        uint16_t upper, lower;
        std::memcpy(&upper, p, 2);
        std::memcpy(&lower, p + stride, 2);
        top[i] = upper;
        bottom[i] = lower;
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
