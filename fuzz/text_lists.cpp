// The list parsers of option values: band lists, band pairs, number lists and option pairs,
// each given the same text.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "common.h"
#include "core/bands.h"
#include "core/options.h"
#include "vorn/core.h"

namespace {

using namespace vorn;

// Serves both as the capacity passed to the list parsers and as the limit on steps in the cursor
// loop.
constexpr int kListRoom = 64;

void parseBandTexts(const std::string& text) {
  parseBandList(text, kListRoom);
  parseBandPairs(7, 5, text.c_str());
  parseNumberList(text);
  // parseBands takes no capacity argument, so both buffers get their full kMaxBandPairs entries
  // before the call.
  std::vector<int> in(kMaxBandPairs), out(kMaxBandPairs);
  parseBands(7, 5, in.data(), out.data(), text.c_str());
  parseBandsDef(in.data(), out.data(), kListRoom, text.c_str());
  parseBandDef(text.c_str(), in.data(), kListRoom);
  std::vector<float> floats(kListRoom);
  passFloats(text.c_str(), floats.data(), kListRoom);
  passLongs(text.c_str(), in.data(), kListRoom);
  const char* cursor = text.c_str();
  int value = 0;
  // The count bounds the loop even if a call answers a positive value without moving the cursor.
  for (int n = 0; n < kListRoom && getNextBand(&cursor, &value) > 0; ++n) {
  }
}

void parseOptionWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  std::vector<const char*> argv;
  // Pointers are taken only once words is complete, since a growing vector may move its strings
  // and leave earlier pointers dangling.
  for (const std::string& w : words) argv.push_back(w.c_str());
  // The name -b stands twice, so the parser and the lookup both meet a repeated option; the null
  // name ends the table.
  OptionEntry table[] = {
      {"-i", nullptr}, {"-o", nullptr}, {"-b", nullptr}, {"-b", nullptr}, {nullptr, nullptr}};
  parseConfig(table, static_cast<int>(argv.size()), argv.data());
  optionValue(optionRows(table), "-b");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::textOf(data, size);
  parseBandTexts(text);
  parseOptionWords(text);
  return 0;
}
