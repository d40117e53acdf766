// The row kernels of rimage gconv, cloned for AVX2 at run time, and the plain twins of the
// full-kernel correlation; the sums keep the order the run defines, so every form gives the same
// bits.
#include "transform/convolve.h"

#include "store/convert_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vorn {

namespace {

using Floats8 = float __attribute__((vector_size(32)));
constexpr int kBlock = 64;  // output samples whose sums stay in registers across every tap

// Blocks of output samples take every tap before the next block, so their sums stay in
// registers instead of passing through memory once per tap; each sum still adds its taps from 0
// in the order m outer, d inner. store(k0, sums) takes the kBlock sums of samples k0 onwards,
// eight to a vector.
template <class Store>
[[gnu::always_inline]] inline int correlateBlocks(const float* const* rows, const float* w, int nx, int ny,
                                                  int columns, Store store) {
  constexpr int kVectors = kBlock / 8;
  int k0 = 0;
  for (; k0 + kBlock <= columns; k0 += kBlock) {
    // Enough independent sums that their additions, each waiting for the one before, keep the
    // multipliers busy.
    Floats8 a[kVectors] = {};
    for (int m = 0; m < ny; ++m) {
      for (int d = 0; d < nx; ++d) {
        const float weight = w[m * nx + d];
        const float* source = rows[m] + d + k0;
#pragma GCC unroll 8
        for (int v = 0; v < kVectors; ++v) {
          Floats8 x;
          std::memcpy(&x, source + 8 * v, sizeof x);
          a[v] += weight * x;
        }
      }
    }
    store(k0, a);
  }
  return k0;
}

// Rounds N sums (whole vectors) to bytes as a byte image stores them.
template <int N>
[[gnu::always_inline]] inline void narrow(const Floats8* sums, uint8_t* bytes) {
  float values[N];
  std::memcpy(values, sums, sizeof values);
  for (int j = 0; j < N; j += 32) roundThirtyTwoToU8(values + j, bytes + j);
}

// The bytes of samples k0 … columns − 1 (fewer than kBlock).
[[gnu::always_inline]] inline void narrowTail(const float* const* rows, const float* w, int nx, int ny,
                                              int k0, int columns, uint8_t* out) {
  const int n = columns - k0;
  if (n <= 0) return;
  Floats8 v[kBlock / 8] = {};
  float tail[kBlock];
  correlateTail(rows, w, nx, ny, k0, columns, tail);
  std::memcpy(v, tail, static_cast<size_t>(n) * sizeof(float));
  uint8_t bytes[kBlock];
  narrow<kBlock>(v, bytes);
  std::memcpy(out + k0, bytes, static_cast<size_t>(n));
}

}  // namespace

void correlateTail(const float* const* rows, const float* w, int nx, int ny, int k0, int columns,
                   float* out) {
  std::fill(out, out + (columns - k0), 0.0f);
  for (int m = 0; m < ny; ++m) {
    for (int d = 0; d < nx; ++d) {
      const float weight = w[m * nx + d];
      const float* source = rows[m] + d + k0;
      for (int k = 0; k < columns - k0; ++k) out[k] += weight * source[k];
    }
  }
}

// The plain twins read rows alone: twins hold the same samples.
void correlateRowPlain(const float* const* rows, const float* const* /*twins*/, const float* w, int nx,
                       int ny, int columns, float* out) {
  const int k0 = correlateBlocks(rows, w, nx, ny, columns, [out](int k, const Floats8* sums) {
#pragma GCC unroll 8
    for (int v = 0; v < kBlock / 8; ++v) std::memcpy(out + k + 8 * v, sums + v, sizeof(Floats8));
  });
  correlateTail(rows, w, nx, ny, k0, columns, out + k0);
}

void correlateRowToBytesPlain(const float* const* rows, const float* const* /*twins*/, const float* w, int nx,
                              int ny, int columns, uint8_t* out) {
  const int k0 = correlateBlocks(rows, w, nx, ny, columns,
                                 [&](int k, const Floats8* sums) { narrow<kBlock>(sums, out + k); });
  narrowTail(rows, w, nx, ny, k0, columns, out);
}

[[gnu::target_clones("avx2", "default")]] void rowKernel(const float* row, const float* rw, int nx,
                                                         int columns, double* acc, float* rr) {
  std::fill(acc, acc + columns, 0.0);
  for (int j = 0; j < nx; ++j) {
    const double weight = rw[j];
    const float* source = row + j;
    for (int k = 0; k < columns; ++k) acc[k] += weight * static_cast<double>(source[k]);
  }
  for (int k = 0; k < columns; ++k) rr[k] = static_cast<float>(acc[k]);
}

[[gnu::target_clones("avx2", "default")]] void columnKernel(const float* const* rr, const float* cw, int ny,
                                                            int columns, float* out) {
  std::fill(out, out + columns, 0.0f);
  for (int m = 0; m < ny; ++m) {
    const float weight = cw[m];
    const float* source = rr[m];
    for (int k = 0; k < columns; ++k) out[k] += weight * source[k];
  }
}

void dynamicRow(const float* const* rows, int nx, int ny, int columns, float* out) {
  const float n = static_cast<float>(nx) * static_cast<float>(ny);
  const float* centre = rows[ny / 2] + nx / 2;
  for (int k = 0; k < columns; ++k) {
    float sum = 0.0f, squares = 0.0f;
    for (int m = 0; m < ny; ++m) {
      for (int d = 0; d < nx; ++d) {
        const float v = rows[m][k + d];
        sum += v;
        squares += v * v;
      }
    }
    const float mean = sum / n;
    const float variance = squares / n - mean * mean;
    const float c = centre[k];
    out[k] = variance > 0.0f ? c + 2.5f * (c - mean) / std::sqrt(variance) : c;
  }
}

void medianRow(const float* const* rows, int nx, int ny, int columns, float* scratch, float* out) {
  const int n = nx * ny;
  for (int k = 0; k < columns; ++k) {
    float* end = scratch;
    for (int m = 0; m < ny; ++m) end = std::copy(rows[m] + k, rows[m] + k + nx, end);
    float* middle = scratch + n / 2;
    std::nth_element(scratch, middle, end);
    if (n % 2 == 1) {
      out[k] = *middle;
    } else {
      const float below = *std::max_element(scratch, middle);
      out[k] = (below + *middle) / 2.0f;
    }
  }
}

}  // namespace vorn
