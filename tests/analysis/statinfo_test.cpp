/*
 * Writes a small statistics feature file before each test, runs the statinfo command on it and
 * checks the return code together with the captured console text. The fixture's helper puts -in
 * and the file path in front of a test's own words, so a test names just the options it is about.
 * A return of 1 goes with a printed report and 0 with an error message. Between two runs in one
 * test the capture is cleared, so that each check sees the text of a single run.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/entries.h"
#include "features/stat.h"
#include "support/app_fixture.h"

namespace vorn {
namespace {

using testing::ConsoleCapture;
using testing::run;

class StatInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side from writing the same file.
    path = ::testing::TempDir() + "statinfo_" + std::to_string(::getpid()) + ".sta";
    const std::vector<int32_t> bands = {0, 2};
    const auto info = makeStatPrivate("scene.bsq");
    FeaturePtr f = makeFeature("STATFTUR", bands, statSize(2), 2, info.data(), kStatPrivateBytes);
    // The two items differ in their sample count: 50 is enough for an inversion, 1 is not.
    const int32_t counts[] = {50, 1};
    for (int i = 0; i < 2; ++i) {
      uint8_t* item = getStat(*f, i);
      setStatText(item, kStatNameBytes, i == 0 ? "Water" : "Sand");
      std::memcpy(item + 64, &counts[i], 4);
      getStatMean(*f, i)[0] = 1.5f;
      getStatMean(*f, i)[1] = 2.5f;
      // Lower triangle of a 2 x 2 matrix: variances 2 and 8, covariance 0. The determinant is 2 *
      // 8 - 0 * 0 = 16, the value the inversion test looks for.
      const float cov[] = {2, 0, 8};
      std::copy(cov, cov + 3, getStatCov(*f, i));
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // file.
    ASSERT_TRUE(writeFeatures(path, *f));
  }
  void TearDown() override { std::remove(path.c_str()); }
  int statinfo(std::vector<const char*> words) {
    words.insert(words.begin(), {"-in", path.c_str()});
    return run(statInfoAp, "rimage statinfo", words);
  }
  std::string path;
  ConsoleCapture console;
};

TEST_F(StatInfo, TheReportFollowsTheInfoSetInItsFixedOrder) {
  // COV is asked for before STD, yet Std must be printed first. WATER selects the item stored as
  // Water, so names match without regard to case.
  ASSERT_EQ(statinfo({"-info", "COV,STD", "-stat", "WATER"}), 1);
  const std::string text = console.text();
  EXPECT_EQ(text.find("Mean values:"), std::string::npos);
  EXPECT_LT(text.find("Std values:"), text.find("Covariance values:"));
  EXPECT_NE(text.find("Stat Source: scene.bsq\n"), std::string::npos);
  EXPECT_NE(text.find("name   : Water\n"), std::string::npos);
  EXPECT_EQ(text.find("Sand"), std::string::npos);
  console.clear();
  // With DEF in the list the covariance is left out even though COV is named too.
  ASSERT_EQ(statinfo({"-info", "COV,DEF"}), 1);
  EXPECT_EQ(console.text().find("Covariance"), std::string::npos);
}

TEST_F(StatInfo, InversionPrintsTheDeterminantOrWhyNot) {
  ASSERT_EQ(statinfo({"-inv", "y"}), 1);
  const std::string text = console.text();
  EXPECT_NE(text.find("Det: 1.6000000e+01\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Not enough samples.\n"), std::string::npos);
  EXPECT_NE(text.find("feature 1 can not be inverted!\n"), std::string::npos);
  EXPECT_NE(text.find("Correlation values:"), std::string::npos);
}

TEST_F(StatInfo, ErrorsAreReported) {
  EXPECT_EQ(statinfo({"-info", "MEAN|FOO"}), 0);
  EXPECT_EQ(console.text(), "Unknown option for -info\n");
  console.clear();
  EXPECT_EQ(statinfo({"-stat", "rock"}), 0);
  EXPECT_TRUE(console.text().ends_with("Can't find the stat: rock")) << console.text();
  console.clear();
  // Calls run directly because the helper would add the -in option whose absence is tested here.
  EXPECT_EQ(run(statInfoAp, "rimage statinfo", {"-stat", "rock"}), 0);
  EXPECT_EQ(console.text(), "Statistical file name missing.\n");
}

}  // namespace
}  // namespace vorn
