/*
 * Checks the smetric command, which removes a systematic pattern from an image by subtracting or
 * dividing out a profile, or by matching histograms. The images sin and sout live in memory and
 * are read back by tag after each run. Without -out the result replaces the input image, which one
 * test relies on. The histogram matching is also called directly, where its table can be compared
 * value by value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "analysis/entries.h"
#include "analysis/smetric_profile.h"
#include "support/app_fixture.h"

namespace vorn {
namespace {

using testing::band;
using testing::ConsoleCapture;
using testing::memoryImage;
using testing::run;

class Smetric : public ::testing::Test {
 protected:
  void TearDown() override { testing::closeImages({"sin", "sout"}); }
  ConsoleCapture console;
};

// 4 rows of 10 columns; the right half is 10 brighter.
std::vector<float> step() {
  std::vector<float> v(40);
  // The row number is added on top, so a correction by column has to keep the differences between
  // rows.
  for (int i = 0; i < 40; ++i) v[i] = 50.0f + (i % 10 >= 5 ? 10 : 0) + static_cast<float>(i / 10);
  return v;
}

TEST_F(Smetric, AColumnProfileRemovesAStep) {
  memoryImage("sin", 4, 10, 1, PIXEL_FLOAT, step());
  memoryImage("sout", 4, 10, 1, PIXEL_FLOAT);
  // The column means are 51.5 and 61.5 and the overall mean is 56.5, so 50 becomes 50 - 51.5 +
  // 56.5 = 55 and 60 also becomes 55.
  ASSERT_EQ(run(sysMetricAp, "rimage smetric", {"-in", "sin", "-out", "sout", "-w", "1"}), 1)
      << console.text();
  const std::vector<float> out = band(getRAMImageByTag("sout"), 0);
  for (int i = 0; i < 40; ++i) EXPECT_NEAR(out[i], 55.0f + static_cast<float>(i / 10), 1e-4) << i;
  // MULTI divides by the profile's ratios instead.
  ASSERT_EQ(run(sysMetricAp, "rimage smetric", {"-in", "sin", "-out", "sout", "-w", "1", "-m", "multi"}), 1);
  const std::vector<float> ratio = band(getRAMImageByTag("sout"), 0);
  EXPECT_NEAR(ratio[0], 50 * 56.5 / 51.5, 1e-3);
  EXPECT_NEAR(ratio[9], 60 * 56.5 / 61.5, 1e-3);
}

TEST_F(Smetric, ExponentialFallOffAlongColumns) {
  memoryImage("sin", 1, 300, 1, PIXEL_FLOAT, std::vector<float>(300, 100.0f));
  ASSERT_EQ(run(sysMetricAp, "rimage smetric", {"-in", "sin", "-o", "EX", "-sc", "0"}), 1) << console.text();
  const std::vector<float> out = band(getRAMImageByTag("sin"), 0);
  // The term subtracted falls off with a length of 128 columns: 1 at column 0 and about 0.368 at
  // column 128.
  for (int k : {0, 1, 128, 299}) EXPECT_NEAR(out[k], 100 - std::exp(-k / 128.0), 1e-4) << k;
}

TEST_F(Smetric, RadialProfileAndMatchingOntoItselfStayDefined) {
  std::vector<float> v(100 * 100);
  for (int i = 0; i < 10000; ++i) v[i] = static_cast<float>(1 + (i % 7));
  memoryImage("sin", 100, 100, 1, PIXEL_BYTE, v);
  ASSERT_EQ(run(sysMetricAp, "rimage smetric", {"-in", "sin", "-out", "sin", "-o", "Z"}), 1)
      << console.text();
  // Equal histograms map each value to itself. This also means that the radial run below starts
  // from the same pixels.
  EXPECT_EQ(band(getRAMImageByTag("sin"), 0), v);
  memoryImage("sout", 100, 100, 1, PIXEL_FLOAT);
  ASSERT_EQ(run(sysMetricAp, "rimage smetric", {"-in", "sin", "-out", "sout", "-o", "R", "-w", "64"}), 1)
      << console.text();
  for (float x : band(getRAMImageByTag("sout"), 0)) EXPECT_FALSE(std::isnan(x));
}

TEST(SmetricProfile, HistogramMatchingMapsOntoTheReference) {
  std::vector<double> in(256, 0.0), ref(256, 0.0);
  in[10] = in[20] = 50;
  ref[100] = ref[200] = 50;
  // Levels pair up by cumulative share: 10 and 100 both reach one half, 20 and 200 both reach the
  // whole.
  const auto lut = matchHistograms(in, ref);
  EXPECT_EQ(lut[10], 100);
  EXPECT_EQ(lut[20], 200);
  // An input that holds value 0 leaves nothing below it to extrapolate.
  in.assign(256, 0.0);
  in[0] = 100;
  // All pixels sit at 0, so the share there is already complete, and the reference completes its
  // own at 200.
  EXPECT_EQ(matchHistograms(in, ref)[0], 200);
}

TEST_F(Smetric, ErrorsAreReported) {
  // The first column is all zeros. With -l 1 none of its pixels count, so the last case finds no
  // mean for band 0, column 0.
  memoryImage("sin", 2, 2, 1, PIXEL_FLOAT, {0, 5, 0, 5});
  const struct {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {{{"-o", "Q"}, "Unknown option.\n"},
               {{"-p", "1,0,1,1,0"}, "invalid radius.\n"},
               {{"-p", "1,128"}, "invalid syntax for par: must be p,r,a0,a1,c\n"},
               {{"-m", "MUL"}, "Unknown model.\n"},
               {{"-l", "1", "-w", "1"}, "Failed to find pixel in xStats.\nb: 0  j: 0\n"}};
  for (const auto& c : cases) {
    console.clear();
    std::vector<const char*> words = {"-in", "sin"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    // With no -out given, a case that got through would change sin for the cases after it.
    EXPECT_EQ(run(sysMetricAp, "rimage smetric", words), 0);
    EXPECT_EQ(console.text(), c.message);
  }
}

}  // namespace
}  // namespace vorn
