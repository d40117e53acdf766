// Vectorisable loops of the sample conversions, chosen at run time by the processor's features;
// each gives the same samples as the plain per-sample rule beside it in the tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn {

// out[j] = roundSaturate<T>(in[j]) for j below count (rounding half up in double, NaN 0).
void roundFloatsToU8(const float* in, int count, uint8_t* out);
void roundFloatsToI8(const float* in, int count, int8_t* out);
void roundFloatsToI16(const float* in, int count, int16_t* out);
void roundFloatsToU16(const float* in, int count, uint16_t* out);
void roundFloatsToI32(const float* in, int count, int32_t* out);
void roundFloatsToU32(const float* in, int count, uint32_t* out);

// A row of three interleaved byte bands split into three band-lines (none null), and joined again.
void splitThreeBytes(const uint8_t* row, int columns, uint8_t* const* outs);
void joinThreeBytes(const uint8_t* const* ins, int columns, uint8_t* row);
// The same for three bands of 16-bit samples.
void splitThreeShorts(const uint16_t* row, int columns, uint16_t* const* outs);
void joinThreeShorts(const uint16_t* const* ins, int columns, uint16_t* row);

// bytes[j] = table[bytes[j]] for j below count: vectors chosen at run time, and the plain loop.
void mapBytes(uint8_t* bytes, size_t count, const uint8_t* table);
void mapBytesPlain(uint8_t* bytes, size_t count, const uint8_t* table);

}  // namespace vorn
