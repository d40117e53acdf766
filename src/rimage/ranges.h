// The text forms of the object commands' regions, band pairs and data ranges.
#pragma once

#include <string_view>
#include <vector>

namespace vorn {

// A data range: 0-based inclusive ends, each pair in the order given (first may exceed last).
struct DataBox {
  int firstColumn, lastColumn;
  int firstRow, lastRow;
  int firstBand, lastBand;
};

struct Region {
  int desx, desy, srcx, srcy, width, height;
};

// Six integers "desx desy srcx srcy width height"; the region must lie in columns × rows.
bool rimgParseROI(const char* text, int columns, int rows, Region& region);

// Pairs target:operand (1-based) or ranges a1-a2:b1-b2 of equal length; targets within bands and at
// most bands pairs. Answers the pairs, none on any error (an empty text included).
struct BandPairs {
  std::vector<int> targetBands;
  std::vector<int> operandBands;
  int maxOperandBand = 0;
};
bool rimgParseBandPairs(const char* text, int bands, BandPairs& pairs);

// "@columns,rows,bands", each item "a:b", "a", "*", ":" or empty (the whole range), within the sizes.
bool rimgParseDataRange(const char* text, int columns, int rows, int bands, DataBox& box);

// One item of a data range up to its comma; answers the characters consumed with the comma, or -1.
int rimgParseRangeItem(std::string_view text, int length, int& first, int& last);

}  // namespace vorn
