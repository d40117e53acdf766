/*
 * Checks the pcalc command, which either applies curves held in a parameter image or fits them
 * from the input bands. Each fixture test builds small images under the tags pin, pout and ppar,
 * runs the command through the pcalc helper and reads the planes back by tag. With curves given,
 * ppar is an input and pout takes the mapped values; in a regression ppar receives the
 * coefficients and pout the residual. The knot interpolation is also tested by itself.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "analysis/entries.h"
#include "analysis/pcalc_curves.h"
#include "support/app_fixture.h"

namespace vorn {
namespace {

using testing::band;
using testing::ConsoleCapture;
using testing::memoryImage;
using testing::run;

class Pcalc : public ::testing::Test {
 protected:
  // Closing the tags lets the next test set up the same names with other sizes and values.
  void TearDown() override { testing::closeImages({"pin", "pout", "ppar"}); }
  int pcalc(std::vector<const char*> words) {
    words.insert(words.begin(), {"-in", "pin", "-out", "pout", "-par", "ppar"});
    return run(pcalcAp, "rimage pcalc", words);
  }
  ConsoleCapture console;
};

TEST(PcalcCurves, KnotTablesInterpolateAndExtrapolate) {
  const float K[] = {10, 20, 40};
  const std::vector<double> Y = {0, 50, 100};
  const struct {
    float threshold, s, expected;
  } cases[] = {{FLT_MAX, 15, 25}, {FLT_MAX, 30, 75}, {FLT_MAX, 50, 125}, {FLT_MAX, 5, -25},
               {35, 30, 100},     {35, 50, 200},     {15, 30, 0},        {5, 30, 0}};
  // Knots at or above the threshold drop out. With 35, knots 10 and 20 remain with a slope of 5,
  // so 30 gives 100 and 50 gives 200. With all three, 50 runs on from the last segment: 100 + 10 *
  // 2.5 = 125.
  for (const auto& c : cases) EXPECT_FLOAT_EQ(interpolate(c.s, K, Y, c.threshold), c.expected) << c.s;
  // One usable knot gives its value, none gives 0.
  EXPECT_FLOAT_EQ(interpolate(30, K, std::vector<double>{7}, FLT_MAX), 7);
}

// The three ppar bands are the coefficients of 1, x and x squared. The first pixel has 1 + 2x +
// 0.5x², so its inputs 2 and 3 give 7 and 11.5; the second maps x to itself.
TEST_F(Pcalc, APolynomialPerPixelMapsEveryBand) {
  memoryImage("pin", 1, 2, 2, PIXEL_FLOAT, {2, 1, 3, 0});
  memoryImage("pout", 1, 2, 2, PIXEL_FLOAT);
  memoryImage("ppar", 1, 2, 3, PIXEL_FLOAT, {1, 0, 2, 1, 0.5f, 0});
  ASSERT_EQ(pcalc({}), 1) << console.text();
  EXPECT_EQ(band(getRAMImageByTag("pout"), 0), (std::vector<float>{7, 1}));
  EXPECT_EQ(band(getRAMImageByTag("pout"), 1), (std::vector<float>{11.5f, 0}));
}

TEST_F(Pcalc, KnotsPerBandAndColumnWithGains) {
  // Two bands of one column; band 0's knots spread 30, band 1's spread 60.
  memoryImage("pin", 1, 1, 2, PIXEL_FLOAT, {15, 15});
  memoryImage("pout", 1, 1, 2, PIXEL_FLOAT);
  memoryImage("ppar", 2, 1, 3, PIXEL_FLOAT, {10, 10, 20, 20, 40, 70});
  // The leading -1 selects knots, and 0, 50, 100 are the values at them. Each ppar row serves one
  // band here. Input 15 lies halfway between knots 10 and 20 and gives 25, which is then scaled by
  // 30/60 for band 0 and 60/60 for band 1.
  ASSERT_EQ(pcalc({"-layer", "xz", "-norm", "v", "-op", "-1,0,50,100"}), 1) << console.text();
  RAMImage* out = getRAMImageByTag("pout");
  EXPECT_FLOAT_EQ(band(out, 0)[0], 25 * 0.5f);
  EXPECT_FLOAT_EQ(band(out, 1)[0], 25);
}

TEST_F(Pcalc, RegressionMatchesAnIndependentFit) {
  memoryImage("pin", 1, 2, 3, PIXEL_FLOAT, {1, 4, 2, 1, 3, 9});
  memoryImage("pout", 1, 2, 1, PIXEL_FLOAT);
  memoryImage("ppar", 1, 2, 2, PIXEL_FLOAT);
  // Order 1, then one target per input band. The band values are the abscissa: the first pixel
  // fits (1,2), (2,4), (3,7), which gives 2.5x - 0.6666667. The residual is the root of the summed
  // squares over the sample count: sqrt(0.1666667) / 3 = 0.1360828.
  ASSERT_EQ(pcalc({"-op", "1,2,4,7"}), 1) << console.text();
  RAMImage* par = getRAMImageByTag("ppar");
  EXPECT_NEAR(band(par, 0)[0], -0.6666667, 1e-5);
  EXPECT_NEAR(band(par, 1)[0], 2.5, 1e-5);
  EXPECT_NEAR(band(par, 0)[1], 2.2857143, 1e-5);
  EXPECT_NEAR(band(par, 1)[1], 0.4387755, 1e-5);
  const std::vector<float> residual = band(getRAMImageByTag("pout"), 0);
  EXPECT_NEAR(residual[0], 0.1360828, 1e-5);
  EXPECT_NEAR(residual[1], 0.8417938, 1e-5);
  // All samples at or above the threshold leave a pixel without a fit: zeros.
  ASSERT_EQ(pcalc({"-op", "1,2,4,7,0.5"}), 1);
  EXPECT_EQ(band(par, 1), (std::vector<float>{0, 0}));
}

TEST_F(Pcalc, ErrorsAreReported) {
  memoryImage("pin", 2, 2, 3, PIXEL_FLOAT);
  memoryImage("pout", 2, 2, 3, PIXEL_FLOAT);
  memoryImage("ppar", 1, 2, 3, PIXEL_FLOAT);
  const struct {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {
      {{"-op", "3,1,2,3"}, "A lower order of a polynomial is expected.\n"},
      {{"-op", "2,1,2"}, "Unmatched parameters in input image file.\n"},
      {{"-norm", "X"}, "Unknown flag of normilze.\n"},
      {{"-layer", "YZ"}, "Unknown data layer.\n"},
      {{"-op", ""}, "Error in parsing operator.\n"},
      {{}, "Unmatched parameters in par image file.\n"},  // one row of curves for two rows
  };
  for (const auto& c : cases) {
    console.clear();
    EXPECT_EQ(pcalc(c.words), 0);
    // The whole text is compared, so a case must stop at its own message and print nothing more.
    EXPECT_EQ(console.text(), c.message);
  }
}

}  // namespace
}  // namespace vorn
