// The inverse transform's 32-bit vector passes against the 64-bit passes they stand in for.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "mpeg/recon/idct.h"

namespace vorn::mpeg {
namespace {

// Blocks of every density, with entries up to each magnitude: below, at and above the limits
// of the narrow passes, up to the saturated extremes of legal coefficients.
TEST(Idct, VectorPassesEqualTheWidePasses) {
  std::mt19937 rng(11);
  int blocks = 0;
  for (int magnitude : {1, 8, 64, 399, 400, 401, 600, 2047, 2048}) {
    for (int density : {1, 3, 10, 64}) {
      for (int n = 0; n < 400; ++n) {
        std::array<int32_t, 64> block{};
        std::uniform_int_distribution<int> value(-magnitude, magnitude);
        for (int k = 0; k < density; ++k) block[rng() % 64] = value(rng);
        if (n % 7 == 0) block[0] = n % 2 ? 2047 : -2048;  // intra DC at its extremes
        if (n % 11 == 0) {
          for (auto& v : block) v = (rng() & 1) ? magnitude : -magnitude;  // every sum at its widest
        }
        std::array<int32_t, 64> wide = block;
        fastIdct(block.data());
        wideIdct(wide.data());
        ASSERT_EQ(block, wide) << "magnitude " << magnitude << ", density " << density << ", block " << n;
        ++blocks;
      }
    }
  }
  EXPECT_GT(blocks, 10000);
}

}  // namespace
}  // namespace vorn::mpeg
