/*
 * Checks the text parsers for band pairs, regions of interest and data ranges with accepted and
 * rejected strings. Each parser fills a result passed by reference; for band pairs and regions the
 * tests also demand that a rejected string leaves the earlier result as it was. Bands count from 1
 * in band pairs but from 0 in data ranges.
 */
#include "rimage/ranges.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(RimgRanges, BandPairs) {
  struct Case {
    const char* text;
    int bands;
    std::vector<int> targets, operands;
    int maxOperand;
  };
  // Both sides of a pair may run downwards and are matched in order, so "1-3:3-1" joins 1 to 3, 2
  // to 2 and 3 to 1. Only target bands are held to the band count: operand 7 passes with three
  // bands.
  const Case good[] = {
      {"1:1", 3, {1}, {1}, 1},
      {"1-3:3-1", 3, {1, 2, 3}, {3, 2, 1}, 3},
      {"3-1:1-3", 3, {3, 2, 1}, {1, 2, 3}, 3},
      {"2:7 1:1", 3, {2, 1}, {7, 1}, 7},
      {"  1:2\t2:1 ", 2, {1, 2}, {2, 1}, 2},
      {"2-2:5-5", 3, {2}, {5}, 5},
  };
  for (const Case& c : good) {
    BandPairs pairs;
    ASSERT_TRUE(rimgParseBandPairs(c.text, c.bands, pairs)) << c.text;
    EXPECT_EQ(pairs.targetBands, c.targets) << c.text;
    EXPECT_EQ(pairs.operandBands, c.operands) << c.text;
    EXPECT_EQ(pairs.maxOperandBand, c.maxOperand) << c.text;
  }
  for (const char* bad : {"", "1-3:1-2", "0:1", "1:0", "4:1", "1:1 2:2 3:3 1:1", "1-4:1-4", "x", "1-2"}) {
    BandPairs pairs;
    // A marker value that must survive a failed parse.
    pairs.targetBands = {9};
    EXPECT_FALSE(rimgParseBandPairs(bad, 3, pairs)) << bad;
    EXPECT_EQ(pairs.targetBands, std::vector<int>{9}) << bad;
  }
}

TEST(RimgRanges, RegionOfInterest) {
  Region region{1, 2, 3, 4, 5, 6};
  EXPECT_TRUE(rimgParseROI("0 0 7 7 64 64", 64, 64, region));
  EXPECT_EQ(region.srcx, 7);
  EXPECT_EQ(region.width, 64);
  // Among these, 60 + 5 = 65 reaches one pixel past the width of 64.
  for (const char* bad :
       {"10 10 0 0 100 100", "0 0 0 0 0 1", "-1 0 0 0 1 1", "0 0 -1 0 1 1", "1 2 3", "60 0 0 0 5 1"}) {
    EXPECT_FALSE(rimgParseROI(bad, 64, 64, region)) << bad;
    EXPECT_EQ(region.srcx, 7) << bad;
  }
}

TEST(RimgRanges, DataRangesAndItems) {
  int first = -1, last = -1;
  // The return value is the number of characters used, including a following comma, so a caller
  // can step to the next item; -1 means failure.
  EXPECT_EQ(rimgParseRangeItem("*,rest", 10, first, last), 2);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 9);
  EXPECT_EQ(rimgParseRangeItem("7:2", 10, first, last), 3);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(rimgParseRangeItem("4,", 10, first, last), 2);
  EXPECT_EQ(last, 4);
  EXPECT_EQ(rimgParseRangeItem("3:10", 10, first, last), -1);
  EXPECT_EQ(rimgParseRangeItem("x", 10, first, last), -1);

  DataBox box{};
  ASSERT_TRUE(rimgParseDataRange("@0:9,*,1", 20, 5, 3, box));
  EXPECT_EQ(box.lastColumn, 9);
  EXPECT_EQ(box.lastRow, 4);
  EXPECT_EQ(box.firstBand, 1);
  EXPECT_EQ(box.lastBand, 1);
  ASSERT_TRUE(rimgParseDataRange("@", 20, 5, 3, box));
  EXPECT_EQ(box.lastColumn, 19);
  EXPECT_EQ(box.lastBand, 2);
  // A reversed range keeps its direction, and an empty field means the full extent.
  ASSERT_TRUE(rimgParseDataRange("@9:0,,", 20, 5, 3, box));
  EXPECT_EQ(box.firstColumn, 9);
  EXPECT_EQ(box.lastRow, 4);
  for (const char* bad : {"0:9", "@0:20", "@0,5", "@0,0,3", "@a"}) {
    EXPECT_FALSE(rimgParseDataRange(bad, 20, 5, 3, box)) << bad;
  }
}

}  // namespace
}  // namespace vorn
