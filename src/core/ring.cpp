// The formatting ring behind fmt: short texts that live long enough to be used at once, without a
// buffer of the caller's.
#include "core/ring.h"

#include <cstdio>
#include <cstring>

#include "vorn/core.h"

namespace vorn {

namespace {

char ring[kRingSize];
size_t offset = 0;

}  // namespace

char* vformatRing(const char* format, va_list args) {
  if (offset > kRingRestart) offset = 0;
  char* text = ring + offset;
  const size_t room = kRingSize - offset;  // at least 1024 with the terminator
  if (std::vsnprintf(text, room, format, args) < 0) text[0] = '\0';
  offset += std::strlen(text) + 1;
  return text;
}

size_t ringOffset() {
  return offset;
}
void setRingOffset(size_t at) {
  offset = at < kRingSize ? at : 0;
}

}  // namespace vorn

extern "C" VORN_EXPORT char* fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* text = vorn::vformatRing(format, args);
  va_end(args);
  return text;
}
