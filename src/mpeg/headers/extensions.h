// The extensions and user data that follow each header (sequence, display, matrices, copyright,
// scalability, picture coding and display), and the helpers every header reader shares.
#pragma once

#include <array>
#include <cstdint>

#include "mpeg/headers/headers.h"

namespace vorn::mpeg {

// Reads every extension and user data up to the next other start code.
void readExtensionsAndUserData(HeaderContext& c);

// The fixed 1 bits between fields are read and not looked at.
void marker(BitReader& bits);
// A matrix of 64 bytes in zigzag order, stored in raster order.
void readMatrix(BitReader& bits, std::array<uint8_t, 64>& matrix);

}  // namespace vorn::mpeg
