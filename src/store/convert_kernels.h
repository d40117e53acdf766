// Vectorisable loops of the sample conversions, chosen at run time by the processor's features;
// each gives the same samples as the plain per-sample rule beside it in the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorn {

// roundSaturate<uint8_t> of 32 floats at once, in vectors of eight (the rule of roundFloatsToU8,
// for kernels that round their own results in registers). Past the clamps c lies in [0, 256],
// where truncation is the floor and c − floor(c) is exact, so this is floor(x + 0.5) as in
// double; NaN fails the first comparison and gives 0.
[[gnu::always_inline]] inline void roundThirtyTwoToU8(const float* in, uint8_t* out) {
  using Floats8 = float __attribute__((vector_size(32)));
  using Ints8 = int32_t __attribute__((vector_size(32)));
  int32_t values[32];
  for (int v = 0; v < 4; ++v) {
    Floats8 x;
    std::memcpy(&x, in + 8 * v, sizeof x);
    const Floats8 zero = {}, top = zero + 256.0f;
    Floats8 c = x > zero ? x : zero;
    c = c < top ? c : top;
    const Ints8 whole = __builtin_convertvector(c, Ints8);
    const Ints8 r = whole - (c - __builtin_convertvector(whole, Floats8) >= 0.5f);  // true is −1
    const Ints8 high = r - r + 255;
    const Ints8 rounded = r < high ? r : high;
    std::memcpy(values + 8 * v, &rounded, sizeof rounded);
  }
  for (int j = 0; j < 32; ++j) out[j] = static_cast<uint8_t>(values[j]);
}

// out[j] = roundSaturate<T>(in[j]) for j below count (rounding half up in double, NaN 0).
void roundFloatsToU8(const float* in, int count, uint8_t* out);
void roundFloatsToI8(const float* in, int count, int8_t* out);
void roundFloatsToI16(const float* in, int count, int16_t* out);
void roundFloatsToU16(const float* in, int count, uint16_t* out);
void roundFloatsToI32(const float* in, int count, int32_t* out);
void roundFloatsToU32(const float* in, int count, uint32_t* out);

// out[j] = sample j of `samples` as a float, for j below count: the readers' widening of a
// band-line, compiled for AVX2 as well. Samples are host order and need not be aligned.
void widenU8ToFloats(const uint8_t* samples, int count, float* out);
void widenI8ToFloats(const uint8_t* samples, int count, float* out);
void widenI16ToFloats(const uint8_t* samples, int count, float* out);
void widenU16ToFloats(const uint8_t* samples, int count, float* out);
void widenI32ToFloats(const uint8_t* samples, int count, float* out);
void widenU32ToFloats(const uint8_t* samples, int count, float* out);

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
