// Option pairs of a command's words matched against the names it accepts; every application and
// several commands parse their words this way.
#include "core/options.h"
#include "vorn/export.h"

#include <cstring>

namespace vorn {

// Values point at the caller's words, which must outlive the table's use. A repeated name fills
// the next row of that name: with one row "-a", the words -a 1 -a 2 keep 1 and return 1.
int parseOptions(std::span<OptionEntry> table, std::span<const char* const> words) {
  for (OptionEntry& entry : table) entry.value = nullptr;
  int unknown = 0;
  for (size_t i = 0; i < words.size(); i += 2) {
    if (i + 1 >= words.size()) {
      ++unknown;
      break;
    }
    OptionEntry* target = nullptr;
    for (OptionEntry& entry : table) {
      if (entry.name != nullptr && entry.value == nullptr && std::strcmp(entry.name, words[i]) == 0) {
        target = &entry;
        break;
      }
    }
    if (target == nullptr) {
      ++unknown;
    } else {
      target->value = words[i + 1];
    }
  }
  return unknown;
}

const char* optionValue(std::span<const OptionEntry> table, std::string_view name) {
  for (const OptionEntry& entry : table) {
    if (entry.name != nullptr && name == entry.name) return entry.value;
  }
  return nullptr;
}

// The null name row must exist, as nothing else stops the count.
std::span<OptionEntry> optionRows(OptionEntry* table) {
  size_t n = 0;
  while (table[n].name != nullptr) ++n;
  return {table, n};
}

}  // namespace vorn

extern "C" VORN_EXPORT int parseConfig(OptionEntry* table, int argc, const char** argv) {
  // Without a table each pair is unknown, a lone last word included: 5 words give 3.
  if (table == nullptr) return argc > 0 ? (argc + 1) / 2 : 0;
  // A negative argc would become a huge size_t, so it counts as no words.
  const size_t n = argc > 0 ? static_cast<size_t>(argc) : 0;
  return vorn::parseOptions(vorn::optionRows(table), std::span<const char* const>(argv, n));
}
