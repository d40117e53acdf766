// Expanding the file name patterns of the decoder's options by hand, so that a name is never used
// as a format string.
#include "mpeg/name_pattern.h"

#include <cstdio>
#include <cstring>

namespace vorn::mpeg {

namespace {

// Builds a name in one left-to-right pass over the pattern: ordinary characters are copied, and a
// percent sign starts a parse of flags, width and precision. The parsed pieces are rebuilt into a
// fresh format with a single integer conversion, and two flags make sure the number and the letter
// are each used once.
constexpr int kMaxWidth = 255;

bool isFlag(char c) {
  return std::strchr("-+ #0", c) != nullptr;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string expandPattern(std::string_view pattern, long long number, char letter) {
  std::string out;
  bool numberDone = false, letterDone = false;
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // Parse %[flags][width][.precision][length]conversion.
    size_t j = i + 1;
    std::string flags;
    while (j < pattern.size() && isFlag(pattern[j])) flags += pattern[j++];
    int width = 0;
    while (j < pattern.size() && isDigit(pattern[j]))
      width = std::min(kMaxWidth, width * 10 + (pattern[j++] - '0'));
    // -1 means no precision was given; a bare dot counts as precision 0.
    int precision = -1;
    if (j < pattern.size() && pattern[j] == '.') {
      precision = 0;
      ++j;
      while (j < pattern.size() && isDigit(pattern[j])) {
        precision = std::min(kMaxWidth, precision * 10 + (pattern[j++] - '0'));
      }
    }
    while (j < pattern.size() && std::strchr("hlqjzt", pattern[j]) != nullptr) ++j;
    const char conversion = j < pattern.size() ? pattern[j] : '\0';
    // strchr also matches the terminating zero, hence the separate test for a pattern that ends
    // early. For %03d and 7 the flags are "0" and the width 3, so the rebuilt format is %03lld and
    // gives 007.
    if (!numberDone && conversion != '\0' && std::strchr("diuoxX", conversion) != nullptr) {
      std::string format = "%" + flags;
      if (width > 0) format += std::to_string(width);
      if (precision >= 0) format += "." + std::to_string(precision);
      format += "ll";
      format += conversion;
      // Width and precision are each held to 255, so the padded number with its sign or prefix
      // fits these 542 bytes.
      char buffer[2 * kMaxWidth + 32];
      std::snprintf(buffer, sizeof buffer, format.c_str(), number);
      out += buffer;
      numberDone = true;
      i = j + 1;
    } else if (!letterDone && conversion == 'c') {
      std::string pad(width > 1 ? width - 1 : 0, ' ');
      if (flags.find('-') != std::string::npos) {
        out += letter;
        out += pad;
      } else {
        out += pad;
        out += letter;
      }
      letterDone = true;
      i = j + 1;
    } else {
      // Only the percent sign is consumed, so the characters after it are scanned again: a second
      // %d comes out as %d.
      out += c;  // not a conversion we expand: plain text
      ++i;
    }
  }
  return out;
}

}  // namespace vorn::mpeg
