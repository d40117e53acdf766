// The option pairs of one application run, kept in a local table (applications may be
// re-entered from scripts the meter or console run), read leniently as the applications do.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/bands.h"
#include "vorn/core.h"

namespace vorn {

class Options {
 public:
  explicit Options(std::initializer_list<const char*> names);

  // Gives the words to the table; answers the count of pairs that found no entry.
  int parse(std::span<const char* const> words);

  // The value of an option, or null when it was not given.
  const char* get(std::string_view name) const;
  bool has(std::string_view name) const { return get(name) != nullptr; }
  // Numbers read with the system's decimal conversion: a word that is not a number counts as 0.
  int integer(std::string_view name, int fallback) const;
  double real(std::string_view name, double fallback) const;
  // "yes" or "no" in any case; fallback when the option was not given; throws AppFailure(message)
  // for any other word.
  bool yesNo(std::string_view name, bool fallback, const char* message) const;
  // The index of the value among words (compared without regard to case unless exact), fallback
  // when not given, -1 when it matches none.
  int keyword(std::string_view name, std::initializer_list<const char*> words, int fallback,
              bool exact = false) const;

  std::span<OptionEntry> table() { return {entries_.data(), entries_.size() - 1}; }

 private:
  std::vector<OptionEntry> entries_;  // ends with a null name for the C functions
};

// The words of an option's text between any of the separator characters, empty ones skipped.
std::vector<std::string_view> splitWords(std::string_view text, std::string_view separators);

// A value v or a range lo-hi, read as "%d-%d" reads it (v stands for v-v); none when the item
// does not begin with a number.
std::optional<std::pair<int, int>> readRange(std::string_view item);

// The band pairs of a -b text, 0-based and checked against the input's and the output's band
// counts; without text the identity pairs of the smaller count. Ends the run with what failed:
// a malformed item (after "Error in band params.\n"), a band outside the images, or no pair.
std::vector<BandPair> bandPairs(int nIn, int nOut, const char* text);

}  // namespace vorn
