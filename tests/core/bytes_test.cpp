/*
 * Checks reading and writing fixed-width numbers in both byte orders. A read past the end yields 0
 * and sets a flag, and values stored by putField must read back unchanged.
 */
#include "core/bytes.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(ByteReader, ReadsBothOrdersAndFlagsOverrun) {
  const uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0xff};
  ByteReader little(data, Endian::little);
  EXPECT_EQ(little.u16(0), 0x0201);
  EXPECT_EQ(little.u32(0), 0x04030201u);
  EXPECT_FALSE(little.overrun());
  ByteReader big(data, Endian::big);
  EXPECT_EQ(big.u32(1), 0x020304ffu);
  EXPECT_EQ(big.i8(4), -1);
  // Four bytes from offset 2 would end at 6, past the 5 there are.
  EXPECT_EQ(big.u32(2), 0u);
  EXPECT_TRUE(big.overrun());
  EXPECT_TRUE(big.bytes(uint64_t{1} << 63, 8).empty());
}

TEST(ByteReader, PutFieldIsItsInverse) {
  uint8_t buffer[8];
  putField<uint32_t>(buffer, 0xdeadbeef, Endian::big);
  EXPECT_EQ(ByteReader(buffer, Endian::big).u32(0), 0xdeadbeefu);
  putField<double>(buffer, -2.5, Endian::little);
  EXPECT_EQ(ByteReader(buffer, Endian::little).f64(0), -2.5);
}

}  // namespace
}  // namespace vorn
