/*
 * Runs the gstat command on in-memory images and checks the statistics file it leaves on disk. The
 * fixture supplies an input image, a mask and an output path, and run() gives 1 for success and 0
 * for failure. Results come back through readFeatures, so writing and reading the file are tested
 * together. Runs within one test share that file, so their order matters: a new name adds an
 * entry, while a known name pools into the old one. The last test leaves the command out and
 * compares the accumulator with a plain loop.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "analysis/entries.h"
#include "analysis/gstat_accu.h"
#include "features/stat.h"
#include "scene.h"
#include "support/app_fixture.h"

namespace vorn {
namespace {

using testing::ConsoleCapture;
using testing::memoryImage;
using testing::run;

class Gstat : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side off each other's file.
    path = ::testing::TempDir() + "gstat_" + std::to_string(::getpid()) + ".sta";
    // A leftover file would take part in the first run, since gstat adds to what it finds at the
    // path.
    std::remove(path.c_str());
    memoryImage("gsin", testing::kSceneRows, testing::kSceneColumns, 3, PIXEL_BYTE, testing::kScene);
    memoryImage("gsmask", testing::kSceneRows, testing::kSceneColumns, 1, PIXEL_BYTE, testing::kSceneMask);
  }
  void TearDown() override {
    testing::closeImages({"gsin", "gsmask", "gsflat"});
    std::remove(path.c_str());
  }
  int gstat(std::vector<const char*> words) {
    words.insert(words.begin(), {"-in", "gsin", "-out", path.c_str()});
    return run(statRimgAp, "rimage gstat", words);
  }
  std::string path;
  ConsoleCapture console;
};

// The two runs append to one file, so the order of the calls fixes the item numbers: water becomes
// item 0 and soil item 1.
TEST_F(Gstat, MaskedClassesMatchAnIndependentComputation) {
  ASSERT_EQ(gstat({"-stat", "water", "-mask", "gsmask", "-maskid", "3"}), 1) << console.text();
  ASSERT_EQ(gstat({"-stat", "soil", "-mask", "gsmask", "-maskid", "1"}), 1) << console.text();
  FeaturePtr f = readFeatures(path, "STATFTUR");
  ASSERT_TRUE(f);
  ASSERT_EQ(f->itemCount, 2);
  // Region 3, then region 1, as numpy gives them (population covariance).
  const struct {
    int item, count;
    double mean[3], cov[6];
  } expected[] = {
      {0, 40, {93.625, 170.725, 45.0}, {714.584375, 341.671875, 236.849375, 870.025, 452.075, 1172.45}},
      {1,
       39,
       {49.12820513, 80.82051282, 121.94871795},
       {51.90664037, 0.76660092, 39.99342538, -19.22419461, -7.90664037, 49.12557528}},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(statCount(getStat(*f, e.item)), e.count);
    EXPECT_EQ(statId(getStat(*f, e.item)), e.item);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(getStatMean(*f, e.item)[k], e.mean[k], 1e-4);
    // The six values are the lower triangle by rows, so the variances sit at 0, 2 and 5. The
    // tolerance is relative plus a small floor; for 0.76660092 it comes to about 0.00087.
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(getStatCov(*f, e.item)[k], e.cov[k], 1e-3 * std::fabs(e.cov[k]) + 1e-4);
  }
  EXPECT_EQ(statName(getStat(*f, 0)), "water");
}

TEST_F(Gstat, PoolingTwoWindowsEqualsOneRunOverBoth) {
  // Rows 0 to 3 give 48 pixels and rows 4 to 9 give 72, together the 120 checked below. The names
  // differ just in case and still meet in one entry.
  ASSERT_EQ(gstat({"-stat", "All", "-r", "4", "-b", "2,3"}), 1);
  ASSERT_EQ(gstat({"-stat", "ALL", "-sr", "4", "-b", "1"}), 1);  // the file's bands stand
  FeaturePtr pooled = readFeatures(path, "STATFTUR");
  // The pooled entry is already in memory. With the file left in place, the third run would pool
  // into it instead of starting afresh.
  std::remove(path.c_str());
  ASSERT_EQ(gstat({"-stat", "all", "-b", "2,3"}), 1);
  FeaturePtr whole = readFeatures(path, "STATFTUR");
  ASSERT_TRUE(pooled && whole);
  ASSERT_EQ(pooled->itemCount, 1);
  // Band 2 of the option is stored as index 1.
  EXPECT_EQ(featureBands(*pooled)[0], 1);
  EXPECT_EQ(statName(getStat(*pooled, 0)), "ALL");
  EXPECT_EQ(statCount(getStat(*pooled, 0)), 120);
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(getStatMean(*pooled, 0)[k], getStatMean(*whole, 0)[k], 1e-3);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(getStatCov(*pooled, 0)[k], getStatCov(*whole, 0)[k], 1e-2);
}

TEST_F(Gstat, StepsAndWindowSelectTheirPixels) {
  // Columns 1, 4, 7, 10 of rows 2 and 7 of band 1.
  ASSERT_EQ(gstat({"-stat", "s", "-sr", "2", "-sc", "1", "-dx", "3", "-dy", "5", "-b", "1"}), 1);
  FeaturePtr f = readFeatures(path, "STATFTUR");
  ASSERT_TRUE(f);
  double sum = 0;
  for (int r : {2, 7}) {
    // Band 1 comes first in kScene, so row and column index it without a band offset. Two rows by
    // four columns make the 8 pixels counted below.
    for (int c : {1, 4, 7, 10}) sum += testing::kScene[r * 12 + c];
  }
  EXPECT_EQ(statCount(getStat(*f, 0)), 8);
  EXPECT_NEAR(getStatMean(*f, 0)[0], sum / 8, 1e-4);
}

TEST_F(Gstat, AnEmptyMaskLeavesNoFileAndADamagedFileFails) {
  // No mask pixel has the value 9. That counts as success, yet nothing is written.
  EXPECT_EQ(gstat({"-stat", "none", "-mask", "gsmask", "-maskid", "9"}), 1);
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
  // The temporary stream closes at the end of this statement, so the text is on disk before gstat
  // opens the file.
  std::ofstream(path) << "STATFTUR broken";
  EXPECT_EQ(gstat({"-stat", "x"}), 0);
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "STATFTUR broken");
}

// 0.1f has no exact binary form, so rounding could push a computed variance slightly below zero.
// The second band holds 1 to 15, whose population variance is (15 * 15 - 1) / 12.
TEST_F(Gstat, AConstantBandHasZeroVarianceAndNoCorrelation) {
  memoryImage("gsflat", 3, 5, 2, PIXEL_FLOAT,
              {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f,
               1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15});
  ASSERT_EQ(run(statRimgAp, "rimage gstat", {"-in", "gsflat", "-out", path.c_str(), "-stat", "f"}), 1);
  FeaturePtr f = readFeatures(path, "STATFTUR");
  ASSERT_TRUE(f);
  EXPECT_GE(getStatCov(*f, 0)[0], 0.0f);
  EXPECT_NEAR(getStatCov(*f, 0)[2], 224.0 / 12, 1e-3);
  // Scaling by a zero deviation would divide by zero; the off-diagonal value has to come out as 0,
  // not NaN.
  normStat(*f, 0);
  EXPECT_EQ(getStatCov(*f, 0)[1], 0.0f);
}

TEST_F(Gstat, OptionErrorsAreReported) {
  const struct {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {
      {{"-in", "gsin", "-out", "x"}, "Stat name missing.\n"},
      {{"-in", "nowhere", "-out", "x", "-stat", "s"}, "Error in open nowhere.\n"},
      {{"-in", "gsin", "-out", "x", "-stat", "s", "-sr", "10"}, "start row out of range.\n"},
      {{"-in", "gsin", "-stat", "s"}, "Output stat file missing.\n"},
  };
  for (const auto& c : cases) {
    console.clear();
    EXPECT_EQ(run(statRimgAp, "rimage gstat", c.words), 0);
    // Just the start of the output is compared, so more text may follow the message.
    EXPECT_EQ(console.text().substr(0, std::strlen(c.message)), c.message);
  }
}

TEST(StatAccumulator, TheFastSumsEqualThePlainOnes) {
  std::mt19937 random(3);
  const int nb = 7, n = 301;
  std::vector<float> pixels(static_cast<size_t>(n) * nb);
  for (float& v : pixels) v = static_cast<float>(random() % 1000) / 7.0f;
  StatAccumulator fast(nb);
  fast.add(pixels, n);
  std::vector<double> sums(nb, 0.0), products(packedSize(nb), 0.0);
  addPlain(sums, products, nb, pixels, n);
  // Exact comparison: the fast path may not differ from the plain loop even by rounding. Both 7
  // and 301 are odd, so work done in pairs would leave a remainder to handle.
  EXPECT_EQ(fast.sums, sums);
  EXPECT_EQ(fast.products, products);
}

}  // namespace
}  // namespace vorn
