/*
 * Runs the rimage egv command on statistics files made in the temporary directory and checks the
 * eigenvalue pairs it stores and prints. writeStats packs chosen covariances into the file at in,
 * egv runs the command from in to out, and the tests read out back with readFeatures and unpack
 * single pairs with pairOf. Within one test the later runs reuse the same input and replace the
 * output, so the features must be read again after each run. A run returns 1 on success and 0 on
 * failure.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/egv.h"
#include "analysis/entries.h"
#include "features/stat.h"
#include "support/app_fixture.h"

namespace vorn {
namespace {

using testing::ConsoleCapture;
using testing::run;

struct Pair {
  int id;
  float value, percent;
  std::vector<float> vector;
};

// An item is an int id, a float value and a float percent at bytes 0, 4 and 8, then nBands floats
// from byte 12. The fields are copied out because the item is plain bytes, and the copy stays
// valid when f is replaced.
Pair pairOf(Feature& f, int j) {
  const uint8_t* item = featureItem(f, j).data();
  Pair p;
  std::memcpy(&p.id, item, 4);
  std::memcpy(&p.value, item + 4, 4);
  std::memcpy(&p.percent, item + 8, 4);
  p.vector.resize(f.nBands);
  std::memcpy(p.vector.data(), item + 12, 4 * f.nBands);
  return p;
}

class Egv : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time off each other's files.
    const std::string base = ::testing::TempDir() + "egv_" + std::to_string(::getpid());
    in = base + ".sta";
    out = base + ".egv";
  }
  void TearDown() override {
    std::remove(in.c_str());
    std::remove(out.c_str());
  }
  // A statistics file of one or more items over nb bands, each with its packed covariance.
  void writeStats(int nb, const std::vector<std::vector<float>>& covs, int count = 100) {
    std::vector<int32_t> bands(nb);
    for (int k = 0; k < nb; ++k) bands[k] = k;
    const auto info = makeStatPrivate("scene");
    FeaturePtr f = makeFeature("STATFTUR", bands, statSize(nb), static_cast<int>(covs.size()), info.data(),
                               kStatPrivateBytes);
    for (size_t i = 0; i < covs.size(); ++i) {
      uint8_t* item = getStat(*f, static_cast<int>(i));
      setStatText(item, kStatNameBytes, "s" + std::to_string(i));
      std::memcpy(item + 64, &count, 4);
      for (int k = 0; k < nb; ++k) getStatMean(*f, static_cast<int>(i))[k] = 10.0f * (k + 1);
      // The covariance is the lower triangle row by row: {2, 1, 2} is variance 2 of band 0,
      // covariance 1, variance 2 of band 1. The copy runs by the list's own length, so each list
      // must hold nb·(nb + 1)/2 values.
      std::copy(covs[i].begin(), covs[i].end(), getStatCov(*f, static_cast<int>(i)));
    }
    ASSERT_TRUE(writeFeatures(in, *f));
  }
  int egv(std::vector<const char*> words) {
    // The words point into in and out, which must stay unchanged until the run returns.
    words.insert(words.begin(), {"-in", in.c_str(), "-out", out.c_str()});
    return run(egvAp, "rimage egv", words);
  }
  std::string in, out;
  ConsoleCapture console;
};

TEST_F(Egv, PairsOfACovarianceMatchAnIndependentDecomposition) {
  writeStats(3, {{714.584375f, 341.671875f, 236.849375f, 870.025f, 452.075f, 1172.45f}});
  ASSERT_EQ(egv({}), 1) << console.text();
  FeaturePtr f = readFeatures(out, kindBytes(kEigenFeature).c_str());
  ASSERT_TRUE(f);
  ASSERT_EQ(f->itemCount, 3);
  const struct {
    double value, percent;
    double vector[3];
  } expected[] = {{2022.9288130, 95.2466856, {0.5813034, 0.3024028, 0.7554065}},
                  {58.8573379, 2.7712129, {-0.4326326, 0.9011409, -0.0278218}},
                  {42.0975314, 1.9821015, {0.6891411, 0.3106406, -0.6546656}}};
  // The vectors are compared with their signs, so a pair whose vector is negated fails here
  // although it is still an eigenvector.
  for (int j = 0; j < 3; ++j) {
    const Pair p = pairOf(*f, j);
    EXPECT_EQ(p.id, j);
    EXPECT_NEAR(p.value, expected[j].value, 1e-3 * expected[j].value);
    EXPECT_NEAR(p.percent, expected[j].percent, 1e-3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p.vector[k], expected[j].vector[k], 1e-4) << j << " " << k;
  }
  // All three pairs are kept, so their percentages add up to the whole.
  double total = 0;
  ASSERT_EQ(std::sscanf(console.text().c_str(), "AEVPct: %lf", &total), 1) << console.text();
  EXPECT_NEAR(total, 100, 1e-4);
}

TEST_F(Egv, TheSmallExampleAndADiagonalMatrixGiveBothPairs) {
  writeStats(2, {{2, 1, 2}, {1, 0, 4}});
  ASSERT_EQ(egv({"-id", "0"}), 1);
  FeaturePtr f = readFeatures(out, nullptr);
  ASSERT_TRUE(f);
  Pair first = pairOf(*f, 0), second = pairOf(*f, 1);
  // The matrix {2, 1; 1, 2} has the values 3 and 1, and 3 of the total 4 is 75 percent.
  EXPECT_NEAR(first.value, 3, 1e-5);
  EXPECT_NEAR(first.percent, 75, 1e-4);
  EXPECT_NEAR(first.vector[0], 0.7071068, 1e-5);
  EXPECT_NEAR(second.value, 1, 1e-5);
  // The second vector is (1, −1)/√2 or its negative, so only the size of the entry is fixed.
  EXPECT_NEAR(std::fabs(second.vector[0]), 0.7071068, 1e-5);
  // S1 must find the item named s1, whatever the case. Normalising variances 1 and 4 without
  // covariance gives the unit matrix, hence the value 1 twice.
  ASSERT_EQ(egv({"-stat", "S1", "-o", "norm"}), 1);
  f = readFeatures(out, nullptr);
  first = pairOf(*f, 0);
  second = pairOf(*f, 1);
  EXPECT_NEAR(first.value, 1, 1e-6);
  EXPECT_NEAR(second.value, 1, 1e-6);
  EXPECT_FALSE(std::isnan(first.vector[0]) || std::isnan(second.vector[1]));
  // The private area keeps the variances and means before normalisation.
  float variance;
  std::memcpy(&variance, featurePrivate(*f).data() + 516 + 8, 4);
  EXPECT_EQ(variance, 4.0f);
}

TEST_F(Egv, OnePairIsPrintedWithItsVectorFiveToALine) {
  // Six bands of variances 6 … 1: the pairs are the bands in falling order.
  writeStats(6, {{6, 0, 5, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1}});
  ASSERT_EQ(egv({"-negvs", "2"}), 1);
  FeaturePtr f = readFeatures(out, nullptr);
  ASSERT_TRUE(f);
  console.clear();
  // Index 1 prints as EVID 2. Its percent is 5 of 21, the sum of all six variances, not of the two
  // pairs kept.
  printEV(*f, 1);
  EXPECT_EQ(console.out(),
            "\nEVID: 2  Value:    5.000000e+00  Percent:   23.810\n"
            "   0.000000e+00   1.000000e+00   0.000000e+00   0.000000e+00   0.000000e+00\n"
            "   0.000000e+00\n");
  console.clear();
  // With two pairs stored, index 2 is past the end and prints nothing.
  printEV(*f, 2);
  EXPECT_EQ(console.text(), "");
}

TEST_F(Egv, AConstantBandAndRankDeficiencyGiveZeroPairs) {
  // Band 1 is constant; bands 0 and 2 are one band twice.
  writeStats(3, {{4, 0, 0, 4, 0, 4}});
  ASSERT_EQ(egv({}), 1);
  FeaturePtr f = readFeatures(out, nullptr);
  ASSERT_TRUE(f);
  EXPECT_NEAR(pairOf(*f, 0).value, 8, 1e-5);
  for (int j = 1; j < 3; ++j) {
    const Pair p = pairOf(*f, j);
    EXPECT_NEAR(p.value, 0, 1e-5);
    double norm = 0;
    // Even a pair of value zero must carry a vector of unit length.
    for (float v : p.vector) norm += v * v;
    EXPECT_NEAR(norm, 1, 1e-5);
  }
}

TEST_F(Egv, CountsAndErrorsAreReported) {
  writeStats(4, {{1, 0, 2, 0, 0, 3, 0, 0, 0, 4}, {1, 0, 1, 0, 0, 1, 0, 0, 0, 1}});
  // A request for more pairs than bands is cut to the 4 bands.
  ASSERT_EQ(egv({"-negvs", "10"}), 1);
  EXPECT_EQ(readFeatures(out, nullptr)->itemCount, 4);
  console.clear();
  ASSERT_EQ(egv({"-negvs", "0"}), 1);
  EXPECT_EQ(console.text(), "AEVPct: 0.000000\n");
  const struct {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {{{"-id", "2", "-stat", "s0"}, "Invalid statID 2\n"},
               {{"-stat", "water"}, "Couldn't find stat: water\n"},
               {{"-o", "PCA"}, "Undefined option: PCA\n"}};
  for (const auto& c : cases) {
    console.clear();
    EXPECT_EQ(egv(c.words), 0);
    EXPECT_EQ(console.text(), c.message);
  }
  console.clear();
  EXPECT_EQ(run(egvAp, "rimage egv", {"-in", "nowhere.sta", "-out", out.c_str()}), 0);
  EXPECT_EQ(console.text(), "Fail to get feature file: nowhere.sta\n");
}

}  // namespace
}  // namespace vorn
