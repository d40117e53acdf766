// Statistics kernels: one loop per pixel type that adds every step-th sample of a band-line
// to a Hist record.
#pragma once

#include <cstdint>

#include "vorn/image.h"

namespace vorn {

// The bins of a pixel type: 2, 16, 256 for 1BIT, 4BITS, BYTE; 0 otherwise.
int binCountOf(int pixelType);
// Adds samples p = 0, step, 2 step, ... below n. `swap` gives the bit and nibble order of 1-bit
// and 4-bit data as the image stores it (non-zero: first pixel in the high bit or nibble).
void accumulate(Hist* hist, int pixelType, int swap, int n, int step, const uint8_t* samples);

}  // namespace vorn
