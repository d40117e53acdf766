// Vectored reads and writes of the line cache: a run of slots in one system call.
#pragma once

#include <sys/uio.h>

#include <cstdint>
#include <span>

#include "vorn/image.h"

namespace vorn {

// Reads into the buffers from offset; what the file does not hold is zeroed, a real read error
// is reported once for the image. The entries of iov are used up (advanced past what is done).
void readVector(RAMImage* image, std::span<iovec> iov, int64_t offset);
// Writes the buffers at offset; false after reporting a failed or short write for the image.
// The entries of iov are used up as by readVector.
bool writeVector(RAMImage* image, std::span<iovec> iov, int64_t offset);
// One buffer read or written whole.
inline void readVector(RAMImage* image, void* buffer, size_t bytes, int64_t offset) {
  iovec one{buffer, bytes};
  readVector(image, {&one, 1}, offset);
}
inline bool writeVector(RAMImage* image, const void* buffer, size_t bytes, int64_t offset) {
  iovec one{const_cast<void*>(buffer), bytes};
  return writeVector(image, {&one, 1}, offset);
}

}  // namespace vorn
