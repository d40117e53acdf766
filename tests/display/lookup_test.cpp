// Lookup and packing tables built from a band's statistics, on memory images of the store.
#include <gtest/gtest.h>
#include <tcl.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "display/configure/lookup.h"
#include "display/configure/stats.h"
#include "display/master.h"
#include "vorn/image.h"

namespace {

// A one- or three-band byte image in memory whose sample at (x, y) of band b is value(x, y, b).
RAMImage* makeImage(const char* tag, int columns, int rows, int bands,
                    const std::function<int(int, int, int)>& value) {
  // Tcl wants this call before the rest of its library is used.
  Tcl_FindExecutable(nullptr);
  ImageHead head{};
  head.pixelType = PIXEL_BYTE;
  head.imageType = IMG_MBSQ;
  head.bits = 8;
  head.rows = rows;
  head.columns = columns;
  head.bands = bands;
  head.background = -1;
  // No file stands behind the image, and 0 would be a valid descriptor.
  head.dataFd = -1;
  head.dx = head.dy = 1;
  int err = 0;
  RAMImage* image = openRAMImage(tag, nullptr, &head, nullptr, &err);
  EXPECT_NE(image, nullptr) << err;
  std::vector<unsigned char> line(static_cast<size_t>(columns));
  for (int b = 0; b < bands; ++b) {
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) line[x] = static_cast<unsigned char>(value(x, y, b));
      putByteBILData(image, y, 0, columns, b, line.data());
    }
  }
  return image;
}

// Closes the image that the master still holds, then releases the block with free because
// makeMaster takes it from calloc. A test that shares an image sets the pointer to null first.
struct MasterDeleter {
  void operator()(GimgMaster* m) const {
    if (m->image != nullptr) closeRAMImage(m->image, nullptr);
    std::free(m);
  }
};
using MasterPtr = std::unique_ptr<GimgMaster, MasterDeleter>;

// A master of a direct-colour display showing image with the given combination.
MasterPtr makeMaster(RAMImage* image, int count, int b1, int b2, int b3) {
  // The zeroed block leaves fields such as layerBand and filterBackground at 0 until a test sets
  // them. The head is a copy, so later changes to the image's head do not reach it.
  auto* m = static_cast<GimgMaster*>(std::calloc(1, sizeof(GimgMaster)));
  m->image = image;
  m->head = image->imageHead;
  m->range = vorn::kRangeDetail;
  m->stdFactor = 2.5;
  m->gamma = 1;
  m->outHigh = 255;
  m->comb[0] = count;
  m->comb[1] = b1;
  m->comb[2] = b2;
  m->comb[3] = b3;
  // One band is shown in 28 greys, more than one in 8 x 8 x 4 = 256 colour cells.
  m->paletteFlags = count == 1 ? 1 : 14;
  m->greys = count == 1 ? 28 : 0;
  m->reds = m->greens = count == 1 ? 0 : 8;
  m->blues = count == 1 ? 0 : 4;
  for (int c = 0; c < 3; ++c) {
    m->low[c] = 0;
    m->high[c] = 255;
    for (int i = 0; i < 256; ++i) m->userTables[c][i] = static_cast<unsigned char>(i);
  }
  return MasterPtr(m);
}

TEST(DisplayLookup, NoneRampsOverTheOptionRange) {
  auto m = makeMaster(makeImage("lut-none", 8, 8, 1, [](int x, int, int) { return x * 30; }), 1, 1, 0, 0);
  m->low[0] = 50;
  m->high[0] = 100;
  GimgCreateLookup(m.get(), vorn::kFuncNone, 2.5f);
  EXPECT_EQ(m->lookupTables[0][10], 0);
  // (75 - 50) * 255 / 50 = 127.5, cut to 127. The range comes from low and high as set, not from
  // the samples, which run from 0 to 210.
  EXPECT_EQ(m->lookupTables[0][75], 127);
  EXPECT_EQ(m->lookupTables[0][100], 255);
  EXPECT_EQ(m->lookupTables[2][200], 255);  // a grey view fills all three tables
  EXPECT_EQ(m->channelCount, 0);
}

TEST(DisplayLookup, MeanRuleClampsToTheBandAndWritesTheRangeBack) {
  // Half 90, half 110 in every sampled column: mean 100, deviation 10.
  auto m = makeMaster(
      makeImage("lut-mean", 16, 16, 1, [](int x, int, int) { return (x / 4) % 2 ? 110 : 90; }), 1, 1, 0, 0);
  m->range = vorn::kRangeMean;
  GimgCreateLookup(m.get(), vorn::kFuncLinear, 2.5f);
  // The rule gives 100 - 2.5 * 10 = 75 and 100 + 25 = 125. Both lie outside the samples, so the
  // range is held to the band's own ends, 90 and 110, and stored in the master.
  EXPECT_DOUBLE_EQ(m->low[0], 90);
  EXPECT_DOUBLE_EQ(m->high[0], 110);
  EXPECT_EQ(m->lookupTables[0][90], 0);
  EXPECT_EQ(m->lookupTables[0][110], 255);
  EXPECT_EQ(m->lookupTables[0][100], 127);
}

TEST(DisplayLookup, ConstantBandKeepsItsRange) {
  auto m = makeMaster(makeImage("lut-flat", 8, 8, 1, [](int, int, int) { return 40; }), 1, 1, 0, 0);
  m->low[0] = 12;
  m->high[0] = 200;
  GimgCreateLookup(m.get(), vorn::kFuncLinear, 2.5f);
  // A single value has no width to stretch over, so the range set before the call remains.
  EXPECT_DOUBLE_EQ(m->low[0], 12);
  EXPECT_DOUBLE_EQ(m->high[0], 200);
}

TEST(DisplayLookup, HistogramStretchOfTwoValues) {
  auto m = makeMaster(
      makeImage("lut-hists", 16, 16, 1, [](int x, int, int) { return (x / 4) % 2 ? 255 : 0; }), 1, 1, 0, 0);
  m->range = vorn::kRangeMean;
  GimgCreateLookup(m.get(), vorn::kFuncHists, 2.5f);
  EXPECT_EQ(m->lookupTables[0][0], 0);
  // No sample lies from 1 to 254, so the running count stays flat there and the table stays at 0
  // until it jumps at 255.
  EXPECT_EQ(m->lookupTables[0][128], 0);
  EXPECT_EQ(m->lookupTables[0][254], 0);
  EXPECT_EQ(m->lookupTables[0][255], 255);
}

TEST(DisplayLookup, EarlierBuildersComposeTheLayerBandWithThePalette) {
  auto m = makeMaster(makeImage("lut-bak", 8, 8, 1, [](int x, int, int) { return x; }), 1, 1, 0, 0);
  m->layerBand = 1;
  m->head.paletteSize = 2;
  m->head.palette[0][0] = 10, m->head.palette[0][1] = 20, m->head.palette[0][2] = 30;
  m->head.palette[1][0] = 200, m->head.palette[1][1] = 100, m->head.palette[1][2] = 50;
  m->userTables[1][100] = 7;
  // A table is indexed by the sample, here the number of a palette entry: entry 1 has red 200, so
  // table 0 holds 200 at 1.
  createLookup24_bak1(m.get(), vorn::kFuncNone, 2.5f);
  EXPECT_EQ(m->channelCount, 3);
  EXPECT_EQ(m->lookupTables[0][1], 200);  // NONE over 0..255 is the identity, read at the component
  EXPECT_EQ(m->lookupTables[2][0], 30);
  EXPECT_EQ(m->lookupTables[1][5], 0);  // past the palette
  createLookup24_bak(m.get(), vorn::kFuncNone, 2.5f);
  EXPECT_EQ(m->lookupTables[1][1], 7);  // the component through the user table
  EXPECT_EQ(m->lookupTables[0][0], 10);
  m->layerBand = 0;
  createLookup24_bak(m.get(), vorn::kFuncNone, 2.5f);
  EXPECT_EQ(m->channelBands[0], 0);
  EXPECT_EQ(m->channelBands[2], 0);
}

TEST(DisplayLookup, EmbossForcesTheFunctionNone) {
  auto m = makeMaster(
      makeImage("lut-emboss", 16, 16, 1, [](int x, int, int) { return (x / 4) % 2 ? 110 : 90; }), 1, 1, 0, 0);
  m->range = vorn::kRangeMean;
  m->filterBackground = -1;
  GimgCreateLookup(m.get(), vorn::kFuncLinear, 2.5f);
  // The mean rule would have moved low to 90, as it did for the same samples in the test above.
  // Here low stays at 0 and 128 maps to itself.
  EXPECT_DOUBLE_EQ(m->low[0], 0);
  EXPECT_EQ(m->lookupTables[0][128], 128);
}

TEST(DisplayLookup, PackingTablesByChannelCount) {
  RAMImage* image = makeImage("lut-pack", 8, 8, 3, [](int x, int, int b) { return x * 30 + b; });
  auto two = makeMaster(image, 2, 1, 2, 0);
  GimgCreateLookup(two.get(), vorn::kFuncNone, 2.5f);
  EXPECT_EQ(two->channelCount, 2);
  // Two channels share a byte as 4 and 4 bits, 240 + 15 = 255. Three share it as 3, 3 and 2 bits,
  // 224 + 28 + 3.
  EXPECT_EQ(two->packTables[0][255], 240);
  EXPECT_EQ(two->packTables[1][255], 15);
  // Takes the image from this master, so that its deleter leaves it open for the masters made
  // next.
  two->image = nullptr;
  image->openCount += 1;
  auto three = makeMaster(image, 3, 1, 2, 3);
  GimgCreateLookup(three.get(), vorn::kFuncNone, 2.5f);
  EXPECT_EQ(three->packTables[0][255] + three->packTables[1][255] + three->packTables[2][255], 255);
  EXPECT_EQ(three->packTables[0][255], 224);
  EXPECT_EQ(three->packTables[2][255], 3);
  three->image = nullptr;
  image->openCount += 1;
  auto same = makeMaster(image, 2, 2, 2, 0);
  GimgCreateLookup(same.get(), vorn::kFuncNone, 2.5f);
  // Both channels show band 2, so the first carries the whole value and the second adds nothing.
  EXPECT_EQ(same->packTables[0][77], 77);
  EXPECT_EQ(same->packTables[1][77], 0);
}

TEST(DisplayLookup, CubeTablesHoldCellContributions) {
  auto m = makeMaster(makeImage("lut-cube", 8, 8, 3, [](int x, int, int) { return x; }), 3, 1, 2, 3);
  m->colorCount = 216;
  m->reds = m->greens = m->blues = 6;
  m->paletteFlags = 14;
  GimgCreateLookup(m.get(), vorn::kFuncNone, 2.5f);
  EXPECT_EQ(m->channelCount, 3);
  for (int v = 0; v < 256; ++v) {
    // A cell is 36 * red + 6 * green + blue with levels 0 to 5, so each table holds its level
    // already multiplied. The largest sum, 180 + 30 + 5 = 215, is the last of the 216 cells.
    ASSERT_EQ(m->lookupTables[0][v] % 36, 0);
    ASSERT_LE(m->lookupTables[0][v], 180);
    ASSERT_EQ(m->lookupTables[1][v] % 6, 0);
    ASSERT_LE(m->lookupTables[1][v], 30);
    ASSERT_LE(m->lookupTables[2][v], 5);
  }
  EXPECT_EQ(m->lookupTables[0][255], 180);
  EXPECT_EQ(m->lookupTables[2][255], 5);
}

TEST(DisplayStats, ComponentStatisticsOfAPaletteImage) {
  RAMImage* image = makeImage("stats-palette", 16, 16, 1, [](int, int, int) { return 7; });
  image->imageHead.paletteSize = 16;
  for (int i = 0; i < 16; ++i) {
    image->imageHead.palette[i][0] = static_cast<unsigned char>(10 * i);
  }
  // The other red values run from 0 to 150 in tens, so 200 marks entry 7 alone. All samples are 7,
  // hence a mean of 200 with no deviation.
  image->imageHead.palette[7][0] = 200;
  auto m = makeMaster(image, 1, 1, 0, 0);
  m->head = image->imageHead;
  m->layerBand = 1;
  GimgStats stats{};
  ASSERT_EQ(GimgCalcStats(m.get(), ramImageHist(image, 0, 4, 4), 0, &stats), 1);
  EXPECT_DOUBLE_EQ(stats.mean, 200);
  EXPECT_DOUBLE_EQ(stats.std, 0);
  EXPECT_EQ(stats.bins[200], static_cast<int>(stats.count));
  EXPECT_EQ(stats.binCount, 256);
  EXPECT_DOUBLE_EQ(stats.max, 200);
  // A negative index gives the layer band's own statistics.
  GimgCalcStats(m.get(), image->hists, -1, &stats);
  EXPECT_DOUBLE_EQ(stats.mean, 7);
}

TEST(DisplayStats, BandIndexWrapsAndManyPixelsDoNotOverflow) {
  // Over 1024 x 1024 pixels the squares of 250 would add up to about 6.6e10, past a 32-bit sum.
  RAMImage* image = makeImage("stats-big", 1024, 1024, 3, [](int, int, int b) { return 250 - b; });
  GimgStats stats{};
  // Band 4 of 3 wraps to 4 - 3 = 1, whose samples are 249. The index -2 gives band 0, with 250.
  ASSERT_EQ(getGimgStats(nullptr, image, 4, &stats), 1);
  EXPECT_DOUBLE_EQ(stats.mean, 249);
  getGimgStats(nullptr, image, -2, &stats);
  EXPECT_DOUBLE_EQ(stats.mean, 250);
  unsigned char dst[256], src[256];
  for (int i = 0; i < 256; ++i) src[i] = static_cast<unsigned char>(255 - i);
  // Here the source itself comes back, not dst, so callers must use the returned pointer.
  EXPECT_EQ(getRGBIndex(0, image->imageHead.palette, 0, dst, src), src);
  closeRAMImage(image, nullptr);
}

}  // namespace
