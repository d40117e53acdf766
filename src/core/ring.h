// The formatting ring: short scripts and result texts built without a buffer of their own.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace vorn {

constexpr size_t kRingSize = 16 << 10;     // characters in the ring
constexpr size_t kRingRestart = 15 << 10;  // an offset above this starts the next text at 0

// Formats into the ring and returns the text; see fmt in vorn/core.h for its lifetime.
char* vformatRing(const char* format, va_list args);

// The offset of the next text, for tests.
size_t ringOffset();
void setRingOffset(size_t offset);

}  // namespace vorn
