// Reading band and number lists out of option values ("1,3-5", "1-3:4-6", "0.5,2"), with the
// messages the applications have always given for a bad list.
#include "core/bands.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/boundary.h"
#include "core/console.h"
#include "vorn/core.h"

namespace vorn {

namespace {

// The separator after the next band number of cursor: ',' or '-', 0 at the end of the text
// or when no digit follows, -1 for any other character.
int nextBand(std::string_view text, size_t& cursor, int& value) {
  size_t end = cursor;
  long long number = 0;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
    number = std::min<long long>(number * 10 + (text[end] - '0'), INT_MAX);
    ++end;
  }
  if (end == cursor) return 0;
  if (end < text.size() && text[end] != ',' && text[end] != '-') return -1;
  value = static_cast<int>(number);
  if (end == text.size()) {
    cursor = end;
    return 0;
  }
  cursor = end + 1;
  return text[end];
}

// Stores value at the next place; false when that leaves the list full (the caller fails).
bool store(std::vector<int>& bands, int value, int max) {
  bands.push_back(value);
  return static_cast<int>(bands.size()) < max;
}

std::optional<std::vector<int>> parseRangeList(std::string_view text, int max) {
  std::vector<int> bands;
  size_t cursor = 0;
  int value = 0;
  for (;;) {
    const int separator = nextBand(text, cursor, value);
    if (separator == ',' || separator == 0) {
      if (static_cast<int>(bands.size()) >= max) return std::nullopt;
      bands.push_back(value);
      if (separator == 0) return bands;
      continue;
    }
    if (separator != '-') return std::nullopt;
    int end = 0;
    const int after = nextBand(text, cursor, end);
    if (after != ',' && after != 0) return std::nullopt;
    const int step = value > end ? -1 : 1;
    do {
      if (!store(bands, value, max)) return std::nullopt;
      // Equal ends run on until the list is full, wrapping past INT_MAX as a plain int would.
      value = static_cast<int>(static_cast<unsigned>(value) + static_cast<unsigned>(step));
    } while (value != end);
    if (!store(bands, end, max)) return std::nullopt;
    if (after == 0) return bands;
  }
}

}  // namespace

std::optional<std::vector<int>> parseBandList(std::string_view text, int max) {
  return parseRangeList(text, max);
}

namespace {

// An input list with an optional ":" and output list; both of the same length.
std::optional<std::vector<BandPair>> parseBandItem(std::string_view item, int max) {
  const size_t colon = item.find(':');
  const auto in = parseRangeList(item.substr(0, colon), max);
  if (!in || in->empty()) return std::nullopt;
  auto out = in;
  if (colon != std::string_view::npos) out = parseRangeList(item.substr(colon + 1), max);
  if (!out || out->size() != in->size()) return std::nullopt;
  std::vector<BandPair> pairs;
  for (size_t i = 0; i < in->size(); ++i) pairs.push_back({(*in)[i], (*out)[i]});
  return pairs;
}

}  // namespace

std::optional<std::vector<BandPair>> readBandPairs(const char* text) {
  std::vector<BandPair> pairs;
  const std::string_view all(text);
  size_t at = 0;
  while (static_cast<int>(pairs.size()) < kMaxBandPairs) {
    at = all.find_first_not_of(";, \t\n", at);
    if (at == std::string_view::npos) break;
    const size_t end = std::min(all.find_first_of(";, \t\n", at), all.size());
    const auto item = parseBandItem(all.substr(at, end - at), kMaxBandPairs - static_cast<int>(pairs.size()));
    if (!item) {
      printError("Error in band params.\n");
      return std::nullopt;
    }
    pairs.insert(pairs.end(), item->begin(), item->end());
    at = end;
  }
  return pairs;
}

std::optional<std::vector<BandPair>> parseBandPairs(int nIn, int nOut, const char* text) {
  std::vector<BandPair> pairs;
  if (text == nullptr) {
    const int k = std::max(0, std::min({nIn, nOut, kMaxBandPairs}));
    for (int i = 0; i < k; ++i) pairs.push_back({i, i});
    return pairs;
  }
  auto written = readBandPairs(text);
  if (!written) return std::nullopt;
  for (const BandPair& pair : *written) {
    if (pair.in < 1 || pair.out < 1 || pair.in > nIn || pair.out > nOut) return std::nullopt;
    pairs.push_back({pair.in - 1, pair.out - 1});
  }
  return pairs;
}

namespace {

// Calls item with every non-empty item of a comma-separated text, as its own string.
template <class Item>
void forEachCommaItem(std::string_view text, Item item) {
  size_t at = 0;
  while ((at = text.find_first_not_of(',', at)) != std::string_view::npos) {
    const size_t end = std::min(text.find(',', at), text.size());
    item(std::string(text.substr(at, end - at)));
    at = end;
  }
}

}  // namespace

std::vector<double> parseNumberList(std::string_view text) {
  std::vector<double> values;
  forEachCommaItem(text, [&](const std::string& item) { values.push_back(std::atof(item.c_str())); });
  return values;
}

namespace {

// Copies parsed pairs into the caller's arrays; answers their number, 0 when parsing failed.
int copyPairs(const std::optional<std::vector<BandPair>>& pairs, int* inBands, int* outBands) {
  if (!pairs) return 0;
  for (size_t i = 0; i < pairs->size(); ++i) {
    inBands[i] = (*pairs)[i].in;
    outBands[i] = (*pairs)[i].out;
  }
  return static_cast<int>(pairs->size());
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" {

VORN_EXPORT int getNextBand(const char** cursor, int* value) {
  return cBoundary(0, [&]() -> int {
    const std::string_view text(*cursor);
    size_t at = 0;
    const int separator = nextBand(text, at, *value);
    *cursor += at;
    return separator;
  });
}

VORN_EXPORT int parseBandDef(const char* text, int* bands, int max) {
  return cBoundary(-1, [&]() -> int {
    const auto list = parseRangeList(text != nullptr ? text : "", max);
    if (!list) return -1;
    std::copy(list->begin(), list->end(), bands);
    return static_cast<int>(list->size());
  });
}

VORN_EXPORT int parseBandsDef(int* inBands, int* outBands, int max, const char* text) {
  return cBoundary(0, [&]() -> int {
    return copyPairs(parseBandItem(text != nullptr ? text : "", max), inBands, outBands);
  });
}

VORN_EXPORT int parseBands(int nIn, int nOut, int* inBands, int* outBands, const char* text) {
  return cBoundary(0, [&]() -> int { return copyPairs(parseBandPairs(nIn, nOut, text), inBands, outBands); });
}

VORN_EXPORT int passFloats(const char* text, float* values, int max) {
  // A list too long to hold in memory: the function's own words for it.
  const auto refused = [](const Caught&) { printError("Error in passFloats: malloc\n"); };
  return cBoundary(
      -1,
      [&] {
        if (text == nullptr) return 0;
        const std::vector<double> numbers = parseNumberList(text);
        for (size_t i = 0; i < numbers.size() && static_cast<int>(i) < max; ++i)
          values[i] = static_cast<float>(numbers[i]);
        return static_cast<int>(numbers.size());
      },
      refused);
}

VORN_EXPORT int passLongs(const char* text, int* values, int max) {
  const auto refused = [](const Caught&) { printError("Error in passLongs: malloc.\n"); };  // as passFloats
  return cBoundary(
      -1,
      [&] {
        if (text == nullptr) return 0;
        int count = 0;
        forEachCommaItem(text, [&](const std::string& item) {
          if (count < max) values[count] = static_cast<int>(std::atol(item.c_str()));
          ++count;
        });
        return count;
      },
      refused);
}

}  // extern "C"
