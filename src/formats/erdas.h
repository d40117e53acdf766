// Erdas 7.3, 7.4 and band-sequential 7.4 files: a 128-byte little-endian header, then the
// samples band-interleaved by line (band-sequential for "E74BSQ").
#pragma once

#include <cstdint>
#include <span>

#include "vorn/formats.h"
#include "vorn/image.h"

namespace vorn {

inline constexpr int kErdasHeadBytes = 128;

// Fills head from a header; the image type 4, 5 or 15, or 0 when the bytes are no Erdas header
// this package reads. floatWindow takes the 7.3 first pixel and line as floats.
int parseErdasHead(std::span<const uint8_t> bytes, ImageHead& head, bool floatWindow);
// Reverses the numeric fields of a 128-byte header in place.
void reverseErdasHead(std::span<uint8_t> header);

}  // namespace vorn
