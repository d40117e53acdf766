// The two inverse transforms of 8 x 8 blocks: a fast integer one and a double-precision one
// from the definition. Input coefficients lie in -2048..2047; outputs are clamped to -256..255.
#pragma once

#include <cstdint>

namespace vorn::mpeg {

void fastIdct(int32_t* block);
// fastIdct in 64-bit sums throughout; fastIdct takes 32-bit vector passes where they are exact,
// and the tests hold the two equal.
void wideIdct(int32_t* block);
void referenceIdct(int32_t* block);

}  // namespace vorn::mpeg
