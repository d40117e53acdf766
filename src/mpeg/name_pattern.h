// File names from the patterns of the options (rec%d, rec%03d%c): the pattern is expanded here,
// never given to printf, so that any text is a safe name.
#pragma once

#include <string>
#include <string_view>

namespace vorn::mpeg {

// Replaces the first integer conversion (flags, width and precision kept) by number, the first
// %c by letter and %% by %; every other character, other conversions included, is copied.
std::string expandPattern(std::string_view pattern, long long number, char letter = 'f');

}  // namespace vorn::mpeg
