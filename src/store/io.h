// Vectored reads and writes of the line cache: a run of slots in one system call.
#pragma once

#include <sys/uio.h>

#include <cstdint>
#include <vector>

#include "vorn/image.h"

namespace vorn {

// Reads into the buffers from offset; what the file does not hold is zeroed, a real read error
// is reported once for the image.
void readVector(RAMImage* image, std::vector<iovec> iov, int64_t offset);
// Writes the buffers at offset; false after reporting a failed or short write for the image.
bool writeVector(RAMImage* image, std::vector<iovec> iov, int64_t offset);

}  // namespace vorn
