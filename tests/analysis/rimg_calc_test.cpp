/*
 * Checks the modules of the calc command and the lookup of their names. The calc helper runs the
 * command from image cin to image cout, and the tests read the result planes back by tag; tests
 * that write in place or to a new file call run() themselves. Band numbers in the options count
 * from 1, while band() counts from 0. Expected values are worked out from the formulas, including
 * zero denominators and default parameters.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/band_modules.h"
#include "analysis/entries.h"
#include "support/app_fixture.h"

namespace vorn {
namespace {

using testing::band;
using testing::ConsoleCapture;
using testing::memoryImage;
using testing::run;

class RimgCalc : public ::testing::Test {
 protected:
  void TearDown() override { testing::closeImages({"cin", "cout"}); }
  int calc(std::vector<const char*> words) {
    words.insert(words.begin(), {"-in", "cin", "-out", "cout"});
    return run(rimgCalcAp, "rimage calc", words);
  }
  ConsoleCapture console;
};

TEST_F(RimgCalc, ModulesGiveTheirFormulas) {
  // Two pixels of four bands: (6, 3, 0.6, 0.2) and (6, 0, 100, 250).
  memoryImage("cin", 1, 2, 4, PIXEL_FLOAT, {6, 6, 3, 0, 0.6f, 100, 0.2f, 250});
  // The second and third planes hold marker values, so a module that writes past its one output
  // band shows up.
  memoryImage("cout", 1, 2, 3, PIXEL_FLOAT, {9, 9, 8, 8, 7, 7});
  const struct {
    std::vector<const char*> words;
    std::vector<float> expected;
  } cases[] = {
      {{"-f", "Ratio", "-par", "2,10"}, {14, 6 * 2 / 1e-30f + 10}},
      {{"-f", "NRATIO", "-b", "3,4"}, {0.5f, (100.0f - 250) / 350}},
      {{"-f", "linear", "-b", "1,2,3"}, {(6 + 3 + 0.6f) / 3, (6 + 0 + 100.0f) / 3}},
      {{"-f", "avg", "-b", "3,4", "-par", "200"}, {0.4f, 200}},
      {{"-f", "avg", "-b", "3,4"}, {0.4f, 175}},
      {{"-f", "dratio", "-par", "2,1"}, {1 + 2 * 3 / 0.4f, 1 + 2 * 6 / -150.0f}},
  };
  // For the first pixel, ratio gives 2 * 6 / 3 + 10 = 14 and dratio 2 * (6 - 3) / (0.6 - 0.2) + 1.
  // A zero denominator is replaced by 1e-30, which makes the result huge but finite. With 200 as
  // its parameter, avg gives 200 for the pixel holding 250 instead of the mean 175. The tolerance
  // is relative because results run from 0.4 to about 1e31.
  for (const auto& c : cases) {
    ASSERT_EQ(calc(c.words), 1) << console.text();
    const std::vector<float> out = band(getRAMImageByTag("cout"), 0);
    for (int i = 0; i < 2; ++i)
      EXPECT_NEAR(out[i], c.expected[i], 1e-5 * std::fabs(c.expected[i])) << c.words[1];
    EXPECT_EQ(band(getRAMImageByTag("cout"), 1), (std::vector<float>{8, 8}));
  }
}

TEST_F(RimgCalc, NormDividesByTheReferenceImageBands) {
  memoryImage("cin", 1, 1, 3, PIXEL_FLOAT, {2, 4, 6});
  memoryImage("cout", 1, 1, 3, PIXEL_FLOAT);
  // The listed bands are 3 and 1; the reference bands 1 and 2 are image bands, mean 3.
  ASSERT_EQ(calc({"-f", "norm", "-b", "3,1", "-ob", "1,2", "-par", "1-2"}), 1) << console.text();
  RAMImage* out = getRAMImageByTag("cout");
  EXPECT_FLOAT_EQ(band(out, 0)[0], 2.0f);
  EXPECT_FLOAT_EQ(band(out, 1)[0], 2.0f / 3);
}

TEST_F(RimgCalc, StretchInPlaceWithCrossedBandsReadsTheOldValues) {
  memoryImage("cin", 2, 2, 2, PIXEL_FLOAT, {1, 2, 3, 4, 10, 20, 30, 40});
  // The parameters are a gain and an offset per band, and the offset is subtracted: 10 becomes 10
  // - 5 = 5. Band 1 goes to band 2 and the reverse, so both must be read before either is written;
  // otherwise the second result would start from 2 and give -3.
  ASSERT_EQ(run(rimgCalcAp, "rimage calc",
                {"-in", "cin", "-out", "cin", "-f", "stretch", "-b", "1,2", "-ob", "2,1", "-par", "2,0,1,5"}),
            1);
  RAMImage* in = getRAMImageByTag("cin");
  EXPECT_EQ(band(in, 1), (std::vector<float>{2, 4, 6, 8}));
  EXPECT_EQ(band(in, 0), (std::vector<float>{5, 15, 25, 35}));
}

TEST_F(RimgCalc, DevUsesOneCoefficientForEveryBand) {
  memoryImage("cin", 3, 3, 2, PIXEL_FLOAT, std::vector<float>(18, 11.5f));
  memoryImage("cout", 3, 3, 2, PIXEL_FLOAT);
  ASSERT_EQ(calc({"-f", "dev", "-par", "2,1.5,50,8,1,1,1,1"}), 1) << console.text();
  RAMImage* out = getRAMImageByTag("cout");
  // The corner lies one row and one column from the centre, with 8 as the distance: t is about
  // 0.0155. The offset 1.5 is taken off first and added back after scaling, so 10 grows to about
  // 10.64 and the corner ends near 12.14.
  const float t = std::sqrt((1 + 1 + 64.0f) / 64) - 1;
  for (int b = 0; b < 2; ++b) {
    // At the centre t is 0 and the factor 1, so the input comes back unchanged.
    EXPECT_FLOAT_EQ(band(out, b)[4], 11.5f);
    EXPECT_NEAR(band(out, b)[0], std::exp(4 * t) * 10 + 1.5f, 1e-4);
  }
}

TEST_F(RimgCalc, ACreatedOutputIsSizedForItsOwnPixelType) {
  const std::string path = ::testing::TempDir() + "calc_" + std::to_string(::getpid()) + ".bil";
  memoryImage("cin", 2, 3, 2, PIXEL_BYTE, {1, 2, 3, 4, 5, 6, 2, 2, 2, 2, 2, 2});
  ASSERT_EQ(run(rimgCalcAp, "rimage calc", {"-in", "cin", "-out", path.c_str(), "-f", "ratio"}), 1)
      << console.text();
  // Reopening by path reads what reached the disk. The input is bytes but the ratios are fractions
  // such as 1 / 2, so the file needs room for floats.
  RAMImage* out = openRAMImage(path.c_str(), path.c_str(), nullptr, nullptr, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->imageHead.pixelType, PIXEL_FLOAT);
  EXPECT_EQ(out->imageHead.imageType, IMG_BIL);
  EXPECT_EQ(band(out, 0), (std::vector<float>{0.5f, 1, 1.5f, 2, 2.5f, 3}));
  // The image is closed before its file is removed.
  closeRAMImage(out, nullptr);
  std::remove(path.c_str());
}

TEST_F(RimgCalc, ErrorsAreReported) {
  memoryImage("cin", 1, 1, 2, PIXEL_FLOAT);
  memoryImage("cout", 1, 1, 1, PIXEL_FLOAT);
  const struct {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {
      {{"-f", "ndvi"}, "Undefined module.\n"},
      {{"-f", "dratio"}, "dratio: Input band out of range.\n"},
      {{"-f", "linear", "-par", "1,2,3,4"}, "linear: invalide parameter(s).\n"},
      {{"-f", "linear", "-ob", "2"}, "linear: output band must be 1.\n"},
      {{"-f", "stretch", "-b", "1,2", "-ob", "1"}, "stretch: Inconsistant output and input bands.\n"},
      {{"-f", "norm", "-par", "3"}, "invalid input/output bands\n"},
  };
  // The image has two bands, so dratio lacks its third and fourth, and reference band 3 of norm
  // does not exist.
  for (const auto& c : cases) {
    console.clear();
    EXPECT_EQ(calc(c.words), 0);
    EXPECT_EQ(console.text(), c.message);
  }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(BandModules, TheExportedWordTableAndItsLookup) {
  const struct {
    const char* word;
    int id;
  } cases[] = {{"dratio", kDratio},         {"NRATIO", kNratio}, {"Stretch", kStretch},  {"norm", kNorm},
               {"normalize", kModuleCount}, {"", kModuleCount},  {nullptr, kModuleCount}};
  // Case is ignored but the whole word must match, so normalize does not pass as norm. An unknown,
  // empty or null word gives kModuleCount.
  for (const auto& c : cases) EXPECT_EQ(getModuleID(c.word), c.id) << (c.word ? c.word : "null");
  EXPECT_STREQ(fName[kAvg], "avg");
  // The table ends in a null entry at kModuleCount, so code can walk it without knowing its
  // length.
  EXPECT_EQ(fName[kModuleCount], nullptr);
}

}  // namespace
}  // namespace vorn
