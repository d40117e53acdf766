/*
 * Gathers class statistics from a small in-memory scene with gstat, runs classify on them, and
 * compares the label images, palette, return values and console text with expected ones. The
 * fixture builds the images and a statistics file of three classes, so labels run from 0 to 2 and
 * 3 means unknown. The cases after it need no scene: they check how several commands report
 * unknown parameters, how priors are formed, and that the row classifier agrees with the plain
 * per-pixel search.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "analysis/classifiers.h"
#include "analysis/entries.h"
#include "features/stat.h"
#include "scene.h"
#include "support/app_fixture.h"

namespace vorn {
namespace {

using testing::band;
using testing::ConsoleCapture;
using testing::memoryImage;
using testing::run;

class Classify : public ::testing::Test {
 protected:
  // The process id keeps the paths of test processes running at once apart. Old files are removed
  // first because the three gstat calls below gather their classes in one statistics file, and
  // because one case depends on classify creating the output.
  void SetUp() override {
    const std::string base = ::testing::TempDir() + "classify_" + std::to_string(::getpid());
    statPath = base + ".sta";
    outPath = base + ".bmp";
    std::remove(statPath.c_str());
    std::remove(outPath.c_str());
    memoryImage("clin", testing::kSceneRows, testing::kSceneColumns, 3, PIXEL_BYTE, testing::kScene);
    memoryImage("clmask", testing::kSceneRows, testing::kSceneColumns, 1, PIXEL_BYTE, testing::kSceneMask);
    memoryImage("clout", testing::kSceneRows, testing::kSceneColumns, 1, PIXEL_BYTE);
    for (const char* id : {"1", "2", "3"}) {
      const std::string name = std::string("class") + id;
      // The mask id limits each call to one region of the scene, and the order of the calls fixes
      // the class indices: class1 becomes label 0.
      ASSERT_EQ(run(statRimgAp, "rimage gstat",
                    {"-in", "clin", "-out", statPath.c_str(), "-stat", name.c_str(), "-mask", "clmask",
                     "-maskid", id}),
                1);
    }
  }
  // Closes by tag, including clflat, which only one case makes. The created output is looked up by
  // name in case a failed assertion left it open, and is closed before its file is removed.
  void TearDown() override {
    testing::closeImages({"clin", "clmask", "clout", "clflat"});
    if (RAMImage* image = getRAMImageByName(outPath.c_str())) closeRAMImage(image, nullptr);
    std::remove(statPath.c_str());
    std::remove(outPath.c_str());
  }
  // Puts the input and statistics options in front of the given words, so a case lists only what
  // it varies. Returns the command's result, 1 for success and 0 for failure.
  int classify(std::vector<const char*> words) {
    words.insert(words.begin(), {"-in", "clin", "-stat", statPath.c_str()});
    return run(classifyAp, "rimage classify", words);
  }
  std::string statPath, outPath;
  ConsoleCapture console;
};

TEST_F(Classify, EachDiscriminantGivesTheIndependentLabels) {
  const struct {
    const char* option;
    const std::vector<float>* labels;
  } cases[] = {{"E", &testing::kEuclideanLabels},
               {"PARA", &testing::kParallelpipeLabels},
               {"MAHALANOBIS", &testing::kMahalanobisLabels},
               {"B", &testing::kBayesLabels}};
  for (const auto& c : cases) {
    ASSERT_EQ(classify({"-out", "clout", "-o", c.option}), 1) << console.text();
    EXPECT_EQ(band(getRAMImageByTag("clout"), 0), *c.labels) << c.option;
  }
}

TEST_F(Classify, ThresholdZeroMakesEveryPixelUnknownForDistances) {
  ASSERT_EQ(classify({"-out", "clout", "-tshd", "0"}), 1);
  // The scene has 10 rows of 12 pixels, hence 120 labels, each the unknown index 3.
  EXPECT_EQ(band(getRAMImageByTag("clout"), 0), std::vector<float>(120, 3.0f));
}

TEST_F(Classify, AWindowGoesToItsPlaceInTheOutput) {
  ASSERT_EQ(
      classify({"-out", "clout", "-o", "P", "-ir", "1", "-ic", "2", "-or", "5", "-oc", "6", "-r", "50"}), 1);
  const std::vector<float> out = band(getRAMImageByTag("clout"), 0);
  // Row 4 lies just above the window, so it must keep the value of the fresh output.
  EXPECT_EQ(out[4 * 12 + 11], 0.0f);
  // Input row 1 goes to output row 5 and input column 2 to column 6, so both indices shift by 4:
  // output (5, 6) is compared with label (1, 2). The 50 rows asked for are cut to the 5 that fit,
  // rows 5 to 9.
  for (int r = 5; r < 10; ++r) {
    for (int c = 6; c < 12; ++c)
      EXPECT_EQ(out[r * 12 + c], testing::kParallelpipeLabels[(r - 4) * 12 + c - 4]);
  }
}

TEST_F(Classify, ACreatedOutputShowsTheClassMeansAsItsPalette) {
  ASSERT_EQ(classify({"-out", outPath.c_str()}), 1) << console.text();
  RAMImage* out = openRAMImage(outPath.c_str(), outPath.c_str(), nullptr, nullptr, nullptr);
  ASSERT_NE(out, nullptr);
  const auto& p = out->imageHead.palette;
  // The rounded means of the three regions, then black from the unknown index on.
  EXPECT_EQ((std::vector<int>{p[0][0], p[0][1], p[0][2]}), (std::vector<int>{49, 81, 122}));
  EXPECT_EQ((std::vector<int>{p[2][0], p[2][1], p[2][2]}), (std::vector<int>{94, 171, 45}));
  EXPECT_EQ((std::vector<int>{p[3][0], p[3][1], p[3][2]}), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(band(out, 0), testing::kEuclideanLabels);
  closeRAMImage(out, nullptr);
  // The file itself holds them: the DIB's colour table (blue, green, red, 0) after its head.
  FILE* file = std::fopen(outPath.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char table[12];
  std::fseek(file, 54, SEEK_SET);
  ASSERT_EQ(std::fread(table, 1, sizeof table, file), sizeof table);
  std::fclose(file);
  // Entry 2 starts at byte 8 of the table, four bytes an entry. Its red is at offset 2 and its
  // green at offset 1, matching the palette values checked above.
  EXPECT_EQ(table[8 + 2], 94);
  EXPECT_EQ(table[8 + 1], 171);
}

TEST_F(Classify, ASingularClassFailsMahalanobisWithItsIndex) {
  // A constant band makes every covariance singular.
  memoryImage("clflat", 2, 2, 3, PIXEL_BYTE, {1, 2, 3, 4, 5, 5, 5, 5, 7, 8, 7, 9});
  // Without the fixture's three classes in the file, the flat class is at index 0, the number
  // expected in the message.
  std::remove(statPath.c_str());
  ASSERT_EQ(run(statRimgAp, "rimage gstat", {"-in", "clflat", "-out", statPath.c_str(), "-stat", "flat"}), 1);
  console.clear();
  EXPECT_EQ(run(classifyAp, "rimage classify",
                {"-in", "clflat", "-out", "clout", "-stat", statPath.c_str(), "-o", "M"}),
            0);
  EXPECT_NE(console.text().find("Error in inverting:0\n"), std::string::npos) << console.text();
  // Bands 1 and 3 hold 1, 2, 3, 4 and 7, 8, 7, 9. Both vary and neither follows linearly from the
  // other, so leaving out the constant band makes the covariance invertible.
  EXPECT_EQ(run(classifyAp, "rimage classify",
                {"-in", "clflat", "-out", "clout", "-stat", statPath.c_str(), "-o", "M", "-ib", "1,3"}),
            1);
}

TEST_F(Classify, OptionErrorsAreReported) {
  // Each row breaks one rule: a lower-case m is refused although M is accepted, the output has a
  // single band, and row 10 is one past its last row, 9.
  const struct {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {
      {{"-out", "clout", "-o", "m"}, "Unknown option: m\n"},
      {{"-out", "clout", "-ib", "2,2"}, "Duplicated input band.\n"},
      {{"-out", "clout", "-ib", "1:2:3"}, "Illegal band number.\n"},
      {{"-out", "clout", "-ob", "2"}, "Output band out of range.\n"},
      {{"-out", "clout", "-or", "10"}, "output start row out of range.\n"},
  };
  for (const auto& c : cases) {
    // The text is compared whole, so output left from the previous case would fail the next one.
    console.clear();
    EXPECT_EQ(classify(c.words), 0);
    EXPECT_EQ(console.text(), c.message);
  }
}

TEST(UnknownParams, ClassifyAndPtableReportThemOnStandardOutputTheOthersOnStandardError) {
  ConsoleCapture console;
  const struct {
    int (*entry)(const char*, int, const char**);
    bool onStdout;
  } cases[] = {{classifyAp, true}, {gptableApp, true}, {statRimgAp, false}, {gisoAp, false}};
  for (const auto& c : cases) {
    console.clear();
    EXPECT_EQ(run(c.entry, "rimage x", {"-in", "a", "-what", "1"}), 0);
    EXPECT_EQ(c.onStdout ? console.out() : console.err(), "Error: 1 unknown param(s).\n");
    // The combined text equals the single message, which shows that nothing went to the other
    // stream.
    EXPECT_EQ(console.text(), "Error: 1 unknown param(s).\n");
  }
}

TEST(Classifiers, BayesPriorsCountAClassWithoutHitsAsOne) {
  Clusters c;
  c.count = 3;
  c.priors.assign(3, 0.0f);
  c.hits = {6, 0, 2};
  setPriors(c);
  // The total stays 6 + 0 + 2 = 8; only the empty class's own count is raised to 1. The priors are
  // about -0.575 and -4.159, where a count of 0 would give minus infinity.
  EXPECT_NEAR(c.priors[0], 2 * std::log(6.0 / 8), 1e-6);
  EXPECT_NEAR(c.priors[1], 2 * std::log(1.0 / 8), 1e-6);
  // With no hits at all there is no total to divide by, and the priors are expected to be 0.
  c.hits = {0, 0, 0};
  setPriors(c);
  EXPECT_EQ(c.priors, std::vector<float>(3, 0.0f));
}

TEST(Classifiers, TheRowKernelEqualsThePlainSearch) {
  // A fixed seed repeats the same clusters and pixels on every run, so a failure can be reproduced
  // from the printed kind, nb and p.
  std::mt19937 random(17);
  for (int kind : {kEuclidean, kParallelpipe, kMahalanobis, kBayes}) {
    for (int nb : {1, 3, 6, 8, 11}) {
      Clusters c;
      c.classifier = kind;
      c.count = 7;
      c.nb = nb;
      c.threshold = 900;
      c.means.resize(static_cast<size_t>(c.count) * nb);
      for (float& m : c.means) m = static_cast<float>(random() % 2550) / 10.0f;
      c.priors.assign(c.count, -1.5f);
      c.hits.assign(c.count, 0);
      c.covs.assign(static_cast<size_t>(c.count) * nb * nb, 0.0f);
      c.logDets.assign(c.count, 3.0f);
      // The matrices are filled in directly, not derived from data. Each off-diagonal value is
      // stored on both sides of the diagonal, so they stay symmetric.
      for (int i = 0; i < c.count; ++i) {
        for (int k = 0; k < nb; ++k) {
          c.covs[(static_cast<size_t>(i) * nb + k) * nb + k] = 0.001f * static_cast<float>(1 + random() % 50);
          for (int j = 0; j < k; ++j) {
            const float a = 0.00001f * static_cast<float>(random() % 20);
            c.covs[(static_cast<size_t>(i) * nb + k) * nb + j] = a;
            c.covs[(static_cast<size_t>(i) * nb + j) * nb + k] = a;
          }
        }
      }
      const int n = 500;
      std::vector<float> pixels(static_cast<size_t>(n) * nb), fast(n);
      for (float& v : pixels) v = static_cast<float>(random() % 256);
      // Copied before classifyRow runs, because both searches count hits in the clusters they are
      // given. Each starts from zero, so the counts can be compared at the end.
      Clusters plain = c;
      classifyRow(c, pixels, n, fast);
      for (int p = 0; p < n; ++p) {
        ASSERT_EQ(fast[p],
                  static_cast<float>(classifyPixelPlain(plain, pixels.data() + static_cast<size_t>(p) * nb)))
            << kind << " " << nb << " " << p;
      }
      EXPECT_EQ(c.hits, plain.hits);
    }
  }
}

}  // namespace
}  // namespace vorn
