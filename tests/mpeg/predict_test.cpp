// The vector prediction kernels against the sample-by-sample rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "mpeg/recon/predict.h"

namespace vorn::mpeg {
namespace {

// Every half-sample case, with and without averaging, by frame and by field, for the block sizes
// of every prediction mode, at vectors that reach the plane's edges and past them.
TEST(Predict, VectorKernelsEqualThePlainRule) {
  constexpr int kWidth = 64, kHeight = 48;
  std::mt19937 rng(5);
  std::vector<uint8_t> plane(kWidth * kHeight);
  for (auto& v : plane) v = static_cast<uint8_t>(rng());
  // Extremes side by side, where a rounding slip would show.
  for (int i = 0; i < kWidth * 4; ++i) plane[i] = (i & 1) ? 255 : 0;
  const PlaneRef src{plane.data(), kWidth, kHeight};
  std::vector<uint8_t> start(kWidth * kHeight);
  for (auto& v : start) v = static_cast<uint8_t>(rng());
  int blocks = 0;
  for (const auto& [w, h] : {std::pair{16, 16}, {16, 8}, {8, 8}, {8, 4}, {8, 16}, {16, 4}, {8, 3}, {4, 4}}) {
    for (int n = 0; n < 400; ++n) {
      const int srcField = static_cast<int>(rng() % 3) - 1, dstField = static_cast<int>(rng() % 3) - 1;
      const int rows = dstField >= 0 ? kHeight / 2 : kHeight;
      const int x = static_cast<int>(rng() % (kWidth - w + 1)), y = static_cast<int>(rng() % (rows - h + 1));
      const int dx = static_cast<int>(rng() % 41) - 20, dy = static_cast<int>(rng() % 41) - 20;
      const bool average = (rng() & 1) != 0;
      std::vector<uint8_t> fast = start, plain = start;
      predictBlock(src, srcField, {fast.data(), kWidth}, dstField, w, h, x, y, dx, dy, average);
      predictBlockPlain(src, srcField, {plain.data(), kWidth}, dstField, w, h, x, y, dx, dy, average);
      ASSERT_EQ(fast, plain) << w << "x" << h << " at " << x << "," << y << " vector " << dx << "," << dy
                             << " fields " << srcField << "," << dstField << (average ? " averaged" : "");
      ++blocks;
    }
  }
  EXPECT_EQ(blocks, 3200);
}

}  // namespace
}  // namespace vorn::mpeg
