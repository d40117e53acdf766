#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>

#include "analysis/entries.h"
#include "analysis/iso.h"
#include "apps/options.h"
#include "support/app_fixture.h"

namespace vorn {
namespace {

using testing::band;
using testing::ConsoleCapture;
using testing::memoryImage;
using testing::run;

constexpr int kSide = 40;
const float kMeans[4][3] = {{30, 30, 30}, {200, 40, 90}, {60, 210, 160}, {220, 220, 20}};

int quadrant(int r, int c) {
  return (r >= kSide / 2 ? 2 : 0) + (c >= kSide / 2 ? 1 : 0);
}

// Four quadrants of one colour each; one pixel in five is off by 2 in its first band.
std::vector<float> quadrants(int bands) {
  std::vector<float> v(static_cast<size_t>(bands) * kSide * kSide, 5.0f);
  for (int b = 0; b < std::min(bands, 3); ++b) {
    for (int r = 0; r < kSide; ++r) {
      for (int c = 0; c < kSide; ++c) {
        const float off = b == 0 && (r * 7 + c * 3) % 5 == 0 ? 2.0f : 0.0f;
        v[(static_cast<size_t>(b) * kSide + r) * kSide + c] = kMeans[quadrant(r, c)][b] + off;
      }
    }
  }
  return v;
}

// True when every quadrant has one label of its own.
::testing::AssertionResult recovered(const std::vector<float>& labels, int rows = kSide, int cols = kSide) {
  std::map<int, std::set<float>> seen;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) seen[quadrant(r, c)].insert(labels[r * cols + c]);
  }
  std::set<float> distinct;
  for (auto& [q, set] : seen) {
    if (set.size() != 1)
      return ::testing::AssertionFailure() << "quadrant " << q << " has " << set.size() << " labels";
    distinct.insert(*set.begin());
  }
  if (distinct.size() != seen.size()) return ::testing::AssertionFailure() << "quadrants share a label";
  return ::testing::AssertionSuccess();
}

class Gisoc : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    dir = std::filesystem::path(::testing::TempDir()) / ("gisoc_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    memoryImage("isoin", kSide, kSide, 3, PIXEL_BYTE, quadrants(3));
    memoryImage("isoout", kSide, kSide, 1, PIXEL_BYTE);
  }
  void TearDown() override {
    testing::closeImages({"isoin", "isoout", "iso4", "isopal", "isoflat"});
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
  }
  int gisoc(std::vector<const char*> words) { return run(gisoAp, "rimage gisoc", words); }
  // The run record as gisoc sets it up over the words, with scales and DIS but no classes yet.
  void prepare(Iso& iso, std::vector<const char*> words) {
    Options options({"-in", "-out", "-b",  "-nc", "-cv", "-d", "-nr", "-sk", "-pt", "-f",
                     "-s",  "-ini", "-ir", "-ic", "-r",  "-c", "-ob", "-or", "-oc", "-v"});
    ASSERT_EQ(options.parse(words), 0);
    isoParser(options, iso);
    iso.initMethod = kInitFeatures;
    isoInit(iso);
    ASSERT_EQ(iso.nc(), 0);
  }
  std::filesystem::path previous, dir;
  ConsoleCapture console;
};

TEST_F(Gisoc, EveryStartRecoversTheQuadrantsThroughThePixelTable) {
  for (const char* ini : {"FIRST", "EQ", "POP", "SB"}) {
    console.clear();
    ASSERT_EQ(gisoc({"-in", "isoin", "-out", "isoout", "-ini", ini, "-nc", "4"}), 1) << console.text();
    EXPECT_TRUE(recovered(band(getRAMImageByTag("isoout"), 0))) << ini << "\n" << console.text();
    EXPECT_NE(console.text().find("Pixel counting...\n"), std::string::npos);
    FeaturePtr f = readFeatures("iso.ftr", "ISOFEATU");
    ASSERT_TRUE(f) << ini;
    EXPECT_EQ(f->itemCount, 4) << ini;
  }
}

TEST_F(Gisoc, ImageModeRecoversTheQuadrantsWithAConstantBand) {
  memoryImage("iso4", kSide, kSide, 4, PIXEL_BYTE, quadrants(4));
  for (const char* ini : {"FIRST", "SB", "EQ"}) {
    ASSERT_EQ(gisoc({"-in", "iso4", "-out", "isoout", "-ini", ini, "-nc", "8", "-sk", "1"}), 1)
        << console.text();
    EXPECT_TRUE(recovered(band(getRAMImageByTag("isoout"), 0))) << ini;
  }
  FeaturePtr f = readFeatures("iso.ftr", "ISOFEATU");
  ASSERT_TRUE(f);
  IsoClasses classes = isoClassesOf(*f);
  for (const float v : classes.mean) EXPECT_FALSE(std::isnan(v));
}

TEST_F(Gisoc, AStoredTableAndAStoredClassFileServeAsStarts) {
  ASSERT_EQ(run(gptableApp, "rimage ptable", {"-in", "isoin", "-pt", "quad.lku"}), 1) << console.text();
  ASSERT_EQ(gisoc({"-in", "isoin", "-out", "isoout", "-pt", "quad.lku", "-ini", "POP", "-nc", "6"}), 1)
      << console.text();
  EXPECT_TRUE(recovered(band(getRAMImageByTag("isoout"), 0)));
  std::filesystem::copy_file("iso.ftr", "start.ftr");
  memoryImage("iso4", kSide, kSide, 1, PIXEL_BYTE);
  console.clear();
  ASSERT_EQ(gisoc({"-in", "isoin", "-out", "iso4", "-f", "start.ftr", "-ini", "SB", "-b", "1"}), 1)
      << console.text();
  EXPECT_NE(console.text().find("Initiate classes with features.\n"), std::string::npos);
  // The file's bands stand; the notice is one of the option messages, all on standard error.
  EXPECT_EQ(console.err(), "Band(s) will be overwritten.\n");
  EXPECT_TRUE(recovered(band(getRAMImageByTag("iso4"), 0)));
  EXPECT_TRUE(readFeatures("start.ftr", "ISOFEATU"));
}

TEST_F(Gisoc, APaletteImageIsClusteredThroughItsPalette) {
  RAMImage* pal = memoryImage("isopal", kSide, kSide, 1, PIXEL_BYTE);
  pal->imageHead.paletteSize = 8;
  for (int p = 0; p < 8; ++p) {
    for (int k = 0; k < 3; ++k)
      pal->imageHead.palette[p][k] = static_cast<unsigned char>(kMeans[p / 2][k] + p % 2);
  }
  std::vector<unsigned char> row(kSide);
  for (int r = 0; r < kSide; ++r) {
    for (int c = 0; c < kSide; ++c) row[c] = static_cast<unsigned char>(quadrant(r, c) * 2 + (c % 2));
    putByteBILData(pal, r, 0, kSide, 0, row.data());
  }
  RAMImage* out = getRAMImageByTag("isoout");
  out->imageHead.paletteSize = 256;
  ASSERT_EQ(gisoc({"-in", "isopal", "-out", "isoout", "-nc", "4"}), 1) << console.text();
  const std::vector<float> labels = band(out, 0);
  EXPECT_TRUE(recovered(labels));
  // Each class shows the colour of its quadrant.
  const int label = static_cast<int>(labels[kSide * kSide - 1]);
  EXPECT_NEAR(out->imageHead.palette[label][1], 220, 1);
  EXPECT_EQ(out->imageHead.palette[5][0], 0);
}

TEST_F(Gisoc, DegenerateImagesGiveDefinedClasses) {
  const struct {
    int rows, columns;
    std::vector<const char*> extra;
  } cases[] = {
      {1, 9, {}}, {9, 1, {}}, {4, 4, {"-sk", "0", "-nc", "0"}}, {4, 4, {"-r", "0"}}, {4, 4, {"-nr", "0"}}};
  for (const auto& c : cases) {
    RAMImage* flat = memoryImage("isoflat", c.rows, c.columns, 2, PIXEL_FLOAT,
                                 std::vector<float>(static_cast<size_t>(2) * c.rows * c.columns, 7.0f));
    RAMImage* out = memoryImage("isoout", c.rows, c.columns, 1, PIXEL_BYTE);
    std::vector<const char*> words = {"-in", "isoflat", "-out", "isoout"};
    words.insert(words.end(), c.extra.begin(), c.extra.end());
    ASSERT_EQ(gisoc(words), 1) << console.text();
    EXPECT_EQ(band(out, 0), std::vector<float>(static_cast<size_t>(c.rows) * c.columns, 0.0f));
    closeRAMImage(flat, nullptr);
    closeRAMImage(out, nullptr);
  }
}

TEST_F(Gisoc, OptionErrorsAreReported) {
  std::FILE* bad = std::fopen("bad.ftr", "w");
  std::fputs("ISOFEATU but short", bad);
  std::fclose(bad);
  memoryImage("isoflat", 2, 2, 1, PIXEL_FLOAT);
  const struct {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {
      {{"-in", "isoin", "-out", "isoin"}, "Illegal output file.\n"},
      {{"-in", "isoin", "-out", "isoout", "-ob", "2"}, "output band out of range.\n"},
      {{"-in", "isoin", "-out", "isoout", "-f", "bad.ftr"}, "Error in opening ISOFEATURES.\n"},
      {{"-in", "isoflat", "-out", "isoout", "-pt", "none.lku"}, "Error in getPTable...\n"},
      {{"-in", "isoin", "-out", "isoout", "-cv", "2"}, "Illegal convergence value.\n"},
      {{"-in", "isoin", "-out", "isoout", "-s", "2,2"}, "Duplicated use of sorting variable.\n"},
      {{"-in", "isoin", "-out", "isoout", "-ini", "MAX"}, "Illegal initial class.\n"},
  };
  for (const auto& c : cases) {
    console.clear();
    EXPECT_EQ(gisoc(c.words), 0);
    // The pixel table of the 3-band input is built (and reported) before the later checks.
    EXPECT_TRUE(console.text().ends_with(c.message)) << console.text();
  }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(IsoNearest, TheByteTableGivesTheSameSearchAsTheDivisions) {
  std::mt19937 random(21);
  Iso iso;
  iso.bands = {0, 1, 2, 3};
  iso.classes.nb = 4;
  iso.classes.resize(40);
  for (float& m : iso.classes.mean) m = static_cast<float>(random() % 25600) / 100.0f;
  iso.scale = {31.7f, 12.25f, 3.4028235e38f, 80.1f};  // a constant band among them
  iso.disFast = 0.0005f;
  for (int trial = 0; trial < 5000; ++trial) {
    uint8_t bytes[4];
    float x[4];
    for (int j = 0; j < 4; ++j) x[j] = bytes[j] = static_cast<uint8_t>(random());
    float plainBest = 0, fastBest = 0;
    const int plain = isoNearest(iso, x, plainBest);
    const int fast = isoNearestBytes(iso, bytes, fastBest);
    ASSERT_EQ(plain, fast) << trial;
    ASSERT_EQ(plainBest, fastBest) << trial;
  }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// The side-by-side search against its plain twin on tables of few distinct entries, so that
// equal sums, NaN, infinities and sums at FLT_MAX come often; classes past nc hold negative
// entries that would win were they read as classes.
TEST(IsoNearest, TheSearchInLanesChoosesAsThePlainOne) {
  std::mt19937 random(17);
  const float entries[] = {0.0f, 0.5f, 1.0f, 2.0f, 0.25f, NAN, INFINITY, FLT_MAX};
  const float fasts[] = {0.0f, 0.75f, 1.5f, 3.0f, INFINITY, NAN, -1.0f};
  int withinFast = 0, atMax = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    const int stride = 8 << (random() % 4), nb = 1 + static_cast<int>(random() % 8);
    const int nc = 1 + static_cast<int>(random() % stride);
    std::vector<float> table(static_cast<size_t>(stride) * 256 * nb);
    for (size_t t = 0; t < table.size(); ++t) {
      const bool live = static_cast<int>(t % stride) < nc;
      // Mostly small sums, now and then NaN, an infinity or FLT_MAX.
      table[t] = !live ? -5.0f : entries[random() % 8 < 6 ? random() % 5 : 5 + random() % 3];
    }
    uint8_t x[8];
    for (uint8_t& v : x) v = static_cast<uint8_t>(random() % 3);
    const float fast = fasts[random() % 7];
    float plainBest = 0, best = 0;
    const int plain = isoNearestInTablePlain(table.data(), stride, nb, x, nc, fast, plainBest);
    const int lanes = isoNearestInTable(table.data(), stride, nb, x, nc, fast, best);
    ASSERT_EQ(plain, lanes) << trial;
    ASSERT_EQ(std::bit_cast<uint32_t>(plainBest), std::bit_cast<uint32_t>(best)) << trial;
    withinFast += plainBest < fast;
    atMax += plainBest == FLT_MAX;
  }
  EXPECT_GT(withinFast, 1000);
  EXPECT_GT(atMax, 100);
}

// A run over three bands without classes that founds them while fewer than ncMax.
Iso foundingRun(float dis, int ncMax) {
  Iso iso;
  iso.bands = {0, 1, 2};
  iso.classes.nb = 3;
  iso.scale = {20.5f, 7.75f, 41.0f};
  iso.allowNew = true;
  iso.dis = dis;
  iso.ncMax = ncMax;
  return iso;
}

// Classes founded during a pass widen the table past its first width; the search stays that of
// the divisions.
TEST(IsoNearest, ClassesFoundedDuringAPassKeepTheByteTableTrue) {
  std::mt19937 random(5);
  Iso iso = foundingRun(0.0f, 70);
  for (int trial = 0; trial < 3000; ++trial) {
    uint8_t bytes[3];
    float x[3];
    for (int j = 0; j < 3; ++j) x[j] = bytes[j] = static_cast<uint8_t>(random());
    if (trial % 40 == 0 || iso.nc() == 0) isoByteClass(iso, bytes);
    float plainBest = 0, fastBest = 0;
    ASSERT_EQ(isoNearest(iso, x, plainBest), isoNearestBytes(iso, bytes, fastBest)) << trial;
    ASSERT_EQ(plainBest, fastBest) << trial;
  }
  EXPECT_GT(iso.nc(), 32);
}

// A row taken whole, its searches ahead of the pixels, founds the same classes at the same pixels
// and leaves the same sums as the pixels taken one at a time, as the table widens and once no
// more classes may come.
TEST(IsoNearest, ARowTakenWholeFoundsAndFillsAsPixelByPixel) {
  std::mt19937 random(9);
  Iso whole = foundingRun(2.0f, 40), single = foundingRun(2.0f, 40);
  whole.disFast = single.disFast = 0.01f;
  for (int row = 0; row < 30; ++row) {
    const int n = 1 + static_cast<int>(random() % 60);
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * 3);
    for (uint8_t& v : bytes) v = static_cast<uint8_t>(random() % 8 * 32);  // repeats give equal sums
    std::vector<uint8_t> wholeRow(static_cast<size_t>(n) * 2, 99), singleRow(wholeRow);
    isoByteRow(whole, bytes.data(), n, wholeRow.data(), 2);
    for (int k = 0; k < n; ++k)
      singleRow[static_cast<size_t>(k) * 2] = static_cast<uint8_t>(isoByteClass(single, &bytes[k * 3]));
    ASSERT_EQ(wholeRow, singleRow) << row;
    ASSERT_EQ(whole.classes.mean, single.classes.mean) << row;
    ASSERT_EQ(whole.classes.sum, single.classes.sum) << row;
    ASSERT_EQ(whole.classes.count, single.classes.count) << row;
  }
  EXPECT_GT(whole.nc(), 16);
}

// The first band's means of the classes, in class order.
std::vector<int> firstBandMeans(Iso& iso) {
  std::vector<int> means;
  for (int i = 0; i < iso.nc(); ++i) means.push_back(static_cast<int>(std::lround(iso.classes.meanOf(i)[0])));
  return means;
}

TEST_F(Gisoc, TheOlderBinningOrdersTheFirstClassesByTheirBins) {
  Iso older, binned;
  prepare(older, {"-in", "isoin", "-out", "isoout", "-sk", "1"});
  isoSpecBinning_bak(older);
  // The binning's merge counts every sampled pixel once; the quadrants come in the order of their
  // composite bins, the first binned band weighing most.
  EXPECT_EQ(firstBandMeans(older), (std::vector<int>{30, 60, 200, 220}));
  EXPECT_EQ(older.totalCount, kSide * kSide);
  prepare(binned, {"-in", "isoin", "-out", "isoout", "-sk", "1"});
  binned.initMethod = kInitBinning;
  isoInit(binned);
  EXPECT_EQ(firstBandMeans(binned), (std::vector<int>{30, 200, 60, 220}));  // the order first met
  for (int i = 0; i < 4; ++i) {
    const int j = std::vector<int>{0, 2, 1, 3}[i];
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(older.classes.meanOf(i)[k], binned.classes.meanOf(j)[k]);
  }
}

TEST_F(Gisoc, ThePixelClassAddsThePixelTwice) {
  Iso iso;
  prepare(iso, {"-in", "isoin", "-out", "isoout"});
  const float x[3] = {5, 6, 7};
  EXPECT_EQ(isoPixelClass0(iso, x), 0);
  EXPECT_EQ(iso.classes.count[0], 2);
  EXPECT_EQ(std::vector<double>(iso.classes.sumOf(0), iso.classes.sumOf(0) + 3),
            (std::vector<double>{10, 12, 14}));
}

TEST_F(Gisoc, CombiningMergesNearClassesByTheirCounts) {
  Iso iso;
  prepare(iso, {"-in", "isoin", "-out", "isoout"});
  iso.verbose = true;
  iso.scale = {1, 1, 1};
  iso.dis = 1;
  iso.disFast = 0.2f;
  iso.ncMax = 10;
  IsoClasses& c = iso.classes;
  c.resize(4);
  const float means[4][3] = {{10, 10, 10}, {0, 0, 0}, {10.2f, 10, 10}, {50, 50, 50}};
  const int64_t counts[4] = {1, 0, 3, 2};
  for (int i = 0; i < 4; ++i) {
    std::copy_n(means[i], 3, c.meanOf(i));
    c.prevCount[i] = counts[i];
  }
  console.clear();
  isoCombine(iso);
  ASSERT_EQ(iso.nc(), 2);
  EXPECT_FLOAT_EQ(c.meanOf(0)[0], 10.15f);
  EXPECT_EQ(c.prevCount[0], 4);
  EXPECT_EQ(c.meanOf(1)[0], 50);
  EXPECT_EQ(console.out(), "minDist:   0.040 inDIS:  0.5000 n:   3 i:   0 j:   2\nnc: 4 new nc: 2\n");
  // More classes with pixels than ncMax are merged whatever their distance.
  iso.ncMax = 1;
  isoCombine(iso);
  ASSERT_EQ(iso.nc(), 1);
  EXPECT_FLOAT_EQ(c.meanOf(0)[1], (4 * 10.0f + 2 * 50.0f) / 6);
  EXPECT_EQ(c.prevCount[0], 6);
}

}  // namespace
}  // namespace vorn
