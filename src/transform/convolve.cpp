// The row kernels of rimage gconv, cloned for AVX2 at run time; the sums keep the order the run
// defines, so every clone gives the same bits as the plain form.
#include "transform/convolve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vorn {

namespace {

using Floats8 = float __attribute__((vector_size(32)));
using Ints8 = int32_t __attribute__((vector_size(32)));
constexpr int kBlock = 32;  // output samples whose sums stay in registers across every tap

// Rounds sums as a byte image stores them: halves up, saturated to 0 … 255, NaN to 0. Past the
// clamps c lies in [0, 256], where truncation is the floor and c − floor(c) is exact, so this is
// floor(x + 0.5) in any precision.
[[gnu::always_inline]] inline void roundToBytes(const Floats8& x, Ints8& out) {
  const Floats8 zero = {}, top = zero + 256.0f;
  Floats8 c = x > zero ? x : zero;  // NaN fails the comparison
  c = c < top ? c : top;
  const Ints8 whole = __builtin_convertvector(c, Ints8);
  const Ints8 r = whole - (c - __builtin_convertvector(whole, Floats8) >= 0.5f);  // true is −1
  const Ints8 high = r - r + 255;
  out = r < high ? r : high;
}

// Blocks of output samples take every tap before the next block, so their sums stay in
// registers instead of passing through memory once per tap; each sum still adds its taps from 0
// in the order m outer, d inner. store(k0, sums) takes the kBlock sums of samples k0 onwards.
template <class Store>
[[gnu::always_inline]] inline int correlateBlocks(const float* const* rows, const float* w, int nx, int ny,
                                                  int columns, Store store) {
  int k0 = 0;
  for (; k0 + kBlock <= columns; k0 += kBlock) {
    Floats8 a0 = {}, a1 = {}, a2 = {}, a3 = {};
    for (int m = 0; m < ny; ++m) {
      for (int d = 0; d < nx; ++d) {
        const float weight = w[m * nx + d];
        const float* source = rows[m] + d + k0;
        Floats8 v0, v1, v2, v3;
        std::memcpy(&v0, source, sizeof v0);
        std::memcpy(&v1, source + 8, sizeof v1);
        std::memcpy(&v2, source + 16, sizeof v2);
        std::memcpy(&v3, source + 24, sizeof v3);
        a0 += weight * v0;
        a1 += weight * v1;
        a2 += weight * v2;
        a3 += weight * v3;
      }
    }
    float sums[kBlock];
    std::memcpy(sums, &a0, sizeof a0);
    std::memcpy(sums + 8, &a1, sizeof a1);
    std::memcpy(sums + 16, &a2, sizeof a2);
    std::memcpy(sums + 24, &a3, sizeof a3);
    store(k0, sums);
  }
  return k0;
}

// The sums of samples k0 … columns − 1 into out[0] onwards, one tap at a time in the same order.
inline void correlateTail(const float* const* rows, const float* w, int nx, int ny, int k0, int columns,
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

}  // namespace

[[gnu::target_clones("avx2", "default")]] void correlateRow(const float* const* rows, const float* w, int nx,
                                                            int ny, int columns, float* out) {
  const int k0 = correlateBlocks(rows, w, nx, ny, columns, [out](int k, const float* sums) {
    std::memcpy(out + k, sums, kBlock * sizeof(float));
  });
  correlateTail(rows, w, nx, ny, k0, columns, out + k0);
}

[[gnu::target_clones("avx2", "default")]] void correlateRowToBytes(const float* const* rows, const float* w,
                                                                   int nx, int ny, int columns, float* tail,
                                                                   uint8_t* out) {
  const auto narrow = [](const Floats8* sums, int n, uint8_t* bytes) {
    int32_t values[kBlock];
    for (int v = 0; v < n / 8; ++v) {
      Ints8 r;
      roundToBytes(sums[v], r);
      std::memcpy(values + 8 * v, &r, sizeof r);
    }
    for (int j = 0; j < n; ++j) bytes[j] = static_cast<uint8_t>(values[j]);
  };
  const int k0 = correlateBlocks(rows, w, nx, ny, columns, [&](int k, const float* sums) {
    Floats8 v[kBlock / 8];
    std::memcpy(v, sums, sizeof v);
    narrow(v, kBlock, out + k);
  });
  const int n = columns - k0;
  Floats8 v[kBlock / 8] = {};
  correlateTail(rows, w, nx, ny, k0, columns, tail);
  std::memcpy(v, tail, static_cast<size_t>(n) * sizeof(float));
  uint8_t bytes[kBlock];
  narrow(v, kBlock, bytes);
  std::memcpy(out + k0, bytes, static_cast<size_t>(n));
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
