// A 256-entry byte table applied to a run of bytes, compiled for AVX2 and chosen at run time:
// sixteen in-register lookups of the low four bits, one for each value of the high four,
// narrowed to the right one by four selections on the high bits.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "store/byte_table.cpp"
#ifdef VORN_HAVE_HWY
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/cpu.h"
#include "store/convert_kernels.h"

#ifdef VORN_HAVE_HWY
HWY_BEFORE_NAMESPACE();
namespace vorn::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Returns how many leading bytes it mapped: all of them when there is at least one vector, since
// the last vector, overlapping the one before, is mapped from the bytes as they were.
size_t mapByteVectors(uint8_t* bytes, size_t count, const uint8_t* table) {
  const hn::ScalableTag<uint8_t> d;
  using V = hn::Vec<decltype(d)>;
  const size_t lanes = hn::Lanes(d);
  if (count < lanes) return 0;
  V rows[16];
  for (int h = 0; h < 16; ++h) rows[h] = hn::LoadDup128(d, table + 16 * h);
  const V low = hn::Set(d, 15);
  const V bit4 = hn::Set(d, 16), bit5 = hn::Set(d, 32), bit6 = hn::Set(d, 64), bit7 = hn::Set(d, 128);
  const auto map = [&](const V x) {
    const V index = hn::And(x, low);
    V found[16];
    for (int h = 0; h < 16; ++h) found[h] = hn::TableLookupBytes(rows[h], index);
    const auto m4 = hn::TestBit(x, bit4);
    for (int h = 0; h < 8; ++h) found[h] = hn::IfThenElse(m4, found[2 * h + 1], found[2 * h]);
    const auto m5 = hn::TestBit(x, bit5);
    for (int h = 0; h < 4; ++h) found[h] = hn::IfThenElse(m5, found[2 * h + 1], found[2 * h]);
    const auto m6 = hn::TestBit(x, bit6);
    for (int h = 0; h < 2; ++h) found[h] = hn::IfThenElse(m6, found[2 * h + 1], found[2 * h]);
    return hn::IfThenElse(hn::TestBit(x, bit7), found[1], found[0]);
  };
  const V last = map(hn::LoadU(d, bytes + count - lanes));
  for (size_t j = 0; j + lanes <= count; j += lanes) hn::StoreU(map(hn::LoadU(d, bytes + j)), d, bytes + j);
  hn::StoreU(last, d, bytes + count - lanes);
  return count;
}

#if HWY_TARGET == HWY_AVX2
// The same for a table that is a line, on the AVX2 instructions themselves: the even and the odd
// bytes multiplied by the scale into 16-bit lanes in one instruction each (the other byte of
// each pair times 0), offset and shifted, narrowed with saturation, which is the clamp, and
// put back in order.
size_t mapLineVectors(uint8_t* bytes, size_t count, const ByteLine& line) {
  const auto scaleByte = static_cast<uint16_t>(static_cast<uint8_t>(line.scale));
  const __m256i evenScale = _mm256_set1_epi16(static_cast<int16_t>(scaleByte));
  const __m256i oddScale = _mm256_set1_epi16(static_cast<int16_t>(scaleByte << 8));
  const __m256i offset = _mm256_set1_epi16(line.offset);
  const __m128i shift = _mm_cvtsi32_si128(line.shift);
  // Each 128-bit half packs as eight even results, then eight odd ones.
  const __m256i order = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0, 8, 1, 9, 2,
                                         10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
  const auto map = [&](const uint8_t* at) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i even =
        _mm256_sra_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(x, evenScale), offset), shift);
    const __m256i odd = _mm256_sra_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(x, oddScale), offset), shift);
    return _mm256_shuffle_epi8(_mm256_packus_epi16(even, odd), order);
  };
  // As mapByteVectors: the last vector overlaps, mapped from the bytes before the loop changes them.
  constexpr size_t kLanes = 32;
  if (count < kLanes) return 0;
  const __m256i last = map(bytes + count - kLanes);
  for (size_t j = 0; j + kLanes <= count; j += kLanes)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + j), map(bytes + j));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + count - kLanes), last);
  return count;
}
#endif

}  // namespace vorn::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();
#endif

#if !defined(VORN_HAVE_HWY) || HWY_ONCE
namespace vorn {

void mapBytesPlain(uint8_t* bytes, size_t count, const uint8_t* table) {
  for (size_t j = 0; j < count; ++j) bytes[j] = table[bytes[j]];
}

namespace {

constexpr int kMaxShift = 14;
constexpr int kMaxScales = 64;  // scales tried for one shift
constexpr int kMaxScale = 127;  // scales are signed bytes

int onLine(int x, const ByteLine& line) {
  return std::clamp((x * line.scale + line.offset) >> line.shift, 0, 255);
}

// The offsets that keep every entry on the line with this scale and shift, as [low, high].
bool offsetsFor(const uint8_t* table, int scale, int shift, int64_t& low, int64_t& high) {
  const int64_t unit = int64_t{1} << shift;
  low = INT16_MIN;
  high = INT16_MAX;
  for (int x = 0; x < 256 && low <= high; ++x) {
    const int64_t product = static_cast<int64_t>(x) * scale;
    low = std::max(low, INT16_MIN - product);
    high = std::min(high, INT16_MAX - product);
    const int t = table[x];
    if (t > 0) low = std::max(low, t * unit - product);
    if (t < 255) high = std::min(high, (t + 1) * unit - 1 - product);
  }
  return low <= high;
}

}  // namespace

ByteLine fitByteLine(const uint8_t* table) {
  int first = -1, last = -1;
  for (int x = 0; x < 256; ++x) {
    if (table[x] == 0 || table[x] == 255) continue;
    if (first < 0) first = x;
    last = x;
  }
  if (first < 0 || last == first) return {};
  const int64_t span = last - first, rise = table[last] - table[first];
  for (int shift = kMaxShift; shift >= 0; --shift) {
    const int64_t unit = int64_t{1} << shift;
    // The end points alone bound the scale: (rise - 1) × unit < span × scale < (rise + 1) × unit.
    const int64_t lowest = std::max<int64_t>(((rise - 1) * unit) / span - 1, -kMaxScale - 1);
    const int64_t highest = std::min<int64_t>(((rise + 1) * unit) / span + 1, kMaxScale);
    if (highest - lowest > kMaxScales) continue;
    for (int64_t scale = lowest; scale <= highest; ++scale) {
      int64_t low = 0, high = 0;
      if (!offsetsFor(table, static_cast<int>(scale), shift, low, high)) continue;
      const ByteLine line{static_cast<int16_t>(scale), static_cast<int16_t>(low), shift};
      bool same = true;
      for (int x = 0; x < 256 && same; ++x) same = onLine(x, line) == table[x];
      if (same) return line;
    }
  }
  return {};
}

void mapBytesOnLinePlain(uint8_t* bytes, size_t count, const ByteLine& line) {
  for (size_t j = 0; j < count; ++j) bytes[j] = static_cast<uint8_t>(onLine(bytes[j], line));
}

void mapBytesOnLine(uint8_t* bytes, size_t count, const ByteLine& line) {
  size_t done = 0;
#if defined(VORN_HAVE_HWY) && (HWY_TARGETS & HWY_AVX2)
  if (haveAvx2Target()) done = N_AVX2::mapLineVectors(bytes, count, line);
#endif
  mapBytesOnLinePlain(bytes + done, count - done, line);
}

void mapBytes(uint8_t* bytes, size_t count, const uint8_t* table) {
  size_t done = 0;
#if defined(VORN_HAVE_HWY) && (HWY_TARGETS & HWY_AVX2)
  if (haveAvx2Target()) done = N_AVX2::mapByteVectors(bytes, count, table);
#endif
  mapBytesPlain(bytes + done, count - done, table);
}

}  // namespace vorn
#endif
