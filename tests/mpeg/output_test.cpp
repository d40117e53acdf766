// The palette, the dithering and the chroma filters of the outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "mpeg/name_pattern.h"
#include "mpeg/output/chroma.h"
#include "mpeg/output/dither.h"
#include "mpeg/output/row_kernels.h"

namespace vorn::mpeg {
namespace {

TEST(Palette, BlackEntriesAndTheExtremes) {
  const auto p = displayPalette(5);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i].r + p[i].g + p[i].b, 0);
  // Entry 16: luminance level 1, Cb and Cr -48; entry 239: level 14, Cb and Cr +48.
  const ColourRow m = colourRow(5);
  uint8_t low[3], high[3];
  toRgb(m, 24, 80, 80, low);
  toRgb(m, 232, 176, 176, high);
  EXPECT_EQ(p[16].r, low[0]);
  EXPECT_EQ(p[16].g, low[1]);
  EXPECT_EQ(p[16].b, low[2]);
  EXPECT_EQ(p[239].r, high[0]);
  EXPECT_EQ(p[239].b, high[2]);
  // Reserved matrix values take the row of "unspecified".
  EXPECT_EQ(colourRow(9).crv, colourRow(2).crv);
}

TEST(Dither, UniformGreyVariesBetweenNeighbouringLevels) {
  const Geometry g = Geometry::of(16, 1, 1);
  std::vector<uint8_t> y(g.planeSize(0), 128), c(g.planeSize(1), 128);
  // Cb and Cr can share one plane here because both are the same flat 128.
  const FrameView frame{{y.data(), c.data(), c.data()}};
  for (DitherMode mode : {DitherMode::frame, DitherMode::topField, DitherMode::bottomField,
                          DitherMode::topFieldHiQ, DitherMode::bottomFieldHiQ}) {
    std::vector<uint8_t> out(g.planeSize(0));
    ditherPicture(frame, g, mode, out.data());
    // Sets drop the positions and keep only which levels occur, so the comparisons fail both for a
    // level too many and for a picture that does not vary.
    std::set<int> luma, cb, cr;
    for (uint8_t v : out) {
      luma.insert(v >> 4);
      cb.insert((v >> 2) & 3);
      cr.insert(v & 3);
    }
    // 128 lies halfway between the middles of luminance levels 7 (120) and 8 (136), and between
    // those of chroma levels 1 (112) and 2 (144). Dithering must therefore use both neighbours and
    // nothing else.
    EXPECT_EQ(luma, (std::set<int>{7, 8}));
    EXPECT_EQ(cb, (std::set<int>{1, 2}));
    EXPECT_EQ(cr, (std::set<int>{1, 2}));
  }
}

TEST(Chroma, FiltersKeepFlatPlanesAndDoubleTheSize) {
  // The vertical filter doubles the rows, 6 to 12, and the horizontal one the columns, 8 to 16. A
  // flat plane must come through unchanged, since the weights of each filter add up to 256, the
  // divisor.
  std::vector<uint8_t> in(8 * 6, 77), vertical(8 * 12), horizontal(16 * 6);
  for (bool progressive : {true, false}) {
    chroma420To422(in.data(), 8, 6, progressive, vertical.data());
    for (uint8_t v : vertical) EXPECT_EQ(v, 77);
  }
  for (bool mpeg2 : {true, false}) {
    chroma422To444(in.data(), 8, 6, mpeg2, horizontal.data());
    for (uint8_t v : horizontal) EXPECT_EQ(v, 77);
  }
  // MPEG-2 keeps the even samples as they are.
  std::vector<uint8_t> ramp(8);
  for (int i = 0; i < 8; ++i) ramp[i] = static_cast<uint8_t>(20 * i);
  std::vector<uint8_t> doubled(16);
  chroma422To444(ramp.data(), 8, 1, true, doubled.data());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(doubled[2 * i], ramp[i]);
  // Sample 7 lies between inputs 3 and 4: 21 · (20 + 120) - 52 · (40 + 100) + 159 · (60 + 80) =
  // 17920, and 17920 / 256 = 70.
  EXPECT_EQ(doubled[7], 70);  // halfway between 60 and 80
}

// Rows of every level, extremes and noise: the kernels against the per-sample rules (toRgb, and
// the filters with the row's edge samples repeated, which an interior never reaches).
std::vector<uint8_t> probeRow(int n, unsigned seed) {
  // A fixed seed repeats the same row in each run, so a reported position can be looked up again.
  std::mt19937 rng(seed);
  std::vector<uint8_t> row(static_cast<size_t>(n));
  // The first 256 samples count from 0 to 255 whatever the seed; after them about one sample in
  // four is forced to 0 or 255. Rows of different seeds thus differ only from sample 256 on, and
  // callers need longer rows to get mixed values.
  for (int i = 0; i < n; ++i)
    row[i] = i < 256 ? static_cast<uint8_t>(i) : static_cast<uint8_t>(rng() % 4 ? rng() : (rng() & 1) * 255);
  return row;
}

TEST(RowKernels, ColourConversionEqualsThePixelRule) {
  const int n = 1000;
  // Up to sample 255 the three rows are equal; the noise behind them brings the unequal triples
  // that exercise the chroma terms and the clamps.
  const std::vector<uint8_t> y = probeRow(n, 1), cb = probeRow(n, 2), cr = probeRow(n, 3);
  std::vector<uint8_t> r(n), g(n), b(n), pr(n), pg(n), pb(n);
  for (int matrix : {1, 4, 7}) {
    const ColourRow m = colourRow(matrix);
    rgbRow(m, y.data(), cb.data(), cr.data(), n, r.data(), g.data(), b.data());
    rgbRowPlain(m, y.data(), cb.data(), cr.data(), n, pr.data(), pg.data(), pb.data());
    // Both kernels are held against toRgb and not just against each other, so a mistake they have
    // in common shows as well.
    for (int j = 0; j < n; ++j) {
      uint8_t rgb[3];
      toRgb(m, y[j], cb[j], cr[j], rgb);
      ASSERT_EQ(r[j], rgb[0]) << j;
      ASSERT_EQ(g[j], rgb[1]) << j;
      ASSERT_EQ(b[j], rgb[2]) << j;
      ASSERT_EQ(pr[j], rgb[0]) << j;
      ASSERT_EQ(pg[j], rgb[1]) << j;
      ASSERT_EQ(pb[j], rgb[2]) << j;
    }
  }
}

// Whole rows, edges included, against the filters with reads clamped to the row, for the
// narrowest rows as well.
TEST(Chroma, HorizontalDoublingClampsAtTheEdges) {
  // Adds half the divisor before the shift and clamps last, as negative weights can carry a sum
  // out of range: -300 gives (-300 + 128) >> 8 = -1, which becomes 0.
  auto rounded = [](int sum) { return static_cast<uint8_t>(std::clamp((sum + 128) >> 8, 0, 255)); };
  // Widths 1, 2 and 5 are narrower than the filters' reach, so each output there repeats an edge
  // sample. At 7 just one sample, number 3, has all its neighbours inside the row.
  for (int width : {1, 2, 5, 7, 40, 361}) {
    const std::vector<uint8_t> row = probeRow(width + 300, 9);
    const std::vector<uint8_t> tail(row.end() - width, row.end());  // past the probe's ramp
    // Reads outside the row give the nearest edge sample: a(-2) is a(0), and a(width + 1) is
    // a(width - 1).
    auto a = [&](int i) { return static_cast<int>(tail[std::clamp(i, 0, width - 1)]); };
    std::vector<uint8_t> two(2 * width), one(2 * width);
    chroma422To444(tail.data(), width, 1, true, two.data());
    chroma422To444(tail.data(), width, 1, false, one.data());
    for (int j = 0; j < width; ++j) {
      ASSERT_EQ(two[2 * j], tail[j]) << width;
      ASSERT_EQ(two[2 * j + 1],
                rounded(21 * (a(j - 2) + a(j + 3)) - 52 * (a(j - 1) + a(j + 2)) + 159 * (a(j) + a(j + 1))))
          << width << " " << j;
      // Unlike the MPEG-2 case, neither output is a copy of the input. The two sets of weights
      // mirror each other around sample j.
      ASSERT_EQ(one[2 * j], rounded(5 * a(j - 3) - 21 * a(j - 2) + 70 * a(j - 1) + 228 * a(j) -
                                    37 * a(j + 1) + 11 * a(j + 2)))
          << width << " " << j;
      ASSERT_EQ(one[2 * j + 1], rounded(5 * a(j + 3) - 21 * a(j + 2) + 70 * a(j + 1) + 228 * a(j) -
                                        37 * a(j - 1) + 11 * a(j - 2)))
          << width << " " << j;
    }
  }
}

// Every tap set of the vertical filters, on rows of extremes and noise, across vector widths.
TEST(RowKernels, VerticalFilterEqualsTheSum) {
  const int width = 365;  // steps of 16 and 8 samples, and single ones
  std::vector<std::vector<uint8_t>> input;
  // Each row has its own seed, since six equal rows would give back their own value under any
  // weights that sum to 256. That is still the case in the first 256 columns; the other 109 tell
  // the taps apart.
  for (int k = 0; k < 6; ++k) input.push_back(probeRow(width, 10 + k));
  const uint8_t* rows[6];
  for (int k = 0; k < 6; ++k) rows[k] = input[k].data();
  // Each set sums to 256; the fourth is the third reversed, and the fifth the second. Sums outgrow
  // 16 bits: the positive taps of the third add up to 315, and 315 · 255 = 80325.
  const int tapSets[][6] = {{3, -16, 67, 227, -32, 7},
                            {1, -7, 30, 248, -21, 5},
                            {7, -35, 194, 110, -24, 4},
                            {4, -24, 110, 194, -35, 7},
                            {5, -21, 248, 30, -7, 1}};
  std::vector<uint8_t> out(width), plain(width);
  for (const auto& taps : tapSets) {
    filterRow(rows, taps, width, out.data());
    filterRowPlain(rows, taps, width, plain.data());
    for (int x = 0; x < width; ++x) {
      // Starts at half the divisor, so the shift below rounds to nearest.
      int sum = 128;
      for (int k = 0; k < 6; ++k) sum += taps[k] * rows[k][x];
      ASSERT_EQ(out[x], std::clamp(sum >> 8, 0, 255)) << x;
      ASSERT_EQ(plain[x], out[x]) << x;
    }
  }
}

TEST(RowKernels, HorizontalDoublingEqualsTheFilters) {
  const int width = 700;  // more than one block of the kernels
  const std::vector<uint8_t> row = probeRow(width, 4);
  auto a = [&](int i) { return static_cast<int>(row[std::clamp(i, 0, width - 1)]); };
  auto rounded = [](int sum) { return static_cast<uint8_t>(std::clamp((sum + 128) >> 8, 0, 255)); };
  std::vector<uint8_t> two(2 * width), one(2 * width), plain(2 * width);
  // The kernels get only samples 3 to width - 4, whose filters read at most three samples to
  // either side and so stay within the row without clamping.
  doubleRowMpeg2(row.data(), 3, width - 3, two.data());
  doubleRowMpeg2Plain(row.data(), 3, width - 3, plain.data());
  // Output is placed by the sample's position in the row, 2 · j, not from the start of the range.
  // The first and last six entries therefore belong to no sample of this range and are left out.
  EXPECT_TRUE(std::equal(two.begin() + 6, two.end() - 6, plain.begin() + 6));
  doubleRowMpeg1(row.data(), 3, width - 3, one.data());
  for (int j = 3; j < width - 3; ++j) {
    ASSERT_EQ(two[2 * j], row[j]);
    ASSERT_EQ(two[2 * j + 1],
              rounded(21 * (a(j - 2) + a(j + 3)) - 52 * (a(j - 1) + a(j + 2)) + 159 * (a(j) + a(j + 1))));
    ASSERT_EQ(one[2 * j], rounded(5 * a(j - 3) - 21 * a(j - 2) + 70 * a(j - 1) + 228 * a(j) - 37 * a(j + 1) +
                                  11 * a(j + 2)));
    ASSERT_EQ(one[2 * j + 1], rounded(5 * a(j + 3) - 21 * a(j + 2) + 70 * a(j + 1) + 228 * a(j) -
                                      37 * a(j - 1) + 11 * a(j - 2)));
  }
}

TEST(NamePattern, ExpandsOnlyWhatItKnows) {
  EXPECT_EQ(expandPattern("rec%d", 7), "rec7");
  EXPECT_EQ(expandPattern("rec%d%c", 7, 'a'), "rec7a");
  EXPECT_EQ(expandPattern("f%03d.%c", 5, 'b'), "f005.b");
  // Without a character argument %c stands for 'f'.
  EXPECT_EQ(expandPattern("%c%d", 12), "f12");
  // %% becomes a single percent sign, and conversions other than the number and the character stay
  // as text. The number is used once, so the second %d is left standing.
  EXPECT_EQ(expandPattern("a%%b%s%n%d%d", 3), "a%b%s%n3%d");
  EXPECT_EQ(expandPattern("x%-4dy", 2), "x2   y");
  // An excessive field width is cut to 255 characters instead of being honoured.
  EXPECT_EQ(expandPattern("%99999999d", 1).size(), 255u);
  EXPECT_EQ(expandPattern("end%", 1), "end%");
}

}  // namespace
}  // namespace vorn::mpeg
