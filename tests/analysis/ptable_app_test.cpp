/*
 * Checks the table of distinct pixel tuples and their counts, from the builder up to the file
 * written by the ptable command. The block builder is compared with a plain sort of all pixels,
 * and the command's file is read back with getPTable. The order checks are fed a table that is
 * wrong on purpose, and a regular run must then stay free of their messages. Those checks split
 * their text between the error and output streams, so the tests look at both.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "analysis/entries.h"
#include "analysis/ptable_build.h"
#include "support/app_fixture.h"

namespace vorn {
namespace {

using testing::ConsoleCapture;
using testing::memoryImage;
using testing::run;

class PtableApp : public ::testing::Test {
 protected:
  void SetUp() override { path = ::testing::TempDir() + "ptable_" + std::to_string(::getpid()) + ".lku"; }
  void TearDown() override {
    testing::closeImages({"ptin", "ptwide", "ptfloat"});
    std::remove(path.c_str());
  }
  std::string path;
  ConsoleCapture console;
};

// The counts come first because the loop indexes both tables by a.count. An ASSERT here ends just
// this helper, not the test that called it.
void expectSameTable(const PTable& a, const PTable& b) {
  ASSERT_EQ(a.count, b.count);
  for (int i = 0; i < a.count; ++i) {
    ASSERT_EQ(std::memcmp(a.tuple(i).data(), b.tuple(i).data(), a.nBands), 0) << i;
    ASSERT_EQ(a.counts[i], b.counts[i]) << i;
  }
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.last, b.last);
}

TEST_F(PtableApp, TheBlockBuilderEqualsASortOfAllPixels) {
  // 4 bands of 300 columns make blocks of 873 rows: 2000 rows take three blocks.
  std::mt19937 random(11);
  const int rows = 2000, columns = 300;
  std::vector<float> values(static_cast<size_t>(4) * rows * columns);
  // Six levels from 0 to 250 fit a byte, and three bands of them allow 6 * 6 * 6 = 216 tuples.
  // With 600000 pixels all of them turn up.
  for (float& v : values) v = static_cast<float>(random() % 6 * 50);
  RAMImage* image = memoryImage("ptwide", rows, columns, 4, PIXEL_BYTE, values);
  // The bands are out of order and leave one out, so a builder that read them in image order would
  // give other tuples.
  const std::vector<int32_t> bands = {3, 0, 2};
  const PTable fast = makePixelTable(image, bands, 0, rows);
  const PTable plain = makePixelTablePlain(image, bands, 0, rows);
  expectSameTable(fast, plain);
  EXPECT_EQ(fast.count, 216);
}

TEST_F(PtableApp, TheFileHoldsTheRowRangeAndBandsAsked) {
  memoryImage("ptin", 3, 4, 2, PIXEL_BYTE,
              {1, 1, 2, 2, 1, 1, 2, 2, 9, 9, 9, 9, 5, 5, 5, 5, 5, 5, 5, 5, 200, 0, 0, 0});
  // Rows count from 1 here and the end row is included, so -sr 1 -er 2 takes the first two rows.
  // They hold (5,1) four times and (5,2) four times; the third row would have added tuples with
  // 200, 0 and 9.
  ASSERT_EQ(run(gptableApp, "rimage ptable",
                {"-in", "ptin", "-pt", path.c_str(), "-b", "2,1", "-sr", "1", "-er", "2"}),
            1)
      << console.text();
  const PTable t = getPTable(path);
  // The file keeps bands in the order asked, counted from 0.
  EXPECT_EQ(t.bands, (std::vector<int32_t>{1, 0}));
  ASSERT_EQ(t.count, 2);
  EXPECT_EQ(t.tuple(0)[0], 5);
  EXPECT_EQ(t.tuple(0)[1], 1);
  EXPECT_EQ(t.counts[0], 4u);
  EXPECT_EQ(t.counts[1], 4u);
  EXPECT_NE(console.text().find("Miss counting: 0\n"), std::string::npos);
  // An empty range leaves a file of the head alone.
  ASSERT_EQ(run(gptableApp, "rimage ptable", {"-in", "ptin", "-pt", path.c_str(), "-sr", "3", "-er", "2"}),
            1);
  // The second run replaced the table at the same path, so the earlier two tuples are gone.
  EXPECT_EQ(getPTable(path).count, 0);
}

TEST_F(PtableApp, UnsupportedImagesAreRefusedBeforeAnyFile) {
  memoryImage("ptfloat", 2, 2, 1, PIXEL_FLOAT);
  EXPECT_EQ(run(gptableApp, "rimage ptable", {"-in", "ptfloat", "-pt", path.c_str()}), 0);
  EXPECT_EQ(console.text(), "Unsupported pixel type.\n");
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
  memoryImage("ptin", 2, 2, 1, PIXEL_BYTE);
  console.clear();
  // The image has a single band, so 2 is the first number out of range.
  EXPECT_EQ(run(gptableApp, "rimage ptable", {"-in", "ptin", "-pt", path.c_str(), "-b", "2"}), 0);
  EXPECT_EQ(console.text(), "Illegal band number.\n");
}

TEST_F(PtableApp, TheOrderChecksReportADisorderedTable) {
  const std::vector<int32_t> bands = {0, 1};
  PTable t = createPTable(4, bands);
  const uint8_t tuples[] = {1, 2, 3, 4, 3, 4, 2, 9};  // the third repeats the second, the fourth is lower
  std::memcpy(t.tuples.data(), tuples, sizeof tuples);
  // The tuples were copied in directly, so the count has to be set by hand before the checks can
  // see them.
  t.count = 4;
  // Table order is strict: an equal neighbour is already an error. The check stops at its first
  // bad pair, so the lower fourth tuple goes unreported.
  EXPECT_FALSE(checkOrder(t));
  EXPECT_EQ(console.err(), "Wrong order at        2\n");
  EXPECT_EQ(console.out(), "# 1   3   4 \n# 2   3   4 \n");
  console.clear();
  EXPECT_FALSE(checkMerge(t));
  EXPECT_EQ(console.err(), "merge wrong at        2\n");
  console.clear();
  // The sort check reports every pair out of order and goes on; equal neighbours are in order.
  const std::vector<NewTuple> sorted = {{tuples, 0}, {tuples + 2, 0}, {tuples + 4, 0}, {tuples + 6, 0}};
  EXPECT_EQ(checkSort(sorted, 2), 1);
  EXPECT_EQ(console.out(), "sort wrong at 3\n# 2   3   4 \n# 3   2   9 \n");
  console.clear();
  printList(tuples, 2, 2);
  EXPECT_EQ(console.out(), "       0     1    2\n       1     3    4\n");
  // Cutting the table to its first two tuples, (1,2) and (3,4), leaves it in strict order.
  t.count = 2;
  console.clear();
  EXPECT_TRUE(checkOrder(t));
  EXPECT_TRUE(checkMerge(t));
  // The first three tuples end in an equal pair, which a sorted list may hold.
  EXPECT_EQ(checkSort(std::span(sorted).first(3), 2), 0);
  EXPECT_EQ(console.text(), "");
}

TEST_F(PtableApp, ABuiltTableRaisesNoOrderMessage) {
  std::vector<float> values(64 * 64);
  // Stepping by 37 modulo the prime 251 visits every value from 0 to 250 out of order, so the
  // builder really has to sort.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>((i * 37) % 251);
  memoryImage("ptin", 64, 64, 1, PIXEL_BYTE, values);
  ASSERT_EQ(run(gptableApp, "rimage ptable", {"-in", "ptin", "-pt", path.c_str()}), 1) << console.text();
  // Table and merge messages go to the error stream and sort messages to the output, hence the two
  // checks.
  EXPECT_EQ(console.err(), "");
  EXPECT_EQ(console.text().find("wrong"), std::string::npos);
}

}  // namespace
}  // namespace vorn
