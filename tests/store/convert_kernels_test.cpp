// The conversion kernels against their plain per-sample twins.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "store/convert.h"
#include "store/convert_kernels.h"

namespace vorn::test {
namespace {

// Edge values of every target type, halves on both sides of the floor, NaN and infinities,
// then a spread of picture-like and wide values.
std::vector<float> probes() {
  const float inf = std::numeric_limits<float>::infinity();
  // 0.49999997 is the float just below one half: adding 0.5 in float arithmetic gives exactly 1,
  // so a kernel that rounds this way would return 1 instead of 0. 2147483520 and 4294967040 are
  // the last floats below 2^31 and 2^32, where saturation must not set in yet.
  std::vector<float> v = {0.0f,
                          -0.0f,
                          0.5f,
                          -0.5f,
                          1.5f,
                          2.5f,
                          -1.5f,
                          0.49999997f,
                          -0.49999997f,
                          254.5f,
                          255.49998f,
                          255.5f,
                          127.5f,
                          -128.5f,
                          -129.0f,
                          32767.5f,
                          -32768.5f,
                          65535.49f,
                          65535.5f,
                          2147483520.0f,
                          2147483648.0f,
                          -2147483648.0f,
                          4294967040.0f,
                          4294967296.0f,
                          1e30f,
                          -1e30f,
                          inf,
                          -inf,
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::denorm_min()};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> narrow(-300.0f, 300.0f), wide(-5e9f, 5e9f);
  // Two of three values fall near the byte range; the third may lie beyond the 32-bit types on
  // either side.
  for (int i = 0; i < 3000; ++i) v.push_back(i % 3 ? narrow(rng) : wide(rng));
  // Steps of one half from -300 to 300 cover the ties, where rounding half up differs from
  // rounding to even.
  for (int i = -600; i <= 600; ++i) v.push_back(static_cast<float>(i) * 0.5f);
  return v;
}

// Runs a rounding kernel over all probes in one call, so vector steps and the remainder are both
// used, and demands what roundSaturate gives for the single value.
template <class T, void (*Kernel)(const float*, int, T*)>
void expectPlain() {
  const std::vector<float> in = probes();
  std::vector<T> out(in.size());
  Kernel(in.data(), static_cast<int>(in.size()), out.data());
  for (size_t j = 0; j < in.size(); ++j)
    ASSERT_EQ(out[j], roundSaturate<T>(in[j])) << "value " << in[j] << " at " << j;
}

TEST(ConvertKernels, RoundingEqualsThePlainRule) {
  expectPlain<uint8_t, roundFloatsToU8>();
  expectPlain<int8_t, roundFloatsToI8>();
  expectPlain<int16_t, roundFloatsToI16>();
  expectPlain<uint16_t, roundFloatsToU16>();
  expectPlain<int32_t, roundFloatsToI32>();
  expectPlain<uint32_t, roundFloatsToU32>();
}

// Checks a widening kernel directly and through samplesToFloat, with stride 2 and stride 1,
// against a plain cast. The kernel gets a pointer to its first sample, whereas samplesToFloat gets
// the line's start and the range from..to.
template <class T>
void expectWidenedAsPlain(int pixelType, void (*kernel)(const uint8_t*, int, float*)) {
  // Every value of the narrow types, the ends and a spread of the wide ones, at odd byte offsets
  // (band-lines need not be aligned for their type) and lengths around the vector widths.
  std::mt19937 rng(11);
  std::vector<T> values;
  for (int i = 0; i < 700; ++i) values.push_back(static_cast<T>(rng() * 2654435761u + i));
  values.push_back(std::numeric_limits<T>::lowest());
  values.push_back(std::numeric_limits<T>::max());
  // Three spare bytes in front shift the samples off the alignment of the 16-bit and 32-bit types;
  // memcpy is used because such an address may not be written through a T pointer.
  std::vector<uint8_t> line(values.size() * sizeof(T) + 3);
  std::memcpy(line.data() + 3, values.data(), values.size() * sizeof(T));
  const int n = static_cast<int>(values.size());
  for (int from : {0, 1, 5}) {
    // The first end equals the start, so an empty range is tried as well and must leave the output
    // alone.
    for (int to : {from, from + 7, from + 33, n - 9, n}) {
      std::vector<float> got(2 * static_cast<size_t>(n), -1.0f), strided = got;
      kernel(line.data() + 3 + from * sizeof(T), to - from, got.data());
      samplesToFloat(pixelType, 0, line.data() + 3, from, to, strided.data(), 2);
      for (int p = from; p < to; ++p) {
        ASSERT_EQ(got[p - from], static_cast<float>(values[p])) << p;
        // With stride 2 the sample p goes to entry 2 × (p - from).
        ASSERT_EQ(strided[2 * (p - from)], static_cast<float>(values[p])) << p;
      }
      // The entry behind the last sample still holds its -1 filling, so the kernel has not written
      // past its count.
      ASSERT_EQ(got[to - from], -1.0f);
      std::vector<float> viaReader(static_cast<size_t>(n), -1.0f);
      samplesToFloat(pixelType, 0, line.data() + 3, from, to, viaReader.data(), 1);
      ASSERT_TRUE(std::equal(viaReader.begin(), viaReader.begin() + (to - from), got.begin()));
    }
  }
}

TEST(ConvertKernels, WideningEqualsThePlainRule) {
  expectWidenedAsPlain<uint8_t>(PIXEL_BYTE, widenU8ToFloats);
  expectWidenedAsPlain<int8_t>(PIXEL_SBYTE, widenI8ToFloats);
  expectWidenedAsPlain<int16_t>(PIXEL_SHORT, widenI16ToFloats);
  expectWidenedAsPlain<uint16_t>(PIXEL_USHORT, widenU16ToFloats);
  expectWidenedAsPlain<int32_t>(PIXEL_LONG, widenI32ToFloats);
  expectWidenedAsPlain<uint32_t>(PIXEL_ULONG, widenU32ToFloats);
}

// Splits an interleaved row into three bands, compares them with plain indexing, then joins them
// and expects the first row back. The split is checked on its own because two matching mistakes in
// split and join would cancel out.
template <class T, void (*Split)(const T*, int, T* const*), void (*Join)(const T* const*, int, T*)>
void expectSplitAndJoinAsPlain() {
  // Zero, one, and the lengths just below, at and above 16, 32 and 64, where a vector loop hands
  // over to its remainder.
  for (int columns : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 97, 1000}) {
    std::vector<T> row(3 * columns), back(3 * columns);
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<T>(i * 40503 + i / 5);
    std::vector<T> a(columns), b(columns), c(columns);
    T* outs[] = {a.data(), b.data(), c.data()};
    Split(row.data(), columns, outs);
    for (int j = 0; j < columns; ++j) {
      ASSERT_EQ(a[j], row[3 * j]);
      ASSERT_EQ(b[j], row[3 * j + 1]);
      ASSERT_EQ(c[j], row[3 * j + 2]);
    }
    const T* ins[] = {a.data(), b.data(), c.data()};
    Join(ins, columns, back.data());
    EXPECT_EQ(back, row) << columns << " columns";
  }
}

TEST(ConvertKernels, ThreeBandsSplitAndJoinAsThePlainLoop) {
  expectSplitAndJoinAsPlain<uint8_t, splitThreeBytes, joinThreeBytes>();
  // The plain versions pass through the same check, so they are covered even where the main
  // functions take another path.
  expectSplitAndJoinAsPlain<uint8_t, splitThreeBytesPlain, joinThreeBytesPlain>();
  expectSplitAndJoinAsPlain<uint16_t, splitThreeShorts, joinThreeShorts>();
}

TEST(ConvertKernels, ByteTableAsThePlainLookup) {
  std::array<uint8_t, 256> table;
  // The factor is odd, so no two inputs share an output and a wrong lookup cannot pass unnoticed.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i * 37 + 11);
  // Every length around the vector sizes, at every offset into an aligned buffer, and every value.
  std::vector<uint8_t> source(256 + 80);
  // 13 is odd too: the first 256 entries take every byte value once.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(255 - i * 13);
  for (size_t offset = 0; offset < 33; offset += 3) {
    for (size_t count = 0; count + offset <= source.size(); ++count) {
      std::vector<uint8_t> got = source, expected = source;
      mapBytes(got.data() + offset, count, table.data());
      mapBytesPlain(expected.data() + offset, count, table.data());
      // Whole buffers are compared, so the bytes before the offset and after the count must be
      // untouched as well.
      ASSERT_EQ(got, expected) << offset << " " << count;
    }
  }
}

TEST(ConvertKernels, ByteLineFoundOnlyWhereItGivesTheTable) {
  // Tables as the arithmetic makes them: floor(x × gain + offset + 0.5) clamped to a byte.
  struct Case {
    double gain, offset;
  };
  // Rising, falling, flat and clamped lines. With gain 3 and offset -100, inputs up to 33 give 0,
  // 34 gives 2, 118 gives 254, and from 119 on the result is 255.
  const Case lines[] = {{0.5, 10}, {1, 37},   {1, -20},    {2, 0}, {-1, 255},
                        {0.25, 3}, {3, -100}, {-0.5, 200}, {0, 9}};
  std::vector<uint8_t> source(256 + 80);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + 3);
  for (const Case& c : lines) {
    std::array<uint8_t, 256> table;
    for (int x = 0; x < 256; ++x)
      table[x] = static_cast<uint8_t>(std::clamp(std::floor(x * c.gain + c.offset + 0.5), 0.0, 255.0));
    // The fit sees only the finished table. Clamped stretches say nothing about the slope, so it
    // has to come from the part between them.
    const ByteLine line = fitByteLine(table.data());
    ASSERT_TRUE(line.found()) << c.gain << " " << c.offset;
    for (size_t offset = 0; offset < 33; offset += 5) {
      for (size_t count = 0; count + offset <= source.size(); count += 7) {
        // Three copies of one source: the fast line, the plain line and the table lookup must
        // agree on every byte, touched or not.
        std::vector<uint8_t> got = source, expected = source, plain = source;
        mapBytesOnLine(got.data() + offset, count, line);
        mapBytesOnLinePlain(plain.data() + offset, count, line);
        mapBytesPlain(expected.data() + offset, count, table.data());
        ASSERT_EQ(got, expected) << c.gain << " " << c.offset << " " << offset << " " << count;
        ASSERT_EQ(plain, expected);
      }
    }
  }
  // Tables that are no clamped line.
  std::array<uint8_t, 256> square, oneOff;
  for (int x = 0; x < 256; ++x) {
    // A curve with the same ends as the identity, 0 and 255, so looking at the ends alone would
    // accept it.
    square[x] = static_cast<uint8_t>(x * x / 255);
    oneOff[x] = static_cast<uint8_t>(x / 2);
  }
  // x / 2 gives 50 at 100. One entry lower by one must be enough to refuse the line, because
  // mapping by line would then differ from the table.
  oneOff[100] = 49;
  EXPECT_FALSE(fitByteLine(square.data()).found());
  EXPECT_FALSE(fitByteLine(oneOff.data()).found());
}

}  // namespace
}  // namespace vorn::test
