// A 256-entry byte table applied to a run of bytes, compiled for AVX2 and chosen at run time:
// sixteen in-register lookups of the low four bits, one for each value of the high four,
// narrowed to the right one by four selections on the high bits.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "store/byte_table.cpp"
#ifdef VORN_HAVE_HWY
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>
#endif

#include <cstddef>
#include <cstdint>

#include "store/convert_kernels.h"

#ifdef VORN_HAVE_HWY
HWY_BEFORE_NAMESPACE();
namespace vorn::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Returns how many leading bytes it mapped (a whole number of vectors).
size_t mapByteVectors(uint8_t* bytes, size_t count, const uint8_t* table) {
  const hn::ScalableTag<uint8_t> d;
  using V = hn::Vec<decltype(d)>;
  const size_t lanes = hn::Lanes(d);
  V rows[16];
  for (int h = 0; h < 16; ++h) rows[h] = hn::LoadDup128(d, table + 16 * h);
  const V low = hn::Set(d, 15);
  const V bit4 = hn::Set(d, 16), bit5 = hn::Set(d, 32), bit6 = hn::Set(d, 64), bit7 = hn::Set(d, 128);
  size_t j = 0;
  for (; j + lanes <= count; j += lanes) {
    const V x = hn::LoadU(d, bytes + j);
    const V index = hn::And(x, low);
    V found[16];
    for (int h = 0; h < 16; ++h) found[h] = hn::TableLookupBytes(rows[h], index);
    const auto m4 = hn::TestBit(x, bit4);
    for (int h = 0; h < 8; ++h) found[h] = hn::IfThenElse(m4, found[2 * h + 1], found[2 * h]);
    const auto m5 = hn::TestBit(x, bit5);
    for (int h = 0; h < 4; ++h) found[h] = hn::IfThenElse(m5, found[2 * h + 1], found[2 * h]);
    const auto m6 = hn::TestBit(x, bit6);
    for (int h = 0; h < 2; ++h) found[h] = hn::IfThenElse(m6, found[2 * h + 1], found[2 * h]);
    hn::StoreU(hn::IfThenElse(hn::TestBit(x, bit7), found[1], found[0]), d, bytes + j);
  }
  return j;
}

}  // namespace vorn::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();
#endif

#if !defined(VORN_HAVE_HWY) || HWY_ONCE
namespace vorn {

void mapBytesPlain(uint8_t* bytes, size_t count, const uint8_t* table) {
  for (size_t j = 0; j < count; ++j) bytes[j] = table[bytes[j]];
}

#if defined(VORN_HAVE_HWY) && (HWY_TARGETS & HWY_AVX2)
// The features Highway's AVX2 target lets the compiler use in this loop (its others, F16C, LZCNT
// and MOVBE, serve operations the loop has none of). Checked here rather than through Highway's
// own dispatch, which would load its library, whose start-up spends milliseconds timing its clock.
static bool avx2Target() {
  static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                                __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("fma");
  return supported;
}
#endif

void mapBytes(uint8_t* bytes, size_t count, const uint8_t* table) {
  size_t done = 0;
#if defined(VORN_HAVE_HWY) && (HWY_TARGETS & HWY_AVX2)
  if (avx2Target()) done = N_AVX2::mapByteVectors(bytes, count, table);
#endif
  mapBytesPlain(bytes + done, count - done, table);
}

}  // namespace vorn
#endif
