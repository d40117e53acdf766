// The subcommands that change how a view shows its image or write into it: palette indices,
// lookup tables, ranges, single pixels, residence and quarter turns.
#pragma once

#include <string>

#include "display/master.h"

namespace vorn {

// Index ranges "a" or "a-b" separated by commas (and blanks when blanks is set), each within
// 0..255 with b not below a; visit(a, b) for each. False at the first bad item.
template <class Visit>
bool eachIndexRange(const std::string& text, bool blanks, Visit&& visit);

bool parseIndexRange(const std::string& item, int* a, int* b);

template <class Visit>
bool eachIndexRange(const std::string& text, bool blanks, Visit&& visit) {
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find_first_of(blanks ? ", \t\n" : ",", at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    at = end + 1;
    if (item.empty()) continue;
    int a = 0, b = 0;
    if (!parseIndexRange(item, &a, &b) || !visit(a, b)) return false;
  }
  return true;
}

}  // namespace vorn
