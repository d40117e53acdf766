// Vectorisable loops of the picture output, chosen at run time by the processor's features; each
// gives the same samples as the per-sample rule it stands for (chroma.h), which the tests check.
#pragma once

#include <cstdint>

#include "mpeg/output/chroma.h"

namespace vorn::mpeg {

// n pixels of y, cb, cr to planes of red, green and blue, as toRgb converts one; rgbRow takes
// AVX2 registers where the processor has them, rgbRowPlain the loop the compiler vectorises.
void rgbRow(const ColourRow& m, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int n, uint8_t* r,
            uint8_t* g, uint8_t* b);
void rgbRowPlain(const ColourRow& m, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int n,
                 uint8_t* r, uint8_t* g, uint8_t* b);

// The horizontal doubling of a chroma row for output samples 2j and 2j + 1, j in [first, last),
// reading the samples from row[first - 3] to row[last + 2]. doubleRowMpeg2 takes
// AVX2 registers where the processor has them, doubleRowMpeg2Plain the compiler's loop.
void doubleRowMpeg2(const uint8_t* row, int first, int last, uint8_t* out);
void doubleRowMpeg2Plain(const uint8_t* row, int first, int last, uint8_t* out);
void doubleRowMpeg1(const uint8_t* row, int first, int last, uint8_t* out);

// One row of the vertical doubling: width samples from six input rows under their taps (summing
// to 256), rounded and clamped. filterRow takes AVX2 registers where the processor has them;
// filterRowPlain is the loop the compiler vectorises.
void filterRow(const uint8_t* const rows[6], const int taps[6], int width, uint8_t* out);
void filterRowPlain(const uint8_t* const rows[6], const int taps[6], int width, uint8_t* out);

}  // namespace vorn::mpeg
