// XBM text bitmaps and binary PPM/PGM ("P6"/"P5") files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vorn/formats.h"
#include "vorn/image.h"

namespace vorn {

// The byte with its bits in the other order (XBM files keep the first pixel in the lowest bit).
unsigned char reverseBits(unsigned char b);

// Parses the XBM values after the first "{" of text into rows of bytesPerRow bytes each,
// keeping recordBytes values a row; true when every row was complete. valuesRead, when given,
// receives the number of values taken.
bool parseXbmValues(std::string_view text, int rows, int recordBytes, int bytesPerRow, uint8_t* out,
                    int64_t outStride, int64_t* valuesRead = nullptr);
// The XBM text of rows × bytesPerRow bytes (null: zeros) as initXBMP writes it.
std::string formatXbm(int columns, int rows, const uint8_t* bits, int64_t stride, int bytesPerRow);
// Length of the three header lines of formatXbm.
size_t xbmHeaderLength(int columns, int rows);

}  // namespace vorn
