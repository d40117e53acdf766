#include "transform/georef_kernels.h"

#include <cmath>

namespace vorn {

namespace {

constexpr int kRun = 256;  // pixels per pass of the index and blend loops

template <class Out>
Out store(double value);
template <>
float store<float>(double value) {
  return static_cast<float>(value);
}
template <>
uint8_t store<uint8_t>(double value) {
  const double r = std::round(value);  // halves away from zero
  return static_cast<uint8_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
}

enum State : uint8_t { kKeep, kZero, kSample };

template <class T, class Out>
void nearest(const TileBuffer<T>& tile, const double* col, const double* row, int n, Out* out) {
  const double w = tile.width, h = tile.height;
  const double ix0 = static_cast<double>(tile.ix0 - tile.x0), ix1 = static_cast<double>(tile.ix1 - tile.x0);
  const double iy0 = static_cast<double>(tile.iy0 - tile.y0), iy1 = static_cast<double>(tile.iy1 - tile.y0);
  for (int i = 0; i < n; ++i) {
    const double a = std::floor(col[i] + 0.5 - static_cast<double>(tile.x0));
    const double b = std::floor(row[i] + 0.5 - static_cast<double>(tile.y0));
    // Written so that NaN fails every test.
    if (!(a >= ix0 && a <= ix1 && b >= iy0 && b <= iy1)) {
      out[i] = Out{0};
    } else if (a >= 0 && a < w && b >= 0 && b < h) {
      out[i] = static_cast<Out>(tile.data[static_cast<size_t>(b) * tile.width + static_cast<size_t>(a)]);
    }
  }
}

template <class T, class Out>
void bilinear(const TileBuffer<T>& tile, const double* col, const double* row, int n, Out* out) {
  const double w = tile.width, h = tile.height;
  const double ix0 = static_cast<double>(tile.ix0 - tile.x0) - 1,
               ix1 = static_cast<double>(tile.ix1 - tile.x0);
  const double iy0 = static_cast<double>(tile.iy0 - tile.y0) - 1,
               iy1 = static_cast<double>(tile.iy1 - tile.y0);
  const size_t stride = static_cast<size_t>(tile.width);
  int at[kRun];
  double fxs[kRun], fys[kRun];
  uint8_t state[kRun];
  for (int first = 0; first < n; first += kRun) {
    const int m = n - first < kRun ? n - first : kRun;
    // Pass 1: the upper-left neighbour and the weights of each position.
    for (int i = 0; i < m; ++i) {
      const double c = col[first + i] - static_cast<double>(tile.x0);
      const double r = row[first + i] - static_cast<double>(tile.y0);
      const double a = std::floor(c), b = std::floor(r);
      const bool near = a >= ix0 && a <= ix1 && b >= iy0 && b <= iy1;
      const bool held = a >= 0 && a + 1 < w && b >= 0 && b + 1 < h;
      state[i] = !near ? kZero : (held ? kSample : kKeep);
      at[i] = held ? static_cast<int>(b) * tile.width + static_cast<int>(a) : 0;
      fxs[i] = held ? c - a : 0;
      fys[i] = held ? r - b : 0;
    }
    // Pass 2: the blend.
    Out* o = out + first;
    for (int i = 0; i < m; ++i) {
      if (state[i] != kSample) {
        if (state[i] == kZero) o[i] = Out{0};
        continue;
      }
      const T* p = tile.data.data() + at[i];
      const double fx = fxs[i], fy = fys[i];
      const double v =
          static_cast<double>(p[0]) * (1 - fx) * (1 - fy) + static_cast<double>(p[1]) * fx * (1 - fy) +
          static_cast<double>(p[stride]) * (1 - fx) * fy + static_cast<double>(p[stride + 1]) * fx * fy;
      o[i] = store<Out>(v);
    }
  }
}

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
