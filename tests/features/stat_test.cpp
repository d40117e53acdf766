/*
 * Builds statistics features in memory and checks how they are laid out, stored, looked up,
 * normalised, inverted and printed. statFeature makes the input for most tests: it allocates the
 * whole feature first, then fills each item in place through getStat, getStatMean and getStatCov.
 * normStat and invertStatItem overwrite the covariance inside the feature, so the tests share
 * none.
 */
#include "features/stat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "capture.h"

namespace vorn {
namespace {

// A "STATFTUR" feature with the given items (name, count, means, packed covariance).
struct Item {
  const char* name;
  int count;
  std::vector<float> mean;
  // Lower triangle by rows, diagonal included: {4, 2, 9} is variance 4, covariance 2, variance 9.
  // So nb bands take nb * (nb + 1) / 2 values.
  std::vector<float> cov;
};

// Each mean must hold at least nb values, since 4 * nb bytes are read from it whatever its size.
// The covariance is copied at its own length and must not exceed the packed triangle, or it runs
// past the item.
FeaturePtr statFeature(int nb, const std::vector<Item>& items) {
  std::vector<int32_t> bands(nb);
  for (int b = 0; b < nb; ++b) bands[b] = b;
  const auto priv = makeStatPrivate("scene.img");
  FeaturePtr f = makeFeature("STATFTUR", bands, statSize(nb), static_cast<int>(items.size()), priv.data(),
                             kStatPrivateBytes);
  for (size_t i = 0; i < items.size(); ++i) {
    uint8_t* item = getStat(*f, static_cast<int>(i));
    setStatText(item, kStatNameBytes, items[i].name);
    setStatText(item + 32, kStatNoteBytes, "Tue Dec 29 04:40:53 2026\n");
    std::memcpy(item + 64, &items[i].count, 4);
    std::memcpy(getStatMean(*f, static_cast<int>(i)), items[i].mean.data(), 4 * nb);
    std::memcpy(getStatCov(*f, static_cast<int>(i)), items[i].cov.data(), 4 * items[i].cov.size());
  }
  return f;
}

TEST(Stat, SizesAndLookup) {
  // 72 bytes come before the means, then 3 mean and 6 covariance floats: 72 + 12 + 24 = 108.
  EXPECT_EQ(statSize(3), 108);
  FeaturePtr f = statFeature(
      2,
      {{"Water", 5, {1, 2}, {1, 0, 1}}, {"forest", 5, {1, 2}, {1, 0, 1}}, {"WATER", 5, {1, 2}, {1, 0, 1}}});
  // Items 0 and 2 both match once case is ignored; the first one wins.
  EXPECT_EQ(getStatID(*f, "WATER"), 0);
  EXPECT_EQ(getStatID(*f, "Forest"), 1);
  EXPECT_EQ(getStatID(*f, "Fores"), -1);
  EXPECT_EQ(getStat(*f, 3), nullptr);
}

// A two-band "STATFTUR" file of one item, byte by byte.
TEST(Stat, FileBytesAreTheHandBuiltOnes) {
  const FeaturePtr f = statFeature(2, {{"Water", 9, {1.5f, 2}, {4, 2, 9}}});
  // Header 28, two band numbers 8, private area 192 and item 92 make 320 bytes. The vector starts
  // zeroed, so whatever is not set below, such as the ID at item byte 68, must be zero in the
  // feature too.
  std::vector<uint8_t> b(28 + 8 + 192 + 92);
  auto put32 = [&](size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
  auto putFloat = [&](size_t at, float v) { std::memcpy(b.data() + at, &v, 4); };
  std::memcpy(b.data(), "STATFTUR", 8);
  put32(8, 320);
  put32(12, 228);
  put32(16, 92);
  put32(20, 1);
  put32(24, 2);
  put32(28, 0);
  put32(32, 1);
  std::memcpy(b.data() + 36, "scene.img", 9);
  std::memcpy(b.data() + 36 + 64, "Created by GSTATS", 17);
  std::memcpy(b.data() + 228, "Water", 5);
  std::memcpy(b.data() + 228 + 32, "Tue Dec 29 04:40:53 2026\n", 25);
  put32(228 + 64, 9);
  putFloat(228 + 72, 1.5f);
  putFloat(228 + 76, 2);
  putFloat(228 + 80, 4);
  putFloat(228 + 84, 2);
  putFloat(228 + 88, 9);
  const auto* block = reinterpret_cast<const uint8_t*>(f.get());
  EXPECT_EQ(std::vector<uint8_t>(block, block + f->totalSize), b);
  const std::string path = ::testing::TempDir() + "vorn_stat.ftr";
  ASSERT_TRUE(writeFeatures(path, *f));
  const FeaturePtr back = readFeatures(path, "STATFTUR");
  ASSERT_TRUE(back);
  EXPECT_EQ(std::memcmp(back.get(), b.data(), b.size()), 0);
  std::remove(path.c_str());
}

TEST(Stat, NormaliseToCorrelation) {
  FeaturePtr f = statFeature(3, {{"a", 9, {5, 6, 7}, {4, 2, 9, 1, 0, 0}}});
  normStat(*f, 0);
  const float* cov = getStatCov(*f, 0);
  EXPECT_FLOAT_EQ(cov[0], 1);
  // 2 / (sqrt(4) * sqrt(9)) = 1/3.
  EXPECT_FLOAT_EQ(cov[1], 1.0f / 3);
  EXPECT_FLOAT_EQ(cov[2], 1);
  EXPECT_EQ(cov[3], 0);  // the third band has no variance
  EXPECT_EQ(cov[5], 1);
  // Dividing by the third band's zero deviation would make this 0 / 0.
  EXPECT_FALSE(std::isnan(cov[4]));
  EXPECT_EQ(getStatMean(*f, 0)[1], 1);
}

TEST(Stat, InvertCovariance) {
  FeaturePtr f = statFeature(2, {{"a", 9, {0, 0}, {2, 0, 8}}, {"few", 1, {0, 0}, {2, 0, 8}}});
  double det = 0;
  ASSERT_TRUE(invertStatItem(*f, 0, det));
  // 2 * 8 - 0 * 0 = 16; this and the inverse are exact in binary, so no tolerance is needed.
  EXPECT_EQ(det, 16);
  const float* cov = getStatCov(*f, 0);
  EXPECT_EQ(std::vector<float>(cov, cov + 3), (std::vector<float>{0.5f, 0, 0.125f}));
  ConsoleCapture console;
  EXPECT_FALSE(invertStatItem(*f, 1, det));
  EXPECT_EQ(console.err(), "Not enough samples.\n");
  EXPECT_FALSE(invertStatItem(*f, 2, det));
}

TEST(Stat, PrintsItemAndPrivateArea) {
  FeaturePtr f = statFeature(2, {{"Water", 9, {1.5f, 2}, {4, 2, 9}}});
  std::memcpy(getStat(*f, 0) + 68, "\x03\0\0\0", 4);
  ConsoleCapture console;
  // The deviations are the roots of 4 and 9. The note ends in its own newline, which gives the
  // empty line after it.
  printStatItem(*f, 0, 1 | 2 | 8);
  printStatPrivate(*f);
  EXPECT_EQ(console.out(),
            "Stat Info Sequence # 0\n"
            "ID     : 3\n"
            "name   : Water\n"
            "note   : Tue Dec 29 04:40:53 2026\n\n"
            "nPixels: 9\n"
            "Mean values:\n   1.500000e+00   2.000000e+00\n"
            "Std values:\n   2.000000e+00   3.000000e+00\n"
            "Correlation values:\n"
            "   1.000000e+00   3.333333e-01\n"
            "   3.333333e-01   1.000000e+00\n\n"
            "Stat Source: scene.img\n"
            "Stat Note  : Created by GSTATS\n");
}

TEST(Stat, CovarianceBlocksOfFive) {
  std::vector<float> cov(28, 1.0f);
  ConsoleCapture console;
  printCov(cov, 7, false);
  const std::string out = console.out();
  size_t lines = 0;
  for (char c : out) lines += c == '\n';
  // Seven columns split into blocks of five and two, and each block prints all seven rows.
  EXPECT_EQ(lines, 1 + 7 + 1 + 7 + 1);
  EXPECT_EQ(out.substr(out.find('\n') + 1, 15 * 5 + 1), [] {
    std::string s;
    for (int i = 0; i < 5; ++i) s += "   1.000000e+00";
    return s + "\n";
  }());
}

TEST(Stat, FeatureBandsEightToALine) {
  const std::vector<int32_t> bands{0, 1, 2, 3, 4, 5, 6, 7, 8};
  FeaturePtr f = makeFeature("STATFTUR", bands, statSize(9), 0, nullptr, 0);
  ConsoleCapture console;
  printStatBands(*f);
  std::string expected = "Bands: 9\n";
  // Band numbers are stored from 0 but printed from 1, here ten characters wide.
  for (int b = 1; b <= 8; ++b) expected += "         " + std::to_string(b);
  expected += "\n         9\n";
  EXPECT_EQ(console.out(), expected);
  printStatPrivate(*f);
  EXPECT_NE(console.out().find("No private info.\n"), std::string::npos);
}

}  // namespace
}  // namespace vorn
