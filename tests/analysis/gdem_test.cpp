/*
 * Checks the relief shading of the rimage gdem command and the row functions of the relief code.
 * Some tests run the whole command over images held in memory under the tags dem, shade and calib,
 * and read the result back by tag. Others fill a ReliefGeometry by hand and call reliefRow on a
 * pair of rows, which shows one model or kernel without options or images.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "analysis/entries.h"
#include "analysis/relief.h"
#include "support/app_fixture.h"

namespace vorn {
namespace {

using testing::band;
using testing::ConsoleCapture;
using testing::memoryImage;
using testing::run;

class Gdem : public ::testing::Test {
 protected:
  void TearDown() override { testing::closeImages({"dem", "shade", "calib"}); }
  ConsoleCapture console;
};

// z = column: a 45° plane rising to the east, 4 × 5 cells of size 1.
std::vector<float> plane() {
  std::vector<float> z(20);
  for (int i = 0; i < 20; ++i) z[i] = static_cast<float>(i % 5);
  return z;
}

TEST_F(Gdem, AFlatSurfaceAndAPlaneGiveTheirModelValues) {
  memoryImage("dem", 4, 5, 1, PIXEL_FLOAT, std::vector<float>(20, 3.0f));
  memoryImage("shade", 4, 5, 1, PIXEL_FLOAT);
  const struct {
    std::vector<const char*> words;
    // The default model gives 255·sin 45°, about 180.3, on flat ground; SINE and TANG measure
    // slope alone and give 0.
    float expected;
  } flat[] = {{{}, 255 * std::sin(0.25f * 3.14159265f)}, {{"-op", "SINE"}, 0}, {{"-op", "TANG"}, 0}};
  for (const auto& c : flat) {
    std::vector<const char*> words = {"-dem", "dem", "-shade", "shade"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    ASSERT_EQ(run(gdemAp, "rimage gdem", words), 1) << console.text();
    for (float v : band(getRAMImageByTag("shade"), 0)) EXPECT_NEAR(v, c.expected, 1e-3);
  }
  memoryImage("dem", 4, 5, 1, PIXEL_FLOAT, plane());
  // The gradient factors make a 45° plane four times as steep; -zs 0.25 gives the true slope.
  for (const auto& [zs, expected] : {std::pair{"1", 4.0f}, std::pair{"0.25", 1.0f}}) {
    ASSERT_EQ(
        run(gdemAp, "rimage gdem",
            {"-dem", "dem", "-shade", "shade", "-op", "TANG", "-s", "1", "-dx", "1", "-dy", "1", "-zs", zs}),
        1);
    // Every cell is compared, so the border cells must show the same slope as the inner ones.
    for (float v : band(getRAMImageByTag("shade"), 0)) EXPECT_NEAR(v, expected, 1e-5) << zs;
  }
}

TEST_F(Gdem, TheHotSpotLobePeaksWhereTheViewMeetsTheSun) {
  ReliefGeometry g;
  g.model = kHotspotE;
  g.gain = 1;
  g.scale = 1;
  g.lobeSine = std::sin(0.3f);
  g.h = 10;
  g.Lx = 0, g.Ly = 0, g.Lz = 1;  // the sun overhead, the focal point above column 2
  g.xc = 2;
  const std::vector<float> flat(5, 0.0f);
  std::vector<float> out(5);
  reliefRow(g, flat, flat, 0, out);
  // Above column 2 the view and the sun are both vertical, so the lobe reaches the gain of 1 there
  // and falls off to the side.
  EXPECT_NEAR(out[2], 1, 1e-6);
  EXPECT_LT(out[4], out[3]);
  EXPECT_LT(out[3], out[2]);
  std::vector<float> one(1);
  // A row of one cell has no neighbour to take a slope from; the result must still be a number.
  reliefRow(g, std::vector<float>{1}, std::vector<float>{1}, 0, one);
  EXPECT_FALSE(std::isnan(one[0]));
}

TEST_F(Gdem, TheLambertKernelMatchesTheCellByCellRow) {
  // The sun at 315°, 45° with a tilted view, and steep random terrain, so every term counts.
  ReliefGeometry g;
  g.gx = -0.5f, g.gy = 0.5f;
  g.Lx = -0.5f, g.Ly = 0.5f, g.Lz = 0.70710677f;
  g.Vx = 0.3f, g.Vy = -0.2f, g.Vz = 0.93f;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> height(-4000, 4000);
  // The widths lie below, at and just past multiples of 8, so full vectors and leftover cells are
  // both met. They start at 2 because the last check reads column 1.
  for (const int w : {2, 3, 7, 8, 9, 17, 31, 64, 1001}) {
    std::vector<float> p(w), c(w), vector(w), plain(w);
    for (int i = 0; i < w; ++i) p[i] = height(random), c[i] = height(random);
    // A flat stretch and a single step: the ends of the cloned loop's lanes see both.
    for (int i = 0; i < w / 2; ++i) p[i] = c[i] = 7;
    if (w > 4) c[3] = 8;
    reliefRow(g, p, c, 0, vector);
    reliefRowPlain(g, p, c, 0, plain);
    // The comparison is of bytes, stricter than of values: 0 and −0 would differ, and a last-bit
    // rounding difference fails.
    EXPECT_EQ(std::memcmp(vector.data(), plain.data(), w * sizeof(float)), 0) << w;
    // Column 0 has no left neighbour and repeats the result of column 1.
    EXPECT_EQ(vector[0], vector[1]) << w;
  }
}

TEST_F(Gdem, CalibrationAloneCorrectsInPlace) {
  memoryImage("calib", 2, 3, 2, PIXEL_FLOAT, std::vector<float>(12, 10.0f));
  // Neither a DEM nor a shade image is named, so the result is read from calib itself: 10 + (100 −
  // 50) = 60 in both bands.
  ASSERT_EQ(run(gdemAp, "rimage gdem", {"-calib", "calib", "-s", "100", "-va", "90"}), 1) << console.text();
  // Flat and the sun overhead: the shade is 100, each value grows by 100 − 0.5·100.
  for (int b = 0; b < 2; ++b) {
    for (float v : band(getRAMImageByTag("calib"), b)) EXPECT_NEAR(v, 60, 1e-4);
  }
}

TEST_F(Gdem, ErrorsAreReported) {
  memoryImage("dem", 2, 2, 1, PIXEL_FLOAT);
  memoryImage("shade", 2, 2, 1, PIXEL_FLOAT);
  const struct {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {{{"-dem", "dem", "-shade", "shade", "-op", "lambert"}, "Unknown operation.\n"},
               {{"-dem", "dem", "-shade", "shade", "-b", "2:1"}, "Invalid DEM image band:2\n"},
               {{"-dem", "dem", "-shade", "shade", "-b", "0:1"}, "Invalid DEM image band:0\n"},
               {{"-dem", "dem", "-shade", "dem"}, "DEM image should not be the same as the shade image.\n"},
               {{"-dem", "dem"}, "output image file(s) missing.\n"},
               {{"-shade", "nowhere.bil"}, "Error in open nowhere.bil.\n"}};
  for (const auto& c : cases) {
    console.clear();
    EXPECT_EQ(run(gdemAp, "rimage gdem", c.words), 0);
    // Only the start of the output is compared, so more text may follow the message. The newline
    // in each message keeps band:2 from also matching a longer number.
    EXPECT_EQ(console.text().substr(0, std::strlen(c.message)), c.message);
  }
}

}  // namespace
}  // namespace vorn
