// Conversion kernels: branch-free forms of the per-sample rules, so that the compiler vectorises
// them for each target of the clone list.
#include "store/convert_kernels.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

#include "core/cpu.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vorn {

namespace {

// floor(x + 0.5) in double, saturated to T and NaN to 0; x + 0.5 is exact in double for every
// float below 2^52, and larger values saturate for every T here.
template <class T>
[[gnu::always_inline]] inline T roundOne(float x) {
  constexpr double low = static_cast<double>(std::numeric_limits<T>::lowest());
  constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
  double r = std::floor(static_cast<double>(x) + 0.5);
  r = r >= low ? r : low;
  r = r <= high ? r : high;
  r = x == x ? r : 0.0;
  // Through int, which vectorises, for the narrow types.
  using Wide = std::conditional_t<(sizeof(T) < 4), int32_t, int64_t>;
  return static_cast<T>(static_cast<Wide>(r));
}

template <class T>
[[gnu::always_inline]] inline void widenLoop(const uint8_t* __restrict samples, int count,
                                             float* __restrict out) {
  for (int j = 0; j < count; ++j) {
    T v;
    std::memcpy(&v, samples + static_cast<size_t>(j) * sizeof(T), sizeof(T));
    out[j] = static_cast<float>(v);
  }
}

template <class T>
inline void splitLoop(const T* __restrict row, int columns, T* __restrict a, T* __restrict b,
                      T* __restrict c) {
  for (int j = 0; j < columns; ++j) {
    a[j] = row[3 * j];
    b[j] = row[3 * j + 1];
    c[j] = row[3 * j + 2];
  }
}

template <class T>
inline void joinLoop(const T* __restrict a, const T* __restrict b, const T* __restrict c, int columns,
                     T* __restrict row) {
  for (int j = 0; j < columns; ++j) {
    row[3 * j] = a[j];
    row[3 * j + 1] = b[j];
    row[3 * j + 2] = c[j];
  }
}

}  // namespace

// Not trapping lets the selects of the clamps vectorise; the values are the same, and nothing
// here reads the floating-point flags.
#define kRoundKernel [[gnu::target_clones("avx2", "default"), gnu::optimize("no-trapping-math")]]

kRoundKernel void roundFloatsToU8(const float* in, int count, uint8_t* out) {
  int j = 0;
  for (; j + 32 <= count; j += 32) roundThirtyTwoToU8(in + j, out + j);
  for (; j < count; ++j) out[j] = roundOne<std::remove_pointer_t<decltype(out)>>(in[j]);
}
kRoundKernel void roundFloatsToI8(const float* in, int count, int8_t* out) {
  for (int j = 0; j < count; ++j) out[j] = roundOne<std::remove_pointer_t<decltype(out)>>(in[j]);
}
kRoundKernel void roundFloatsToI16(const float* in, int count, int16_t* out) {
  for (int j = 0; j < count; ++j) out[j] = roundOne<std::remove_pointer_t<decltype(out)>>(in[j]);
}
kRoundKernel void roundFloatsToU16(const float* in, int count, uint16_t* out) {
  for (int j = 0; j < count; ++j) out[j] = roundOne<std::remove_pointer_t<decltype(out)>>(in[j]);
}
kRoundKernel void roundFloatsToI32(const float* in, int count, int32_t* out) {
  for (int j = 0; j < count; ++j) out[j] = roundOne<std::remove_pointer_t<decltype(out)>>(in[j]);
}
kRoundKernel void roundFloatsToU32(const float* in, int count, uint32_t* out) {
  for (int j = 0; j < count; ++j) out[j] = roundOne<std::remove_pointer_t<decltype(out)>>(in[j]);
}

// One cloned function per sample type: a function template cannot be cloned.
#define VORN_WIDEN_KERNEL(name, T)                                                                     \
  [[gnu::target_clones("avx2", "default")]] void name(const uint8_t* samples, int count, float* out) { \
    widenLoop<T>(samples, count, out);                                                                 \
  }
VORN_WIDEN_KERNEL(widenU8ToFloats, uint8_t)
VORN_WIDEN_KERNEL(widenI8ToFloats, int8_t)
VORN_WIDEN_KERNEL(widenI16ToFloats, int16_t)
VORN_WIDEN_KERNEL(widenU16ToFloats, uint16_t)
VORN_WIDEN_KERNEL(widenI32ToFloats, int32_t)
VORN_WIDEN_KERNEL(widenU32ToFloats, uint32_t)
#undef VORN_WIDEN_KERNEL

#if defined(__x86_64__)
namespace {

// Byte shuffles of 16 pixels within each 128-bit half: 48 interleaved bytes are three parts of
// 16. kSplitPick[band][part] gathers the samples of the band that lie in the part into their
// places among the band's 16 samples; kJoinPick[part][band] places a band's samples in a part.
// -1 clears a byte, and the three shuffles of a result are joined by OR.
using Picks = std::array<std::array<std::array<int8_t, 32>, 3>, 3>;
constexpr Picks kSplitPick = [] {
  Picks pick{};
  for (int band = 0; band < 3; ++band) {
    for (int part = 0; part < 3; ++part) {
      for (int q = 0; q < 16; ++q) {
        const int at = 3 * q + band - 16 * part;
        pick[band][part][q] = pick[band][part][q + 16] = static_cast<int8_t>(at >= 0 && at < 16 ? at : -1);
      }
    }
  }
  return pick;
}();
constexpr Picks kJoinPick = [] {
  Picks pick{};
  for (int part = 0; part < 3; ++part) {
    for (int band = 0; band < 3; ++band) {
      for (int q = 0; q < 16; ++q) {
        const int at = 16 * part + q;
        pick[part][band][q] = pick[part][band][q + 16] = static_cast<int8_t>(at % 3 == band ? at / 3 : -1);
      }
    }
  }
  return pick;
}();

[[gnu::target("avx2")]] __m256i loadPick(const std::array<int8_t, 32>& pick) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pick.data()));
}

[[gnu::target("avx2")]] __m256i pickThree(const __m256i* parts, const __m256i* picks) {
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_shuffle_epi8(parts[0], picks[0]), _mm256_shuffle_epi8(parts[1], picks[1])),
      _mm256_shuffle_epi8(parts[2], picks[2]));
}

// Both answer the pixels they moved, a multiple of 32: the low halves take pixels j to j + 15,
// the high halves j + 16 to j + 31.
[[gnu::target("avx2")]] int splitBytesAvx2(const uint8_t* row, int columns, uint8_t* const* outs) {
  __m256i picks[3][3];
  for (int band = 0; band < 3; ++band) {
    for (int part = 0; part < 3; ++part) picks[band][part] = loadPick(kSplitPick[band][part]);
  }
  int j = 0;
  for (; j + 32 <= columns; j += 32) {
    const uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(j);
    __m256i parts[3];
    for (int part = 0; part < 3; ++part) {
      parts[part] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 48 + 16 * part),
                                        reinterpret_cast<const __m128i*>(p + 16 * part));
    }
    for (int band = 0; band < 3; ++band)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(outs[band] + j), pickThree(parts, picks[band]));
  }
  return j;
}

[[gnu::target("avx2")]] int joinBytesAvx2(const uint8_t* const* ins, int columns, uint8_t* row) {
  __m256i picks[3][3];
  for (int part = 0; part < 3; ++part) {
    for (int band = 0; band < 3; ++band) picks[part][band] = loadPick(kJoinPick[part][band]);
  }
  int j = 0;
  for (; j + 32 <= columns; j += 32) {
    uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(j);
    __m256i bands[3];
    for (int band = 0; band < 3; ++band)
      bands[band] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ins[band] + j));
    for (int part = 0; part < 3; ++part) {
      _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(p + 48 + 16 * part),
                           reinterpret_cast<__m128i*>(p + 16 * part), pickThree(bands, picks[part]));
    }
  }
  return j;
}

}  // namespace
#endif

void splitThreeBytesPlain(const uint8_t* row, int columns, uint8_t* const* outs) {
  splitLoop(row, columns, outs[0], outs[1], outs[2]);
}

void joinThreeBytesPlain(const uint8_t* const* ins, int columns, uint8_t* row) {
  joinLoop(ins[0], ins[1], ins[2], columns, row);
}

void splitThreeBytes(const uint8_t* row, int columns, uint8_t* const* outs) {
  int j = 0;
#if defined(__x86_64__)
  if (haveAvx2()) j = splitBytesAvx2(row, columns, outs);
#endif
  splitLoop(row + 3 * static_cast<std::ptrdiff_t>(j), columns - j, outs[0] + j, outs[1] + j, outs[2] + j);
}

void joinThreeBytes(const uint8_t* const* ins, int columns, uint8_t* row) {
  int j = 0;
#if defined(__x86_64__)
  if (haveAvx2()) j = joinBytesAvx2(ins, columns, row);
#endif
  joinLoop(ins[0] + j, ins[1] + j, ins[2] + j, columns - j, row + 3 * static_cast<std::ptrdiff_t>(j));
}

[[gnu::target_clones("avx2", "default")]] void splitThreeShorts(const uint16_t* row, int columns,
                                                                uint16_t* const* outs) {
  splitLoop(row, columns, outs[0], outs[1], outs[2]);
}

[[gnu::target_clones("avx2", "default")]] void joinThreeShorts(const uint16_t* const* ins, int columns,
                                                               uint16_t* row) {
  joinLoop(ins[0], ins[1], ins[2], columns, row);
}

}  // namespace vorn
