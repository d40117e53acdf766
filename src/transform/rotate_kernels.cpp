// The transposition kernels of rimage rotate: the columns of a strip of input rows become output
// rows, in bands of rows short enough that their cache lines stay near.
#include "transform/rotate_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/cpu.h"

namespace vorn {

namespace {

// Rows go in bands short enough that the cache lines of one band stay near while every column
// of it is gathered.
constexpr int kBand = 16;

// Samples move as Size bytes (a fixed-size copy is one load and one store). Rows from r0 to r1
// of the strip, of rows in all.
template <size_t Size>
[[gnu::always_inline]] inline void turnRows(const unsigned char* __restrict strip, size_t stride, int rows,
                                            int r0, int r1, int first, int count, bool reversed,
                                            unsigned char* __restrict out) {
  for (int b0 = r0; b0 < r1; b0 += kBand) {
    const int b1 = b0 + kBand < r1 ? b0 + kBand : r1;
    for (int i = 0; i < count; ++i) {
      const unsigned char* in = strip + (static_cast<size_t>(first) + i) * Size;
      unsigned char* row = out + static_cast<size_t>(i) * rows * Size;
      for (int r = b0; r < b1; ++r) {
        const int at = reversed ? rows - 1 - r : r;
        std::memcpy(row + static_cast<size_t>(at) * Size, in + static_cast<size_t>(r) * stride * Size, Size);
      }
    }
  }
}

// Eight rows of eight bytes, one row a word (byte c of a word is column c), become eight
// columns: three rounds of swaps of 4 × 4, 2 × 2 and single-byte blocks between words.
[[gnu::always_inline]] inline void transposeEight(uint64_t* a) {
  const auto swap = [a](int k, int j, int shift, uint64_t mask) {
    const uint64_t t = ((a[k] >> shift) ^ a[j]) & mask;
    a[k] ^= t << shift;
    a[j] ^= t;
  };
  for (int k = 0; k < 4; ++k) swap(k, k + 4, 32, 0x00000000FFFFFFFFull);
  for (int k : {0, 1, 4, 5}) swap(k, k + 2, 16, 0x0000FFFF0000FFFFull);
  for (int k : {0, 2, 4, 6}) swap(k, k + 1, 8, 0x00FF00FF00FF00FFull);
}

// Bytes: blocks of eight rows by eight columns through transposeEight, the rest one by one.
[[gnu::always_inline]] inline void turnBytes(const unsigned char* __restrict strip, size_t stride, int rows,
                                             int first, int count, bool reversed,
                                             unsigned char* __restrict out) {
  if constexpr (std::endian::native != std::endian::little) {
    turnRows<1>(strip, stride, rows, 0, rows, first, count, reversed, out);
    return;
  }
  const int rows8 = rows & ~7, count8 = count & ~7;
  for (int r0 = 0; r0 < rows8; r0 += 8) {
    const size_t at = static_cast<size_t>(reversed ? rows - 8 - r0 : r0);
    for (int i0 = 0; i0 < count8; i0 += 8) {
      uint64_t a[8];
      for (int k = 0; k < 8; ++k)
        std::memcpy(&a[k], strip + static_cast<size_t>(r0 + k) * stride + first + i0, sizeof a[k]);
      transposeEight(a);
      for (int c = 0; c < 8; ++c) {
        const uint64_t v = reversed ? __builtin_bswap64(a[c]) : a[c];
        std::memcpy(out + static_cast<size_t>(i0 + c) * rows + at, &v, sizeof v);
      }
    }
  }
  turnRows<1>(strip, stride, rows, rows8, rows, first, count8, reversed, out);
  turnRows<1>(strip, stride, rows, 0, rows, first + count8, count - count8, reversed,
              out + static_cast<size_t>(count8) * rows);
}

}  // namespace

[[gnu::target_clones("avx2", "default")]] void turnBytesPlain(const unsigned char* strip, size_t stride,
                                                              int rows, int first, int count, bool reversed,
                                                              unsigned char* out) {
  turnBytes(strip, stride, rows, first, count, reversed, out);
}

#if defined(__x86_64__)

// Sixteen rows of sixteen bytes become sixteen columns in four rounds of interleaving pairs of
// vectors, by bytes, then pairs, fours and eights of bytes; column c ends in v[kColumnAt[c]].
constexpr int kColumnAt[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};

[[gnu::target("avx2"), gnu::always_inline]] inline void transposeSixteen(__m128i (&v)[16]) {
  const auto round = [&v](auto low, auto high) {
    __m128i t[16];
    for (int j = 0; j < 8; ++j) {
      t[j] = low(v[2 * j], v[2 * j + 1]);
      t[j + 8] = high(v[2 * j], v[2 * j + 1]);
    }
    for (int j = 0; j < 16; ++j) v[j] = t[j];
  };
  round([](__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); },
        [](__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); });
  round([](__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); },
        [](__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); });
  round([](__m128i a, __m128i b) { return _mm_unpacklo_epi32(a, b); },
        [](__m128i a, __m128i b) { return _mm_unpackhi_epi32(a, b); });
  round([](__m128i a, __m128i b) { return _mm_unpacklo_epi64(a, b); },
        [](__m128i a, __m128i b) { return _mm_unpackhi_epi64(a, b); });
}

// Blocks of sixteen rows by sixteen columns through transposeSixteen, the rest as the plain
// kernel moves it.
[[gnu::target("avx2")]] void turnBytesAvx2(const unsigned char* strip, size_t stride, int rows, int first,
                                           int count, bool reversed, unsigned char* out) {
  const __m128i backwards = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const int rows16 = rows & ~15, count16 = count & ~15;
  for (int r0 = 0; r0 < rows16; r0 += 16) {
    const size_t at = static_cast<size_t>(reversed ? rows - 16 - r0 : r0);
    for (int i0 = 0; i0 < count16; i0 += 16) {
      __m128i v[16];
      for (int k = 0; k < 16; ++k) {
        v[k] = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(strip + static_cast<size_t>(r0 + k) * stride + first + i0));
      }
      transposeSixteen(v);
      for (int c = 0; c < 16; ++c) {
        const __m128i column = reversed ? _mm_shuffle_epi8(v[kColumnAt[c]], backwards) : v[kColumnAt[c]];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<size_t>(i0 + c) * rows + at), column);
      }
    }
  }
  // The rows below the last whole block, then the columns right of it.
  turnRows<1>(strip, stride, rows, rows16, rows, first, count16, reversed, out);
  turnBytes(strip, stride, rows, first + count16, count - count16, reversed,
            out + static_cast<size_t>(count16) * rows);
}

#else

void turnBytesAvx2(const unsigned char* strip, size_t stride, int rows, int first, int count, bool reversed,
                   unsigned char* out) {
  turnBytesPlain(strip, stride, rows, first, count, reversed, out);
}

#endif

namespace {

const auto kTurnBytes = chosenKernel(turnBytesAvx2, turnBytesPlain);

#define VORN_TURN_KERNEL(Size)                                                                             \
  [[gnu::target_clones("avx2", "default")]] void turn##Size(const unsigned char* strip, size_t stride,     \
                                                            int rows, int first, int count, bool reversed, \
                                                            unsigned char* out) {                          \
    turnRows<Size>(strip, stride, rows, 0, rows, first, count, reversed, out);                             \
  }

VORN_TURN_KERNEL(2)
VORN_TURN_KERNEL(4)
VORN_TURN_KERNEL(8)
#undef VORN_TURN_KERNEL

}  // namespace

void turnColumns(const void* strip, size_t stride, int rows, int first, int count, size_t size, bool reversed,
                 void* out) {
  const auto* in = static_cast<const unsigned char*>(strip);
  auto* to = static_cast<unsigned char*>(out);
  switch (size) {
    case 1:
      return kTurnBytes(in, stride, rows, first, count, reversed, to);
    case 2:
      return turn2(in, stride, rows, first, count, reversed, to);
    case 4:
      return turn4(in, stride, rows, first, count, reversed, to);
    case 8:
      return turn8(in, stride, rows, first, count, reversed, to);
    default:
      break;
  }
  for (int i = 0; i < count; ++i) {
    for (int r = 0; r < rows; ++r) {
      const int at = reversed ? rows - 1 - r : r;
      std::memcpy(to + (static_cast<size_t>(i) * rows + at) * size,
                  in + (static_cast<size_t>(r) * stride + first + i) * size, size);
    }
  }
}

}  // namespace vorn
