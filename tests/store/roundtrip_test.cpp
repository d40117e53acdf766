// Own files of every pixel type in every layout and both byte orders, larger than the cache,
// written through the band-line functions and read back exactly, through a reopening.
#include <cmath>
#include <vector>

#include "support.h"

namespace vorn::test {
namespace {

struct Case {
  int imageType;
  int pixelType;
  int swap;
};

// A value every pixel type holds exactly, different for every sample position.
float valueAt(int pixelType, int line, int column, int band) {
  const int v = line * 7 + column * 3 + band * 11;
  switch (pixelType) {
    case PIXEL_1BIT:
      return static_cast<float>(v & 1);
    case PIXEL_4BITS:
      return static_cast<float>(v % 16);
    case PIXEL_BYTE:
      return static_cast<float>(v % 256);
    case PIXEL_SBYTE:
      return static_cast<float>(v % 256 - 128);
    case PIXEL_SHORT:
      return static_cast<float>(v % 60000 - 30000);
    case PIXEL_USHORT:
      return static_cast<float>(v % 65536);
    case PIXEL_LONG:
      return static_cast<float>(v * 1000 - 5000000);
    case PIXEL_ULONG:
      return static_cast<float>(v * 1000 + 3000000);
    default:
      return static_cast<float>(v) * 0.25f - 100.5f;
  }
}

class RoundTrip : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { closeAll(); }
  ScratchDir dir;
};

TEST_P(RoundTrip, WritesAndReadsBackEveryBandLine) {
  const Case c = GetParam();
  // Byte-wide lines of 700 columns and 600 rows exceed the 256 KiB cache in every type.
  const bool packed = c.pixelType == PIXEL_1BIT || c.pixelType == PIXEL_4BITS;
  const int bands = packed && c.imageType == IMG_BIP ? 1 : 3;
  const int rows = 600;
  const int columns = 701;
  ImageHead head = describe(dir.file("image.img"), c.imageType, c.pixelType, rows, columns, bands, c.swap);
  int err = -1;
  RAMImage* image = openRAMImageNew(&head, nullptr, 0, &err);
  ASSERT_NE(image, nullptr) << ramimgError(err);
  EXPECT_LT(image->linesPerBand, rows);
  std::vector<float> line(columns);
  for (int l = 0; l < rows; ++l) {
    for (int b = 0; b < bands; ++b) {
      for (int j = 0; j < columns; ++j) line[j] = valueAt(c.pixelType, l, j, b);
      ASSERT_EQ(putFloatBILData(image, l, 0, columns, b, line.data()), columns);
    }
  }
  EXPECT_EQ(closeRAMImage(image, nullptr), 0);
  ASSERT_EQ(getRAMImageByName(head.path), nullptr);

  image = openRAMImage(nullptr, head.path, nullptr, nullptr, &err);
  ASSERT_NE(image, nullptr) << ramimgError(err);
  EXPECT_EQ(image->imageHead.imageType, c.imageType);
  EXPECT_EQ(image->imageHead.pixelType, c.pixelType);
  EXPECT_EQ(image->imageHead.swap, c.swap);
  // Read band by band against the layout, so every line misses at least once.
  for (int b = bands - 1; b >= 0; --b) {
    for (int l = 0; l < rows; ++l) {
      getFloatBILData(image, l, 0, columns, b, line.data());
      for (int j = 0; j < columns; ++j) {
        ASSERT_EQ(line[j], valueAt(c.pixelType, l, j, b)) << "line " << l << " band " << b << " column " << j;
      }
    }
  }
  closeRAMImage(image, nullptr);
}

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const int type : {IMG_BSQ, IMG_BIL, IMG_BIP}) {
    for (int pixel = PIXEL_1BIT; pixel <= PIXEL_SBYTE; ++pixel) {
      for (const int swap : {0, 1}) cases.push_back({type, pixel, swap});
    }
  }
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(strImgID(info.param.imageType)) + "_" + strPixelID(info.param.pixelType) +
         (info.param.swap ? "_swapped" : "_host");
}

INSTANTIATE_TEST_SUITE_P(Own, RoundTrip, ::testing::ValuesIn(allCases()), caseName);

}  // namespace
}  // namespace vorn::test
