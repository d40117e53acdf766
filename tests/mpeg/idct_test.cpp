// The inverse transform's 32-bit vector passes against the 64-bit passes they stand in for.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "mpeg/recon/idct.h"

namespace vorn::mpeg {
namespace {

// Blocks of every density, with entries up to each magnitude: below, at and above the limits
// of the narrow passes, up to the saturated extremes of legal coefficients, and beyond them to
// and past the 16 bits of the paired passes.
TEST(Idct, VectorPassesEqualTheWidePasses) {
  std::mt19937 rng(11);
  int blocks = 0;
  for (int magnitude : {1, 8, 64, 399, 400, 401, 600, 2047, 2048, 8000, 32767, 32768, 40000}) {
    for (int density : {1, 3, 10, 64}) {
      for (int n = 0; n < 400; ++n) {
        std::array<int32_t, 64> block{};
        std::uniform_int_distribution<int> value(-magnitude, magnitude);
        for (int k = 0; k < density; ++k) block[rng() % 64] = value(rng);
        if (n % 7 == 0) block[0] = n % 2 ? 2047 : -2048;  // intra DC at its extremes
        if (n % 11 == 0) {
          for (auto& v : block) v = (rng() & 1) ? magnitude : -magnitude;  // every sum at its widest
        }
        std::array<int32_t, 64> wide = block, plain = block;
        fastIdct(block.data());
        plainIdct(plain.data());
        wideIdct(wide.data());
        ASSERT_EQ(block, wide) << "magnitude " << magnitude << ", density " << density << ", block " << n;
        ASSERT_EQ(plain, wide) << "magnitude " << magnitude << ", density " << density << ", block " << n;
        ++blocks;
      }
    }
  }
  EXPECT_GT(blocks, 10000);
}

// Blocks of their DC term and a last coefficient, which the vector transform takes a shorter
// way when that coefficient is -1, 0 or 1 (the mismatch bit of a DC block, also when mismatch
// control sets it); the neighbours of that case take the whole passes.
TEST(Idct, DcBlocksWithTheMismatchBitEqualTheWidePasses) {
  for (int dc = -2048; dc <= 2047; ++dc) {
    for (int last : {-2, -1, 0, 1, 2}) {
      std::array<int32_t, 64> block{};
      block[0] = dc;
      block[63] = last;
      std::array<int32_t, 64> wide = block, added = block;
      fastIdct(block.data());
      wideIdct(wide.data());
      ASSERT_EQ(block, wide) << "dc " << dc << ", last " << last;
      std::array<uint8_t, 64> plane, plain;
      plane.fill(static_cast<uint8_t>(dc & 255));
      plain = plane;
      for (bool saturate : {false, true}) {
        std::array<int32_t, 64> one = added, other = added;
        std::array<uint8_t, 64> sum = plane, plainSum = plain;
        idctAdd(one.data(), sum.data(), 8, false, saturate);
        idctAddPlain(other.data(), plainSum.data(), 8, false, saturate);
        ASSERT_EQ(sum, plainSum) << "dc " << dc << ", last " << last << (saturate ? ", saturated" : "");
      }
    }
  }
}

// The transform added onto a plane in one step against the plain transform and add, for intra
// and predicted blocks, at every clamp: samples near 0 and 255 under large outputs of both signs,
// also outputs far beyond -256..255 from entries past 16 bits; with saturation and mismatch
// control first, also on sums of coefficients beyond the legal range and on blocks of both
// parities.
TEST(Idct, AddInRegistersEqualsThePlainAdd) {
  constexpr ptrdiff_t kStep = 24;
  std::mt19937 rng(3);
  for (int n = 0; n < 8000; ++n) {
    std::array<int32_t, 64> block{};
    const bool saturate = n >= 4000;
    const int magnitude = n % 4 == 0 ? (saturate ? 5000 : n % 8 == 0 ? 40000 : 2047) : 300;
    std::uniform_int_distribution<int> value(-magnitude, magnitude);
    for (int k = 0, density = 1 + n % 20; k < density; ++k) block[rng() % 64] = value(rng);
    std::array<uint8_t, 8 * kStep> plane{};
    for (auto& v : plane)
      v = static_cast<uint8_t>(n % 3 == 0 ? rng() : (rng() & 1) ? 250 + rng() % 6 : rng() % 6);
    const bool intra = n % 2 == 0;
    std::array<int32_t, 64> other = block;
    std::array<uint8_t, 8 * kStep> plain = plane;
    idctAdd(block.data(), plane.data() + 3, kStep, intra, saturate);
    idctAddPlain(other.data(), plain.data() + 3, kStep, intra, saturate);
    ASSERT_EQ(plane, plain) << "block " << n << (intra ? ", intra" : "") << (saturate ? ", saturated" : "");
  }
}

}  // namespace
}  // namespace vorn::mpeg
