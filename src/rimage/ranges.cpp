// Parsing the text forms of an object command's region, band pairs and data ranges.
#include "rimage/ranges.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace vorn {

namespace {

constexpr size_t kRangeItemLimit = 255;
constexpr size_t kBandTextLimit = 16383;

bool within(int value, int length) {
  return value >= 0 && value < length;
}

}  // namespace

// The numbers go into a local copy first, so region keeps its old content whenever false is
// returned.
bool rimgParseROI(const char* text, int columns, int rows, Region& region) {
  Region r{};
  if (std::sscanf(text, "%d %d %d %d %d %d", &r.desx, &r.desy, &r.srcx, &r.srcy, &r.width, &r.height) != 6) {
    return false;
  }
  // The sums are widened because desx 2147483647 plus a width of 1 would overflow an int. The
  // source corner is checked only for its sign, as the source's size is not passed in.
  const bool valid = r.desx >= 0 && r.desy >= 0 && r.width > 0 && r.height > 0 &&
                     static_cast<long long>(r.desx) + r.width <= columns &&
                     static_cast<long long>(r.desy) + r.height <= rows && r.srcx >= 0 && r.srcy >= 0;
  if (valid) region = r;
  return valid;
}

bool rimgParseBandPairs(const char* text, int bands, BandPairs& pairs) {
  std::istringstream items(std::string(text).substr(0, kBandTextLimit));
  BandPairs result;
  std::string item;
  while (items >> item) {
    int a1, a2, b1, b2;
    // A range such as 3-5:1-3 stops this scan at the dash after one number and so falls through to
    // the second form.
    if (std::sscanf(item.c_str(), "%d:%d", &a1, &b1) == 2) {
      a2 = a1;
      b2 = b1;
    } else if (std::sscanf(item.c_str(), "%d-%d:%d-%d", &a1, &a2, &b1, &b2) != 4) {
      return false;
    }
    const int length = std::abs(a2 - a1);
    if (static_cast<int>(result.targetBands.size()) >= bands || length != std::abs(b2 - b1)) return false;
    // Operand bands have no upper bound here; maxOperandBand hands the caller the highest one to
    // check.
    if (a1 < 1 || a2 < 1 || b1 < 1 || b2 < 1 || a1 > bands || a2 > bands) return false;
    // Either side may run downwards: 3-1:4-6 gives the pairs 3:4, 2:5 and 1:6.
    const int stepA = a2 >= a1 ? 1 : -1;
    const int stepB = b2 >= b1 ? 1 : -1;
    for (int k = 0; k <= length; ++k) {
      // A range can pass the limit partway: with 4 bands and 3 pairs stored, 1-2:1-2 fails on its
      // second pair.
      if (static_cast<int>(result.targetBands.size()) >= bands) return false;
      result.targetBands.push_back(a1 + k * stepA);
      result.operandBands.push_back(b1 + k * stepB);
      if (b1 + k * stepB > result.maxOperandBand) result.maxOperandBand = b1 + k * stepB;
    }
  }
  if (result.targetBands.empty()) return false;
  pairs = std::move(result);
  return true;
}

int rimgParseRangeItem(std::string_view text, int length, int& first, int& last) {
  const size_t comma = text.find(',');
  const std::string item(text.substr(0, std::min({comma, text.size(), kRangeItemLimit})));
  // Counted on the whole text, not on the shortened copy, so the next item starts right after the
  // comma even when this one was cut.
  const int consumed = static_cast<int>(comma == std::string_view::npos ? text.size() : comma + 1);
  if (item.empty() || item == "*" || item == ":") {
    first = 0;
    last = length - 1;
    return consumed;
  }
  int a, b;
  const int numbers = std::sscanf(item.c_str(), "%d:%d", &a, &b);
  if (numbers < 1) return -1;
  if (numbers == 1) b = a;
  if (!within(a, length) || !within(b, length)) return -1;
  first = a;
  last = b;
  return consumed;
}

// For example "@10:20,,2" gives columns 10 to 20, all rows and only band 2, provided the sizes
// reach that far.
bool rimgParseDataRange(const char* text, int columns, int rows, int bands, DataBox& box) {
  std::string_view rest(text);
  if (rest.empty() || rest[0] != '@') return false;
  rest.remove_prefix(1);
  const int lengths[3] = {columns, rows, bands};
  int ends[6];
  for (int k = 0; k < 3; ++k) {
    ends[2 * k] = 0;
    ends[2 * k + 1] = lengths[k] - 1;
    if (rest.empty()) {
      // Items missing at the end take the whole range, which for a size of 0 would be 0 to -1.
      if (lengths[k] < 1) return false;
      continue;
    }
    const int consumed = rimgParseRangeItem(rest, lengths[k], ends[2 * k], ends[2 * k + 1]);
    if (consumed < 0) return false;
    rest.remove_prefix(static_cast<size_t>(consumed));
  }
  box = {ends[0], ends[1], ends[2], ends[3], ends[4], ends[5]};
  return true;
}

}  // namespace vorn
