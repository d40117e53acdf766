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

// A macroblock's planes predicted in one call, from one motion or from two averaged in one pass,
// against the sample-by-sample rule plane by plane: every chroma format, frame and field blocks,
// half-sample vectors of both signs (chroma halves them toward zero) reaching past the edges.
TEST(Predict, MacroblockPredictionsEqualThePlainRulePerPlane) {
  std::mt19937 rng(11);
  int blocks = 0;
  for (const int format : {1, 2, 3}) {
    const Geometry g = Geometry::of(64, 3, format);
    auto frame = [&] {
      FrameStore f;
      f.allocate(g);
      for (auto& v : f.bytes) v = static_cast<uint8_t>(rng());
      return f;
    };
    const FrameStore forward = frame(), backward = frame(), start = frame();
    for (int n = 0; n < 300; ++n) {
      const bool fields = (rng() & 1) != 0;
      const int dstField = fields ? static_cast<int>(rng() & 1) : -1;
      const int h = fields && (rng() & 1) ? 8 : 16;
      const int rows = fields ? g.codedHeight / 2 : g.codedHeight;
      const int x = 16 * static_cast<int>(rng() % (g.codedWidth / 16));
      const int y = static_cast<int>(rng() % (rows - h + 1)) & ~1;
      auto motion = [&](const FrameStore& ref) {
        return Motion{&ref, fields ? static_cast<int>(rng() & 1) : -1, static_cast<int>(rng() % 41) - 20,
                      static_cast<int>(rng() % 41) - 20};
      };
      const Motion f = motion(forward), b = motion(backward);
      const bool pair = (rng() & 1) != 0, average = (rng() & 1) != 0;
      FrameStore fast = start, plain = start;
      if (pair) {
        predictMacroblockPair(g, f, b, fast, dstField, 16, h, x, y);
      } else {
        predictMacroblock(g, f, fast, dstField, 16, h, x, y, average);
      }
      for (int c = 0; c < 3; ++c) {
        const bool across = c > 0 && format != 3, down = c > 0 && format == 1;
        auto plainOf = [&](const Motion& m, bool avg) {
          predictBlockPlain({m.ref->plane(c), g.planeWidth(c), g.planeHeight(c)}, m.field,
                            {plain.plane(c), g.planeWidth(c)}, dstField, across ? 8 : 16, down ? h / 2 : h,
                            across ? x / 2 : x, down ? y / 2 : y, across ? m.dx / 2 : m.dx,
                            down ? m.dy / 2 : m.dy, avg);
        };
        plainOf(f, !pair && average);
        if (pair) plainOf(b, true);
      }
      ASSERT_EQ(fast.bytes, plain.bytes)
          << "format " << format << " at " << x << "," << y << " height " << h << " field " << dstField
          << (pair      ? " pair"
              : average ? " averaged"
                        : "");
      ++blocks;
    }
  }
  EXPECT_EQ(blocks, 900);
}

}  // namespace
}  // namespace vorn::mpeg
