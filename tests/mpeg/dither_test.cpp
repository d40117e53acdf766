// The dithering row loop chosen at run time against the table rule.
#include <gtest/gtest.h>

#include <vector>

#include "mpeg/output/dither.h"

namespace vorn::mpeg {
namespace {

TEST(Dither, RowLoopEqualsTheTableRule) {
  // Every luminance and chroma value under every dither value, at an odd length so that the
  // vector loop's tail runs too.
  const int n = 256 * 16 + 7;
  std::vector<uint8_t> y(n), u(n), v(n), d(n), fast(n), plain(n);
  for (int i = 0; i < n; ++i) {
    y[i] = static_cast<uint8_t>(i);
    u[i] = static_cast<uint8_t>(i & 127);
    v[i] = static_cast<uint8_t>(127 - (i * 5 & 127));
    d[i] = static_cast<uint8_t>((i >> 8) & 15);
  }
  ditherRow(y.data(), u.data(), v.data(), d.data(), n, fast.data());
  ditherRowPlain(y.data(), u.data(), v.data(), d.data(), n, plain.data());
  EXPECT_EQ(fast, plain);
}

}  // namespace
}  // namespace vorn::mpeg
