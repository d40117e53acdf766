#include "transform/georef_kernels.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace vorn {

namespace {

constexpr int kRun = 256;  // pixels per pass of the index and blend loops

template <class Out>
inline Out store(double value) {
  if constexpr (std::is_same_v<Out, float>) {
    return static_cast<float>(value);
  } else {
    // Blends of bytes are never negative: halves away from zero, without a call to round.
    const double whole = std::trunc(value);
    const double r = whole + (value - whole >= 0.5 ? 1.0 : 0.0);
    return static_cast<uint8_t>(std::min(r, 255.0));
  }
}

// Index of the four zero samples after a tile's pixels, used by positions that take 0.
template <class T>
int64_t zeroIndex(const TileBuffer<T>& tile) {
  return static_cast<int64_t>(tile.width) * tile.height;
}

template <class T, class Out>
[[gnu::always_inline]] inline void nearestBody(const TileBuffer<T>& tile, const double* col,
                                               const double* row, int n, Out* out) {
  const double w = tile.width, h = tile.height;
  const double ix0 = static_cast<double>(tile.ix0 - tile.x0), ix1 = static_cast<double>(tile.ix1 - tile.x0);
  const double iy0 = static_cast<double>(tile.iy0 - tile.y0), iy1 = static_cast<double>(tile.iy1 - tile.y0);
  const double x0 = static_cast<double>(tile.x0), y0 = static_cast<double>(tile.y0);
  const int zero = static_cast<int>(zeroIndex(tile));
  const T* data = tile.data.data();
  int at[kRun];
  bool keep[kRun];
  for (int first = 0; first < n; first += kRun) {
    const int m = n - first < kRun ? n - first : kRun;
    for (int i = 0; i < m; ++i) {
      const double a = std::floor(col[first + i] + 0.5 - x0);
      const double b = std::floor(row[first + i] + 0.5 - y0);
      // Written so that NaN fails every test.
      const bool near = (a >= ix0) & (a <= ix1) & (b >= iy0) & (b <= iy1);
      const bool held = (a >= 0) & (a < w) & (b >= 0) & (b < h);
      const bool sample = near & held;
      const double sa = sample ? a : 0, sb = sample ? b : 0;
      at[i] = sample ? static_cast<int>(sb) * tile.width + static_cast<int>(sa) : zero;
      keep[i] = near & !held;
    }
    Out* o = out + first;
    for (int i = 0; i < m; ++i) {
      const Out v = static_cast<Out>(data[at[i]]);
      o[i] = keep[i] ? o[i] : v;
    }
  }
}

template <class T, class Out>
[[gnu::always_inline]] inline void bilinearBody(const TileBuffer<T>& tile, const double* col,
                                                const double* row, int n, Out* out) {
  const double w = tile.width, h = tile.height;
  const double ix0 = static_cast<double>(tile.ix0 - tile.x0) - 1,
               ix1 = static_cast<double>(tile.ix1 - tile.x0);
  const double iy0 = static_cast<double>(tile.iy0 - tile.y0) - 1,
               iy1 = static_cast<double>(tile.iy1 - tile.y0);
  const double x0 = static_cast<double>(tile.x0), y0 = static_cast<double>(tile.y0);
  const size_t stride = static_cast<size_t>(tile.width);
  const int zero = static_cast<int>(zeroIndex(tile));
  const T* data = tile.data.data();
  int at[kRun];
  double fxs[kRun], fys[kRun];
  bool keep[kRun];
  for (int first = 0; first < n; first += kRun) {
    const int m = n - first < kRun ? n - first : kRun;
    // Pass 1: the upper-left neighbour and the weights of each position.
    for (int i = 0; i < m; ++i) {
      const double c = col[first + i] - x0;
      const double r = row[first + i] - y0;
      const double a = std::floor(c), b = std::floor(r);
      // Bitwise, so the loop has no branch; NaN fails every comparison.
      const bool near = (a >= ix0) & (a <= ix1) & (b >= iy0) & (b <= iy1);
      const bool held = (a >= 0) & (a + 1 < w) & (b >= 0) & (b + 1 < h);
      const bool sample = near & held;
      const double sa = sample ? a : 0, sb = sample ? b : 0;
      at[i] = sample ? static_cast<int>(sb) * tile.width + static_cast<int>(sa) : zero;
      fxs[i] = sample ? c - a : 0;
      fys[i] = sample ? r - b : 0;
      keep[i] = near & !held;
    }
    // Pass 2: the blend; positions that take 0 read the zero samples.
    Out* o = out + first;
    for (int i = 0; i < m; ++i) {
      const T* p = data + at[i];
      const double fx = fxs[i], fy = fys[i];
      const double v =
          static_cast<double>(p[0]) * (1 - fx) * (1 - fy) + static_cast<double>(p[1]) * fx * (1 - fy) +
          static_cast<double>(p[stride]) * (1 - fx) * fy + static_cast<double>(p[stride + 1]) * fx * fy;
      const Out value = store<Out>(v);
      o[i] = keep[i] ? o[i] : value;
    }
  }
}

#define VORN_GEOREF_KERNELS(T, Out)                                                                     \
  [[gnu::target_clones("avx2", "default")]] void nearest(const TileBuffer<T>& tile, const double* col,  \
                                                         const double* row, int n, Out* out) {          \
    nearestBody(tile, col, row, n, out);                                                                \
  }                                                                                                     \
  [[gnu::target_clones("avx2", "default")]] void bilinear(const TileBuffer<T>& tile, const double* col, \
                                                          const double* row, int n, Out* out) {         \
    bilinearBody(tile, col, row, n, out);                                                               \
  }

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

[[gnu::target_clones("avx2", "default")]] void rowPositions(const CoefficientPair* pairs, int count,
                                                            double t0, double step, int n, double* col,
                                                            double* row) {
  for (int i = 0; i < n; ++i) {
    const double t = t0 + static_cast<double>(i) * step;
    double c = pairs[count - 1].column, r = pairs[count - 1].row;
    for (int k = count - 2; k >= 0; --k) {
      c = c * t + pairs[k].column;
      r = r * t + pairs[k].row;
    }
    col[i] = c;
    row[i] = r;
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
