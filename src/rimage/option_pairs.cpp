/*
 * Walks the argument words two at a time, points the matching table entry at the value word and
 * counts the pairs that match none.
 */
#include "rimage/option_pairs.h"

#include <cstring>

namespace vorn {

int parseOptionPairs(std::span<OptionPair> table, int argc, const char* const* argv) {
  for (OptionPair& entry : table) entry.value = nullptr;
  int unmatched = 0;
  for (int i = 0; i < argc; i += 2) {
    if (i + 1 >= argc) {
      ++unmatched;
      break;
    }
    OptionPair* target = nullptr;
    for (OptionPair& entry : table) {
      if (entry.value == nullptr && std::strcmp(entry.name, argv[i]) == 0) {
        target = &entry;
        break;
      }
    }
    if (target == nullptr) {
      ++unmatched;
    } else {
      // The table stores argv's own pointers, so the words must outlive it.
      target->value = argv[i + 1];
    }
  }
  return unmatched;
}

}  // namespace vorn
