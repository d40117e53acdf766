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

// A row of three interleaved byte bands split into three band-lines (none null), and joined
// again: byte shuffles where the processor has AVX2, and the plain loops.
void splitThreeBytes(const uint8_t* row, int columns, uint8_t* const* outs);
void joinThreeBytes(const uint8_t* const* ins, int columns, uint8_t* row);
void splitThreeBytesPlain(const uint8_t* row, int columns, uint8_t* const* outs);
void joinThreeBytesPlain(const uint8_t* const* ins, int columns, uint8_t* row);
// The same for three bands of 16-bit samples.
void splitThreeShorts(const uint16_t* row, int columns, uint16_t* const* outs);
void joinThreeShorts(const uint16_t* const* ins, int columns, uint16_t* row);

// bytes[j] = table[bytes[j]] for j below count: vectors chosen at run time, and the plain loop.
void mapBytes(uint8_t* bytes, size_t count, const uint8_t* table);
void mapBytesPlain(uint8_t* bytes, size_t count, const uint8_t* table);

// A byte table that is a clamped line in fixed point: table[x] = clamp((x × scale + offset) >>
// shift, 0, 255) for every x, the scale a signed byte and each x × scale + offset within 16 bits. Such a
// table is applied by arithmetic in place of the lookups (a gain and offset, an added or subtracted number).
struct ByteLine {
  int16_t scale = 0;
  int16_t offset = 0;
  int shift = -1;  // -1: the table is no such line
  bool found() const { return shift >= 0; }
};
// The line a table is, checked against all 256 entries; not found when none fits.
ByteLine fitByteLine(const uint8_t* table);
// bytes[j] = table[bytes[j]] where the table is the line: vectors chosen at run time, and the
// plain loop of the same rule.
void mapBytesOnLine(uint8_t* bytes, size_t count, const ByteLine& line);
void mapBytesOnLinePlain(uint8_t* bytes, size_t count, const ByteLine& line);

}  // namespace vorn
