// An application's option pairs in a table of its own, so that a script run by the meter or the
// console may start another application in the middle of a run; values read as the applications
// have always read them.
#include "apps/options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "apps/application.h"
#include "core/options.h"

namespace vorn {

Options::Options(std::initializer_list<const char*> names) {
  // One slot more than the names, for the null entry pushed last. That entry also keeps entries_
  // from being empty, so size() - 1 in get() and table() cannot wrap round, even with no names.
  entries_.reserve(names.size() + 1);
  for (const char* name : names) entries_.push_back({name, nullptr});
  entries_.push_back({nullptr, nullptr});
}

int Options::parse(std::span<const char* const> words) {
  return parseOptions(table(), words);
}

const char* Options::get(std::string_view name) const {
  return optionValue(std::span<const OptionEntry>(entries_.data(), entries_.size() - 1), name);
}

int Options::integer(std::string_view name, int fallback) const {
  const char* value = get(name);
  // The fallback covers only an option that was not given: "12x" reads as 12, not as the fallback.
  return value == nullptr ? fallback : std::atoi(value);
}

double Options::real(std::string_view name, double fallback) const {
  const char* value = get(name);
  return value == nullptr ? fallback : std::atof(value);
}

bool Options::yesNo(std::string_view name, bool fallback, const char* message) const {
  // The order of the words matters: the index of "no" is 0 and of "yes" is 1, so the index is the
  // answer and the fallback passes through in the same coding.
  const int answer = keyword(name, {"no", "yes"}, fallback ? 1 : 0);
  if (answer < 0) appFail(message);
  return answer == 1;
}

int Options::keyword(std::string_view name, std::initializer_list<const char*> words, int fallback,
                     bool exact) const {
  const char* value = get(name);
  if (value == nullptr) return fallback;
  int index = 0;
  for (const char* word : words) {
    if ((exact ? std::strcmp(value, word) : stricmp(value, word)) == 0) return index;
    ++index;
  }
  return -1;
}

std::vector<std::string_view> splitWords(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while ((at = text.find_first_not_of(separators, at)) != std::string_view::npos) {
    // The last word has no separator after it, so npos is cut to the text's size. With "," the
    // text "a,,b" gives "a" (0 to 1), then "b" (3 to 4). The words are views into text, whose
    // characters must outlive them.
    const size_t end = std::min(text.find_first_of(separators, at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::optional<std::pair<int, int>> readRange(std::string_view item) {
  // sscanf needs a terminated string, which a view does not promise.
  const std::string text(item);
  int lo = 0, hi = 0;
  const int read = std::sscanf(text.c_str(), "%d-%d", &lo, &hi);
  if (read < 1) return std::nullopt;
  // "3-7" gives (3, 7), "5" and "5-" give (5, 5); "7-3" stays (7, 3), so callers must not assume
  // lo <= hi.
  return std::pair{lo, read == 1 ? lo : hi};
}

std::vector<BandPair> bandPairs(int nIn, int nOut, const char* text) {
  if (text == nullptr) return *parseBandPairs(nIn, nOut, nullptr);
  const auto written = readBandPairs(text);
  if (!written) appFailReported();
  std::vector<BandPair> pairs;
  for (const BandPair& pair : *written) {
    // Checked while still 1-based, as written, so the message shows the user's own numbers; 1:3 is
    // then stored as {0, 2}.
    if (pair.in < 1 || pair.out < 1 || pair.in > nIn || pair.out > nOut) {
      appFail(format("Band pair %d:%d lies outside the %d input and %d output bands.\n", pair.in, pair.out,
                     nIn, nOut));
    }
    pairs.push_back({pair.in - 1, pair.out - 1});
  }
  if (pairs.empty()) appFail(format("No band pairs in \"%s\".\n", text));
  return pairs;
}

}  // namespace vorn
