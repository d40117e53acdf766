// Byte order and pixel interleaving of samples: one loop per sample size, chosen outside.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn {

// Bytes of one sample for byte-aligned pixel types (BYTE, SBYTE 1; SHORT, USHORT 2; LONG,
// FLOAT, ULONG 4), 0 for 1BIT, 4BITS and UNKNOWN, which are not interleaved by sample.
int sampleBytes(int pixelType);
// Reverses the bytes of `count` samples of `size` bytes in place (size 2 or 4).
void swapSamples(uint8_t* data, size_t count, int size);
// Sample j × bands + band of `row` goes to sample j of `out`, for j below columns.
void deinterleave(const uint8_t* row, int bands, int band, int columns, int size, uint8_t* out);
// The other way: sample j of `in` goes to sample j × bands + band of `row`.
void interleave(const uint8_t* in, int bands, int band, int columns, int size, uint8_t* row);

// De-interleaves a whole row into the band-lines outs[band] (null ones are skipped), and back,
// in blocks of columns so that wide rows of many bands stay in the processor's cache.
void deinterleaveRow(const uint8_t* row, int bands, int columns, int size, uint8_t* const* outs);
void interleaveRow(const uint8_t* const* ins, int bands, int columns, int size, uint8_t* row);

}  // namespace vorn
