// Ordered 4 x 4 dithering of Y, Cb and Cr planes straight into the indices of a fixed palette
// of 240 colours (14 luminance levels, 4 x 4 chroma levels), by frame or by field.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "mpeg/output/frame_sink.h"

namespace vorn::mpeg {

struct PaletteColour {
  uint8_t r, g, b;
};

// The 240 entries for a matrix_coefficients value (entries 0 to 15 black).
std::array<PaletteColour, 240> displayPalette(int matrixCoefficients);

enum class DitherMode { frame, topField, bottomField, topFieldHiQ, bottomFieldHiQ };

// n palette indices of mixed luminance y and halved chroma u, v (0 to 127, at full width) under
// the dither values d (0 to 15). ditherRow is chosen at run time by the processor's features;
// ditherRowPlain is the table rule it must equal.
void ditherRow(const uint8_t* y, const uint8_t* u, const uint8_t* v, const uint8_t* d, int n, uint8_t* out);
void ditherRowPlain(const uint8_t* y, const uint8_t* u, const uint8_t* v, const uint8_t* d, int n,
                    uint8_t* out);

// Converts a frame into a codedWidth x codedHeight palette picture.
void ditherPicture(const FrameView& frame, const Geometry& g, DitherMode mode, uint8_t* out);

}  // namespace vorn::mpeg
