// Conversion kernels: branch-free forms of the per-sample rules, so that the compiler vectorises
// them for each target of the clone list.
#include "store/convert_kernels.h"

#include <cmath>
#include <limits>
#include <type_traits>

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

[[gnu::target_clones("avx2", "default")]] void splitThreeBytes(const uint8_t* row, int columns,
                                                               uint8_t* const* outs) {
  splitLoop(row, columns, outs[0], outs[1], outs[2]);
}

[[gnu::target_clones("avx2", "default")]] void joinThreeBytes(const uint8_t* const* ins, int columns,
                                                              uint8_t* row) {
  joinLoop(ins[0], ins[1], ins[2], columns, row);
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
