// Sample conversion of the band-line functions, their clipping, and the interleaved views.
#include <cmath>
#include <limits>
#include <vector>

#include "support.h"

namespace vorn::test {
namespace {

// Fixture for small images held in memory, three lines high. Each gets a new name from `made`, so
// that opening one does not meet an earlier one, and TearDown closes them.
class Convert : public ::testing::Test {
 protected:
  void TearDown() override { closeAll(); }
  RAMImage* memory(int pixel, int columns = 4, int bands = 1, int swap = 0, int type = IMG_MBIL) {
    ImageHead head = describe("conv" + std::to_string(++made), type, pixel, 3, columns, bands, swap);
    int err = -1;
    RAMImage* image = openRAMImage(head.path, nullptr, &head, nullptr, &err);
    EXPECT_NE(image, nullptr);
    return image;
  }
  int made = 0;
};

// One float put into a pixel type, with the results of reading it back. The byte comes from the
// stored sample, not from `in`: -1.7 is stored as -2 in a short, whose low byte is 254.
struct FloatCase {
  int pixel;
  float in;
  float stored;  // read back as float
  int asByte;    // read back as byte
};

TEST_F(Convert, FloatsAreRoundedHalfUpAndSaturated) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Rounding is floor(x + 0.5), so -2.5 gives -2 and 1.5 gives 2, followed by the type's limits;
  // NaN becomes 0 in the integer types tested. One-bit pixels take 1 for anything above zero, even
  // 0.2. 8388609 is 2^23 + 1, where adding 0.5 in float arithmetic would already yield 8388610.
  const FloatCase cases[] = {
      {PIXEL_1BIT, 0.2f, 1, 1},
      {PIXEL_1BIT, 0, 0, 0},
      {PIXEL_1BIT, -3, 0, 0},
      {PIXEL_4BITS, 15.7f, 15, 15},
      {PIXEL_4BITS, 300, 15, 15},
      {PIXEL_4BITS, 2.5f, 3, 3},
      {PIXEL_4BITS, -1, 0, 0},
      {PIXEL_BYTE, 300, 255, 255},
      {PIXEL_BYTE, -0.4f, 0, 0},
      {PIXEL_BYTE, 254.5f, 255, 255},
      {PIXEL_BYTE, nan, 0, 0},
      {PIXEL_SHORT, -1.7f, -2, 254},
      {PIXEL_SHORT, 1.5f, 2, 2},
      {PIXEL_SHORT, -5, -5, 251},
      {PIXEL_SHORT, -2.5f, -2, 254},
      {PIXEL_SHORT, 40000, 32767, 255},
      {PIXEL_SHORT, -40000, -32768, 0},
      {PIXEL_SHORT, nan, 0, 0},
      {PIXEL_USHORT, 70000, 65535, 255},
      {PIXEL_USHORT, -3, 0, 0},
      {PIXEL_USHORT, 258, 258, 2},
      {PIXEL_LONG, 3e9f, 2147483647.0f, 255},
      {PIXEL_LONG, -3e9f, -2147483648.0f, 0},
      {PIXEL_LONG, 2147483648.0f, 2147483647.0f, 255},
      {PIXEL_LONG, 8388609, 8388609, 1},
      {PIXEL_LONG, nan, 0, 0},
      {PIXEL_FLOAT, -7.25f, -7.25f, 249},
      {PIXEL_FLOAT, 1e20f, 1e20f, 255},
      {PIXEL_FLOAT, 300.9f, 300.9f, 44},
      {PIXEL_ULONG, 5e9f, 4294967295.0f, 255},
      {PIXEL_ULONG, -1, 0, 0},
      {PIXEL_SBYTE, -200, -128, 128},
      {PIXEL_SBYTE, -1.2f, -1, 255},
  };
  for (const FloatCase& c : cases) {
    RAMImage* image = memory(c.pixel);
    ASSERT_EQ(putFloatBILData(image, 1, 2, 1, 0, &c.in), 1);
    float back = -99;
    getFloatBILData(image, 1, 2, 1, 0, &back);
    EXPECT_EQ(back, c.stored) << strPixelID(c.pixel) << " " << c.in;
    unsigned char byte = 99;
    // A stored float loses its fraction before its low byte is taken: 300.9 becomes 300, and 300 -
    // 256 = 44. Rounding would give 45. 1e20 ends at 255.
    getByteBILData(image, 1, 2, 1, 0, &byte);
    EXPECT_EQ(byte, c.asByte) << strPixelID(c.pixel) << " " << c.in;
  }
}

TEST_F(Convert, BytesAndSixteenBitValuesStoreByType) {
  // Unlike floats, whole numbers are cut to the low bits of a narrower type and not saturated:
  // 0x0123 leaves 3 in four bits, and 0x0180 leaves 0x80 = -128 in a signed byte. One-bit pixels
  // ask only whether the value is nonzero, so 256 gives 1 although its low byte is 0.
  struct Case {
    int pixel;
    unsigned char byte;
    unsigned short word;
    float fromByte, fromWord;
  } cases[] = {
      {PIXEL_1BIT, 4, 256, 1, 1},
      {PIXEL_4BITS, 0x1F, 0x0123, 15, 3},
      {PIXEL_BYTE, 200, 0x1234, 200, 0x34},
      {PIXEL_SHORT, 200, 0xFFFF, 200, -1},
      {PIXEL_LONG, 200, 65535, 200, 65535},
      {PIXEL_FLOAT, 200, 65535, 200, 65535},
      {PIXEL_USHORT, 200, 65535, 200, 65535},
      {PIXEL_ULONG, 200, 65535, 200, 65535},
      {PIXEL_SBYTE, 200, 0x0180, -56, -128},
  };
  for (const Case& c : cases) {
    RAMImage* image = memory(c.pixel);
    putByteBILData(image, 0, 1, 1, 0, &c.byte);
    putUSHORTBILData(image, 2, 3, 1, 0, &c.word);
    EXPECT_EQ(getFloatPixelValue(image, 1, 0, 0), c.fromByte) << strPixelID(c.pixel);
    EXPECT_EQ(getFloatPixelValue(image, 3, 2, 0), c.fromWord) << strPixelID(c.pixel);
  }
}

TEST_F(Convert, NibbleAndBitOrderFollowSwap) {
  for (const int swap : {0, 1}) {
    RAMImage* nibbles = memory(PIXEL_4BITS, 4, 1, swap);
    const float values[2] = {1, 2};
    // The float, byte and 16-bit writers get a line each, since all three must agree on the nibble
    // order.
    putFloatBILData(nibbles, 0, 0, 2, 0, values);
    const unsigned char bytes[2] = {1, 2};
    putByteBILData(nibbles, 1, 0, 2, 0, bytes);
    const unsigned short words[2] = {1, 2};
    putUSHORTBILData(nibbles, 2, 0, 2, 0, words);
    for (int line = 0; line < 3; ++line) {
      // Without swap the first pixel sits in the low nibble, so 1, 2 makes 0x21; with swap it sits
      // in the high one, 0x12.
      EXPECT_EQ(nibbles->getLine(nibbles, line, 0, 1)[0], swap ? 0x12 : 0x21);
      unsigned char out[2];
      getByteBILData(nibbles, line, 0, 2, 0, out);
      EXPECT_EQ(out[0], 1);
      EXPECT_EQ(out[1], 2);
    }
    RAMImage* bits = memory(PIXEL_1BIT, 10, 1, swap);
    const float one = 1;
    // Pixel 9 is the second bit of the second byte: 0x02 counted from the low end, 0x40 from the
    // high end. Pixel 0 is put afterwards and must leave that bit set.
    putFloatBILData(bits, 0, 9, 1, 0, &one);
    putFloatBILData(bits, 0, 0, 1, 0, &one);
    const uint8_t* line = bits->getLine(bits, 0, 0, 1);
    EXPECT_EQ(line[0], swap ? 0x80 : 0x01);
    EXPECT_EQ(line[1], swap ? 0x40 : 0x02);
  }
}

TEST_F(Convert, ReadsOutsideTheLineGiveZero) {
  RAMImage* image = memory(PIXEL_FLOAT, 2);
  const float ab[2] = {4.5f, -6};
  putFloatBILData(image, 1, 0, 2, 0, ab);
  float out[5] = {9, 9, 9, 9, 9};
  // Columns -3 to 1 are asked for: three zeros for the missing ones, then the two real samples at
  // their own places and not moved to the front.
  getFloatBILData(image, 1, -3, 5, 0, out);
  EXPECT_EQ(std::vector<float>(out, out + 5), (std::vector<float>{0, 0, 0, 4.5f, -6}));
  float strided[5] = {9, 9, 9, 9, 9};
  getFloatBILDataEx(image, 1, -1, 3, 0, strided, 2);
  EXPECT_EQ(strided[0], 0);
  EXPECT_EQ(strided[2], 4.5f);
  EXPECT_EQ(strided[4], -6);
  // The entries between strided samples belong to the caller and keep their 9.
  EXPECT_EQ(strided[1], 9);
  float far[3] = {9, 9, 9};
  getFloatBILData(image, 1, 1, 3, 0, far);
  EXPECT_EQ(std::vector<float>(far, far + 3), (std::vector<float>{-6, 0, 0}));
  // Lines before and after the image, then bands above and below the valid one. The output is
  // still zeroed, so a caller gets no leftovers.
  for (const auto& [line, band] : {std::pair{-1, 0}, {3, 0}, {1, 1}, {1, -1}}) {
    float row[2] = {9, 9};
    getFloatBILData(image, line, 0, 2, band, row);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[1], 0);
    unsigned char bytes[2] = {9, 9};
    getByteBILData(image, line, 0, 2, band, bytes);
    EXPECT_EQ(bytes[1], 0);
  }
}

TEST_F(Convert, WritesOutsideTheImageChangeNothing) {
  RAMImage* image = memory(PIXEL_BYTE, 4, 2);
  const unsigned char seven[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(putByteBILData(image, 3, 0, 4, 0, seven), 0);
  EXPECT_EQ(putByteBILData(image, 0, 0, 4, 2, seven), 0);
  EXPECT_EQ(putByteBILData(image, -1, 0, 4, 0, seven), 0);
  // The result counts the samples stored, not those offered: from column 2 only two of six fit.
  EXPECT_EQ(putByteBILData(image, 0, 2, 6, 1, seven), 2);
  // Columns -2 and -1 fall away, and the third value goes to column 0.
  EXPECT_EQ(putByteBILData(image, 0, -2, 3, 0, seven), 1);
  unsigned char band0[4], band1[4];
  getByteBILData(image, 0, 0, 4, 0, band0);
  getByteBILData(image, 0, 0, 4, 1, band1);
  EXPECT_EQ(std::vector<unsigned char>(band0, band0 + 4), (std::vector<unsigned char>{7, 0, 0, 0}));
  EXPECT_EQ(std::vector<unsigned char>(band1, band1 + 4), (std::vector<unsigned char>{0, 0, 7, 7}));
  // Line 1 and band 0 of line 2 stay blank: nothing spilled into the next band or line.
  for (int line = 1; line < 3; ++line) {
    getByteBILData(image, line, 0, 4, 0, band0);
    for (const unsigned char v : band0) EXPECT_EQ(v, 0);
  }
}

TEST_F(Convert, InterleavedWritersAndReadersUseTheirBands) {
  RAMImage* image = memory(PIXEL_FLOAT, 4, 3, 0, IMG_MBIP);
  const float data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(putFloatBIPData(image, 1, 2, 0, 0, 4, data), 4);
  float out[3];
  getFloatBIPData(image, 0, 2, out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(out[2], 6);
  int list[2] = {2, 7};  // band 7 does not exist: skipped
  const float pair[4] = {10, 11, 12, 13};
  EXPECT_EQ(writeFloatBIPData(image, 1, 0, 2, 2, list, pair), 2);
  // The skipped band still uses up its place in the data: pixel 1 starts at 12, not at 11.
  EXPECT_EQ(getFloatPixelValue(image, 1, 1, 2), 12);
  float strided[4];
  int bands[2] = {2, 1};
  // The step of 2 visits columns 0 and 2, and the list puts band 2 before band 1.
  readFloatBIPData(image, 0, 0, 4, 2, 2, bands, strided);
  EXPECT_EQ(std::vector<float>(strided, strided + 4), (std::vector<float>{2, 1, 6, 5}));
  unsigned char bytes[6];
  // A null list means the bands in their natural order.
  readByteBIPData(image, 0, 0, 2, 1, 3, nullptr, bytes);
  EXPECT_EQ(bytes[1], 1);
  EXPECT_EQ(bytes[5], 4);
}

TEST_F(Convert, PaletteReadersGiveComponentsOrIndices) {
  ImageHead head = describe("pal", IMG_MBIL, PIXEL_BYTE, 1, 2, 1);
  head.paletteSize = 4;
  head.palette[3][0] = 30;
  head.palette[3][1] = 31;
  head.palette[3][2] = 32;
  int err = -1;
  RAMImage* image = openRAMImage("pal", nullptr, &head, nullptr, &err);
  const unsigned char threes[2] = {3, 3};
  putByteBILData(image, 0, 0, 2, 0, threes);
  unsigned char green[2];
  // In an image with a palette the band picks a colour component: pixel value 3 leads to
  // palette[3][1] = 31. Band -1 below asks for the index itself.
  readByteBILData(image, 0, 0, 2, 1, green);
  EXPECT_EQ(green[0], 31);
  float index[2];
  readFloatBILData(image, 0, 0, 2, -1, index);
  EXPECT_EQ(index[1], 3);
  float blue[2];
  readFloatBILData(image, 0, 0, 2, 2, blue);
  EXPECT_EQ(blue[0], 32);
}

TEST_F(Convert, SectionsAndProfilesSampleAndWriteBack) {
  RAMImage* image = memory(PIXEL_FLOAT, 4);
  const float row[4] = {0, 10, 20, 30};
  for (int line = 0; line < 3; ++line) putFloatBILData(image, line, 0, 4, 0, row);
  float profile[3];
  getRAMImageProfile(image, 0, 1, 0, 0, 1, 1, profile, 3, 1);
  EXPECT_EQ(std::vector<float>(profile, profile + 3), (std::vector<float>{10, 20, 30}));
  // Starting midway between columns 0 and 1 gives the mean of 0 and 10, which is 5; two columns
  // further, the mean of 20 and 30 is 25.
  getRAMImageProfile(image, 0.5f, 1, 0, 0, 1, 0, profile, 3, 2);
  EXPECT_FLOAT_EQ(profile[0], 5);
  EXPECT_FLOAT_EQ(profile[2], 25);
  float section[2];
  // Two points over a segment fall on its two ends, so the second is column 3.
  readFloatBIPSect(image, 0, 0, 3, 0, 1, nullptr, section, 2, 1);
  EXPECT_EQ(section[1], 30);
  // One point over a real segment ends at the segment's end.
  const float value = 7;
  EXPECT_EQ(writeFloatBIPSect(image, 0, 2, 3, 2, 1, nullptr, &value, 1, 1), 1);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(getFloatPixelValue(image, c, 2, 0), 7);
  const float zero = 0;
  // A segment of length zero still writes its one pixel.
  EXPECT_EQ(writeFloatBIPSect(image, 1, 1, 1, 1, 1, nullptr, &zero, 1, 1), 1);
  EXPECT_EQ(getFloatPixelValue(image, 1, 1, 0), 0);
}

TEST_F(Convert, SectionWriteStopsAtTheSegmentsEnd) {
  // A segment whose length is no whole number of half pixels: the walk ends at its last half
  // step, never on the pixel beyond its end (1.3 lies in pixel 1).
  RAMImage* image = memory(PIXEL_FLOAT, 4);
  const float data[2] = {5, 6};
  // The two values belong to the ends, 0 and 1.3. The last half step, at 1.0, is about 0.77 of the
  // way and still takes the first value, so pixel 1 holds 5 and 6 is not used. The result counts
  // data points, not pixels.
  EXPECT_EQ(writeFloatBIPSect(image, 0, 1, 1.3f, 1, 1, nullptr, data, 2, 1), 2);
  EXPECT_EQ(getFloatPixelValue(image, 0, 1, 0), 5);
  EXPECT_EQ(getFloatPixelValue(image, 1, 1, 0), 5);
  EXPECT_EQ(getFloatPixelValue(image, 2, 1, 0), 0);
  // Shorter than half a pixel: only the start point.
  EXPECT_EQ(writeFloatBIPSect(image, 3, 0, 3.2f, 0, 1, nullptr, data, 2, 1), 2);
  EXPECT_EQ(getFloatPixelValue(image, 3, 0, 0), 5);
}

TEST_F(Convert, FarReachingSectionsWriteOnlyWhereTheyCrossTheImage) {
  // A segment from far outside across row 2 writes the row's four pixels at once, with the data
  // positions of their distance from the start; endless or absurd ends write nothing.
  RAMImage* image = memory(PIXEL_FLOAT, 4);
  std::vector<float> data(1001);
  // Each value equals its index, so a pixel shows which data position it was given.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i);
  // 1001 points over 2e8 pixels lie 2e5 apart. The image is 1e8 from the start, which is position
  // 500, and its four columns are too close together to reach the next one.
  EXPECT_EQ(writeFloatBIPSect(image, -1e8f, 2, 1e8f, 2, 1, nullptr, data.data(), 1001, 1), 1001);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(getFloatPixelValue(image, c, 2, 0), 500) << c;
  EXPECT_EQ(getFloatPixelValue(image, 0, 1, 0), 0);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(writeFloatBIPSect(image, 0, 0, inf, 0, 1, nullptr, data.data(), 2, 1), 0);
  EXPECT_EQ(writeFloatBIPSect(image, nan, 0, 3, 0, 1, nullptr, data.data(), 2, 1), 0);
  // Both ends are finite, but their distance of 6e38 exceeds the float range of about 3.4e38. The
  // call still reports its two data points, while an infinite or NaN end gives 0.
  EXPECT_EQ(writeFloatBIPSect(image, -3e38f, 1, 3e38f, 1, 1, nullptr, data.data(), 2, 1), 2);
  EXPECT_EQ(getFloatPixelValue(image, 0, 0, 0), 0);
}

}  // namespace
}  // namespace vorn::test
