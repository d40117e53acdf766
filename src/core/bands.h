// Band lists and number lists as the applications take them from option values: bands 1-based
// in the text ("1,3-5" or, with output bands, "1-3:4-6"), numbers separated by commas.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorn {

constexpr int kMaxBandPairs = 8192;

struct BandPair {
  int in;   // input band, 0-based (1-based as readBandPairs gives it)
  int out;  // output band, likewise
};

// One list of bands and ranges (descending allowed) separated by commas, as written; empty
// when malformed or when it needs more than max places (a range needs one beyond its end).
std::optional<std::vector<int>> parseBandList(std::string_view text, int max);

// Band pairs separated by ";", "," or blanks, each an input list with an optional ":" and an
// output list, 1-based as written; empty after "Error in band params.\n" for a malformed item.
std::optional<std::vector<BandPair>> readBandPairs(const char* text);

// Band pairs separated by ";", "," or blanks, each an input list with an optional ":" and an
// output list. Without text: the identity pairs of the smaller count. Empty (after "Error in
// band params.\n" for a malformed item) when an item fails or a band lies outside 1..nIn or
// 1..nOut.
std::optional<std::vector<BandPair>> parseBandPairs(int nIn, int nOut, const char* text);

// Comma-separated numbers: all items of the text, converted as atof and atol do.
std::vector<double> parseNumberList(std::string_view text);

}  // namespace vorn
