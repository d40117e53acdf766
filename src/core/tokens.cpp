// Tokens of a text separated by blanks and newlines, read without writing into the text.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/boundary.h"
#include "vorn/core.h"

namespace {

bool isSeparator(char c) {
  return c == ' ' || c == '\n';
}

// The token at the cursor after the separators before it; the cursor moves to its start.
size_t nextToken(const char** cursor) {
  const char* at = *cursor;
  while (isSeparator(*at)) ++at;
  *cursor = at;
  size_t n = 0;
  while (at[n] != '\0' && !isSeparator(at[n])) ++n;
  return n;
}

}  // namespace

using vorn::cBoundary;

extern "C" {

VORN_EXPORT int getNextStr(const char** cursor) {
  return static_cast<int>(nextToken(cursor));
}

VORN_EXPORT int getNextInt(const char** cursor, int* value) {
  return cBoundary(0, [&]() -> int {
    const size_t n = nextToken(cursor);
    if (n == 0) return 0;
    *value = std::atoi(std::string(*cursor, n).c_str());
    *cursor += n;
    return static_cast<int>(n);
  });
}

VORN_EXPORT int getNextFloat(const char** cursor, float* value) {
  return cBoundary(0, [&]() -> int {
    const size_t n = nextToken(cursor);
    if (n == 0) return 0;
    *value = std::strtof(std::string(*cursor, n).c_str(), nullptr);
    *cursor += n;
    return static_cast<int>(n);
  });
}

}  // extern "C"
