// The full-kernel correlation of rimage gconv in AVX2, chosen at run time over its plain twin.
// Each vector holds eight output columns and adds their taps in the order the run defines, so
// the sums are those of the plain form bit for bit; what this form changes is where the loads
// come from and how the sums become bytes.
#include "transform/convolve.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstdint>
#include <cstring>

#include "core/cpu.h"

namespace vorn {

#if defined(__x86_64__)

namespace {

// Output columns whose sums stay in registers across every tap: eight vectors, enough
// independent sums that the additions, each waiting for the one before, keep the adders busy.
constexpr int kVectors = 8;
constexpr int kBlock = 8 * kVectors;

// Adds the taps of one window row to the sums of a block. A vector of eight samples that
// straddles two cache lines costs about two loads, so vectors of even index come from `even`
// and odd ones from `odd`, two copies of the row whose alignments make each load fit in one
// line; from tap 8 on the pair swaps, as the loads move on by a whole vector.
[[gnu::target("avx2"), gnu::always_inline]] inline void addRowTaps(const float* even, const float* odd,
                                                                   const float* w, int nx,
                                                                   __m256 (&sums)[kVectors]) {
  for (int d = 0; d < nx; ++d) {
    const __m256 weight = _mm256_broadcast_ss(w + d);
    const bool swapped = (d & 8) != 0;
    const float* first = (swapped ? odd : even) + d;
    const float* second = (swapped ? even : odd) + d;
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v) {
      const __m256 x = _mm256_loadu_ps((v % 2 == 0 ? first : second) + 8 * v);
      sums[v] = _mm256_add_ps(sums[v], _mm256_mul_ps(weight, x));
    }
  }
}

// The sums of the block of columns k0 … k0 + kBlock − 1.
[[gnu::target("avx2"), gnu::always_inline]] inline void blockSums(const float* const* rows,
                                                                  const float* const* twins, const float* w,
                                                                  int nx, int ny, int k0,
                                                                  __m256 (&sums)[kVectors]) {
  for (__m256& s : sums) s = _mm256_setzero_ps();
  for (int m = 0; m < ny; ++m) addRowTaps(rows[m] + k0, twins[m] + k0, w + m * nx, nx, sums);
}

// floor(x + 0.5) as a 32-bit integer, or a value that the packs below saturate as a byte image
// stores x (to 0 … 255, NaN to 0). Adding the float just below 0.5 gives the floor of x + 0.5
// for every float x, as an exhaustive check shows: it keeps 0.49999997 below 1, where adding 0.5
// would round up, and on halves (0.5 and up) it rounds up to the next integer. The clamp keeps
// values past 2^31 from converting to the integer of NaN (the lowest), which NaN keeps, as the
// comparison takes the second operand where either is NaN.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i roundToByte(__m256 x) {
  const __m256 t = _mm256_add_ps(x, _mm256_set1_ps(0.49999997f));
  return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_set1_ps(255.0f), t));
}

// 32 bytes of four vectors of rounded sums, in column order, saturated through 16 bits.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i packFour(const __m256* sums) {
  const __m256i low = _mm256_packs_epi32(roundToByte(sums[0]), roundToByte(sums[1]));
  const __m256i high = _mm256_packs_epi32(roundToByte(sums[2]), roundToByte(sums[3]));
  // The packs interleave the 128-bit halves; this puts the four-byte groups back in order.
  return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high),
                                     _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

}  // namespace

[[gnu::target("avx2")]] void correlateRowAvx2(const float* const* rows, const float* const* twins,
                                              const float* w, int nx, int ny, int columns, float* out) {
  int k0 = 0;
  for (; k0 + kBlock <= columns; k0 += kBlock) {
    __m256 sums[kVectors];
    blockSums(rows, twins, w, nx, ny, k0, sums);
    for (int v = 0; v < kVectors; ++v) _mm256_storeu_ps(out + k0 + 8 * v, sums[v]);
  }
  correlateTail(rows, w, nx, ny, k0, columns, out + k0);
}

[[gnu::target("avx2")]] void correlateRowToBytesAvx2(const float* const* rows, const float* const* twins,
                                                     const float* w, int nx, int ny, int columns,
                                                     uint8_t* out) {
  int k0 = 0;
  for (; k0 + kBlock <= columns; k0 += kBlock) {
    __m256 sums[kVectors];
    blockSums(rows, twins, w, nx, ny, k0, sums);
    for (int v = 0; v < kVectors; v += 4) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k0 + 8 * v), packFour(sums + v));
    }
  }
  if (k0 == columns) return;
  // The last columns: their sums in the plain order, rounded a block at a time.
  alignas(32) float tail[kBlock] = {};
  correlateTail(rows, w, nx, ny, k0, columns, tail);
  alignas(32) uint8_t bytes[kBlock];
  for (int v = 0; v < kVectors; v += 4) {
    const __m256 four[4] = {_mm256_load_ps(tail + 8 * v), _mm256_load_ps(tail + 8 * v + 8),
                            _mm256_load_ps(tail + 8 * v + 16), _mm256_load_ps(tail + 8 * v + 24)};
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes + 8 * v), packFour(four));
  }
  std::memcpy(out + k0, bytes, static_cast<size_t>(columns - k0));
}

#else

void correlateRowAvx2(const float* const* rows, const float* const* twins, const float* w, int nx, int ny,
                      int columns, float* out) {
  correlateRowPlain(rows, twins, w, nx, ny, columns, out);
}

void correlateRowToBytesAvx2(const float* const* rows, const float* const* twins, const float* w, int nx,
                             int ny, int columns, uint8_t* out) {
  correlateRowToBytesPlain(rows, twins, w, nx, ny, columns, out);
}

#endif

namespace {

const auto kCorrelateRow = chosenKernel(correlateRowAvx2, correlateRowPlain);
const auto kCorrelateRowToBytes = chosenKernel(correlateRowToBytesAvx2, correlateRowToBytesPlain);

}  // namespace

void correlateRow(const float* const* rows, const float* const* twins, const float* w, int nx, int ny,
                  int columns, float* out) {
  kCorrelateRow(rows, twins, w, nx, ny, columns, out);
}

void correlateRowToBytes(const float* const* rows, const float* const* twins, const float* w, int nx, int ny,
                         int columns, uint8_t* out) {
  kCorrelateRowToBytes(rows, twins, w, nx, ny, columns, out);
}

}  // namespace vorn
