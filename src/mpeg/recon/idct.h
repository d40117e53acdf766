// The two inverse transforms of 8 x 8 blocks: a fast integer one and a double-precision one
// from the definition. Input coefficients lie in -2048..2047; outputs are clamped to -256..255.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn::mpeg {

void fastIdct(int32_t* block);
// fastIdct in 64-bit sums throughout; fastIdct takes 32-bit vector passes where they are exact,
// and the tests hold the two equal. fastIdct runs on AVX2 registers where the processor has them
// and as plainIdct, through the compiler's vector loops, elsewhere.
void wideIdct(int32_t* block);
void plainIdct(int32_t* block);
void referenceIdct(int32_t* block);

// Transformed samples in (8 rows of 8) onto eight rows of the plane from plane on, step apart,
// clamped to 0..255: added to what the plane holds, or to 128 for intra blocks.
void addBlockRows(const int32_t* in, uint8_t* plane, ptrdiff_t step, bool intra);
// Saturation of every coefficient to -2048..2047 and mismatch control: the last coefficient's
// low bit flipped when the sum is even (MPEG-2 and SNR sums).
void saturateWithMismatch(int32_t* block);
// fastIdct and addBlockRows in one, with saturate first saturateWithMismatch, the values kept in
// registers where the processor allows; the block is left overwritten. idctAddPlain is the
// three in turn, through plainIdct.
void idctAdd(int32_t* block, uint8_t* plane, ptrdiff_t step, bool intra, bool saturate);
void idctAddPlain(int32_t* block, uint8_t* plane, ptrdiff_t step, bool intra, bool saturate);

}  // namespace vorn::mpeg
