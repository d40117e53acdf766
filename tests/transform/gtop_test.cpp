/*
 * Checks the projection, clipping and polar geometry functions directly, then runs the whole gtop
 * command on small images held in memory and inspects the result. The command-level tests register
 * inputs and outputs by tag, pass those tags as option words, and read the output back through the
 * same registry, which the fixture empties after each test. Many inputs encode their own row and
 * column in the sample value, so an output pixel reveals where it was taken from. An independent
 * pinhole camera, built only from vector arithmetic, supplies the expected positions for the
 * perspective views.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "transform/perspective.h"
#include "transform/polar.h"
#include "vorn/numeric.h"

// C linkage names carry no parameter types, so a signature here that drifts from the definition
// would still link. Keep both declarations in step with their definitions by hand.
extern "C" int gtopAp(const char* prog, int argc, const char** argv);
extern "C" void orthorRectify(const float* samples, const float* heights, double zs, float* out, int n,
                              int pairs, double zc, double r0);

namespace vorn {
namespace {

using testing::band;
using testing::ConsoleCapture;
using testing::memoryImage;
using Vec = std::array<double, 3>;

// Passes the option words to the command's entry point and hands back its result: 1 after a
// completed conversion, 0 after a refusal.
int gtop(std::vector<const char*> words) {
  return testing::run(gtopAp, "rimage gtop", words);
}

Vec sub(Vec a, Vec b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double dot(Vec a, Vec b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec cross(Vec a, Vec b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec unit(Vec a) {
  const double n = std::sqrt(dot(a, a));
  return {a[0] / n, a[1] / n, a[2] / n};
}

// A plain pinhole camera at F looking at T: the image plane through T at right angles to the
// view, its first axis level (view × up), its second the first × view. Answers (u, v) of G.
struct Pinhole {
  Vec F, T, d, a1, a2;
  // The initialisers run in member order, so d must stay declared before a1 and a2, and a1 before
  // a2. The view must not be vertical: d × (0, 0, 1) would then be the zero vector and unit would
  // divide by zero. That is why the straight-down test compares images instead of using this
  // camera.
  Pinhole(Vec f, Vec t) : F(f), T(t), d(unit(sub(t, f))), a1(unit(cross(d, {0, 0, 1}))), a2(cross(a1, d)) {}
  std::array<double, 2> project(Vec G) const {
    const Vec g = sub(G, F);
    // Stretches the ray from F through G until it meets the image plane through T. For G = T the
    // factor is 1 and the result is (0, 0); a point halfway along the view gets 2. G must not lie
    // level with F across the view direction, where dot(g, d) is 0.
    const double lambda = dot(sub(T, F), d) / dot(g, d);
    const Vec P = sub({F[0] + lambda * g[0], F[1] + lambda * g[1], F[2] + lambda * g[2]}, T);
    return {dot(P, a1), dot(P, a2)};
  }
};

class Gtop : public ::testing::Test {
 protected:
  // Closes every registered image, so tags such as gin can be used again by the next test. The
  // successor is read before the close because the image may no longer be readable afterwards.
  void TearDown() override {
    for (RAMImage* image = getRAMImage(); image != nullptr;) {
      RAMImage* next = image->next;
      closeRAMImage(image, nullptr);
      image = next;
    }
  }
  // A fixture member, so each test starts with its own capture; its text is also attached to
  // failed assertions.
  ConsoleCapture console;
};

// Each sample tells where it came from: value = column + 1000 · row + 1.
RAMImage* codedImage(const char* tag, int rows, int columns) {
  std::vector<float> v(static_cast<size_t>(rows) * columns);
  // Row 2, column 7 gives 2008; taking off 1 leaves 2007, which splits into 2 and 7. The added 1
  // keeps 0 free to mean an empty pixel, and the split holds only while there are at most 1000
  // columns.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) v[static_cast<size_t>(r) * columns + c] = c + 1000.0f * r + 1;
  return memoryImage(tag, rows, columns, 1, PIXEL_FLOAT, v);
}

TEST(Perspective, ClippingRotationAndProjection) {
  double x1 = -5, y1 = 5, x2 = 15, y2 = 5;
  // A level segment from x = −5 to 15 is cut to the window 0 … 10 and its end points are rewritten
  // in place. The second segment lies wholly below y = 0 and gives 0.
  EXPECT_EQ(winClip(&x1, &y1, &x2, &y2, 0, 10, 0, 10), 1);
  EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), std::vector<double>({0, 5, 10, 5}));
  x1 = 1, y1 = -3, x2 = 9, y2 = -1;
  EXPECT_EQ(winClip(&x1, &y1, &x2, &y2, 0, 10, 0, 10), 0);
  // Both angles start at 1, so the later check that f is 0 also shows that it was written.
  double m[9], e = 1, f = 1;
  EXPECT_EQ(rotateConfig(m, 0, 0, 10, &e, &f), 10);
  EXPECT_EQ(std::vector<double>(m, m + 9), std::vector<double>({1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // A target 10 across and 10 down is √200 away and tilts the view by atan(10 / 10) = π/4.
  EXPECT_DOUBLE_EQ(rotateConfig(m, 0, 10, 10, &e, &f), std::sqrt(200.0));
  EXPECT_DOUBLE_EQ(e, 3.141592653589793 / 4);
  EXPECT_EQ(f, 0);
  // The target projects to the origin; the inverse projection undoes the projection.
  const double vx = 30, vy = -40, zc = 100, tz = 5;
  // The vertical distance is that from the camera to the target, 100 − 5 = 95, not the camera
  // height itself. K then takes the transpose of m, the form the projection calls receive.
  rotateConfig(m, vx, vy, zc - tz, &e, &f);
  double K[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) K[3 * i + j] = m[3 * j + i];
  double u, v, X, Y;
  centralProject(K, zc, vx, vy, tz, vx, vy, tz, &u, &v);
  EXPECT_NEAR(u, 0, 1e-4);
  EXPECT_NEAR(v, 0, 1e-4);
  centralProject(K, zc, 12, -7, 20, vx, vy, tz, &u, &v);
  // One image position belongs to a whole ray, so the inverse needs the height, here the same 20,
  // to pick the point on it.
  rCentralProject(K, zc, u, v, 20, vx, vy, tz, &X, &Y);
  EXPECT_NEAR(X, 12, 1e-3);
  EXPECT_NEAR(Y, -7, 1e-3);
  // Agreement with a plain pinhole camera: looking towards smaller rows (vy < 0) the axes of the
  // image plane point the other way round.
  const auto expected = Pinhole({0, 0, zc}, {vx, vy, tz}).project({12, -7, 20});
  EXPECT_NEAR(u, -expected[0], 1e-3);
  EXPECT_NEAR(v, -expected[1], 1e-3);
  // With the target on the other side, at y = 40, the image axes match the pinhole's and both
  // signs turn positive. K has to be rebuilt, since it belongs to one view.
  rotateConfig(m, vx, -vy, zc - tz, &e, &f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) K[3 * i + j] = m[3 * j + i];
  centralProject(K, zc, 12, -7, 20, vx, -vy, tz, &u, &v);
  const auto ahead = Pinhole({0, 0, zc}, {vx, -vy, tz}).project({12, -7, 20});
  EXPECT_NEAR(u, ahead[0], 1e-3);
  EXPECT_NEAR(v, ahead[1], 1e-3);
}

TEST(Perspective, OrthoRectifyingOneRay) {
  const float samples[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const float level[] = {1, 1, 1, 1, 1, 1, 1, 1};
  float out[8];
  // One ray of 8 samples starting at radius 10, so index k stands for radius 10 + k.
  orthorRectify(samples, level, 0, out, 8, 1, 100, 10);  // scale 0: every sample at its radius
  EXPECT_EQ(std::vector<float>(out, out + 8), std::vector<float>(samples, samples + 8));
  // A tower of 50 at radius 12 seen from 100 up reaches radius 24: it hides radii 13 to 17 and
  // the entries from radius 13 on are spread from the tower's top.
  const float tower[] = {1, 1, 50, 1, 1, 1, 1, 1};
  orthorRectify(samples, tower, 1, out, 8, 1, 100, 10);
  EXPECT_FLOAT_EQ(out[0], 1);
  // Seen from 100 up, ground of height 1 at radius 11 appears at 11 · 100 / 99 = 11.11, so radius
  // 11 falls just short of sample 2.
  EXPECT_NEAR(out[1], 2, 0.15);  // the heights of 1 move the ground out by 1 %
  // Radii 13 to 17 lie between the ground of sample 2 at 11.11 and the tower's top at 24, so their
  // values must stay between samples 2 and 3.
  for (int k = 3; k < 8; ++k) EXPECT_GT(out[k], 2) << k;
  EXPECT_LE(out[7], 3);
  // Heights of 0 at the start of the ray give 0 in the output even with scale 0, which is why the
  // level ray above uses 1.
  const float leading[] = {0, 0, 1, 1, 1, 1, 1, 1};
  orthorRectify(samples, leading, 0, out, 8, 1, 100, 10);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  EXPECT_FLOAT_EQ(out[2], 3);
}

TEST(Polar, RangesAndAngleFunctions) {
  double rMin, rMax, tMin, tMax;
  // The function returned tells where the centre lies relative to the rectangle. From (−10, −10)
  // the nearest corner is 10 away on both axes and the farthest 110. The angles run from corner
  // (100, 0), with sine 10 / √(110² + 10²), to corner (0, 100).
  EXPECT_EQ(gtopParams(0, 0, 100, 100, -10, -10, &rMin, &rMax, &tMin, &tMax), gtop1);
  EXPECT_DOUBLE_EQ(rMin, std::sqrt(200.0));
  EXPECT_DOUBLE_EQ(rMax, std::sqrt(2 * 110.0 * 110));
  EXPECT_DOUBLE_EQ(tMin, std::asin(10 / std::sqrt(110.0 * 110 + 100)));
  EXPECT_DOUBLE_EQ(tMax, std::asin(110 / std::sqrt(110.0 * 110 + 100)));
  // An inner centre has a smallest radius of 0 and a full turn of angles; the farthest corner from
  // (40, 60) is (100, 0), 60 away on both axes.
  EXPECT_EQ(gtopParams(0, 0, 100, 100, 40, 60, &rMin, &rMax, &tMin, &tMax), gtop5);
  EXPECT_EQ(rMin, 0);
  EXPECT_DOUBLE_EQ(rMax, std::hypot(60, 60));
  EXPECT_DOUBLE_EQ(tMax, 6.283185307179586);
  EXPECT_EQ(gtopParams(0, 0, 100, 100, 0, 50, &rMin, &rMax, &tMin, &tMax), gtop4);    // on the left edge
  EXPECT_EQ(gtopParams(0, 0, 100, 100, 50, 100, &rMin, &rMax, &tMin, &tMax), gtop8);  // on the bottom edge
  EXPECT_EQ(gtopParams(0, 0, 100, 100, 150, 150, &rMin, &rMax, &tMin, &tMax), gtop9);
  // At radius 0 the direction is undefined, so each function must give a fixed angle instead of
  // the result of dividing 0 by 0.
  EXPECT_FLOAT_EQ(gtop3(0, 0, 0), 3.141592653589793f / 2);
  EXPECT_FLOAT_EQ(gtop9(0, 0, 0), 3.141592653589793f);
  EXPECT_FLOAT_EQ(gtop6(0, 0, 0), 3.141592653589793f);
  EXPECT_EQ(gtop1(0, 0, 0), 0);
  // The angles run without a jump: gtop5 over a full turn around an inner centre.
  float last = -1;
  // Strict growth over 36 directions catches both a wrap in mid-turn and a start at 2π instead of
  // 0. The first direction has no predecessor to compare with.
  for (int k = 0; k < 360; k += 10) {
    const double a = k * 3.141592653589793 / 180;
    const float t = gtop5(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 1);
    if (k > 0) {
      EXPECT_GT(t, last) << k;
    }
    last = t;
  }
}

TEST_F(Gtop, GtogrLooksStraightDownAsACopy) {
  codedImage("gin", 20, 31);
  memoryImage("gout", 20, 31, 1, PIXEL_FLOAT);
  // The centre of 20 rows by 31 columns is (15, 9.5). With camera and target both above it, flat
  // ground maps each pixel onto itself.
  ASSERT_EQ(gtop({"-in", "gin", "-out", "gout", "-xc", "15", "-yc", "9.5", "-tx", "15", "-ty", "9.5", "-zc",
                  "500"}),
            1)
      << console.text();
  EXPECT_EQ(band(getRAMImageByTag("gout"), 0), band(getRAMImageByTag("gin"), 0));
  EXPECT_NE(console.text().find("rOrient size: 31\n"), std::string::npos);
}

// Checks a view resampled onto the ground grid (heights z(x, y)) against a pinhole camera: a
// ground point whose picture position lies outside 0 … columns − 1 or 0 … rows − 1 gives 0,
// one inside the nearest sample. Answers the pixels checked and, of those, how many lie outside
// by less than the 1.5 pixels that rounding before the test would still have filled.
template <class Height>
std::array<int, 2> expectPinholeView(const std::vector<float>& out, int rows, int columns, Vec F, Vec T,
                                     Height z) {
  const Pinhole camera(F, T);
  int checked = 0, nearBorder = 0;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      // Looking towards smaller rows, the pinhole's first axis points to smaller columns;
      // subtracting u from the centre therefore makes picture columns grow with ground x.
      const auto uv = camera.project({double(x), double(y), z(x, y)});
      // The picture is read the way GFP3D draws a view: (centre − u, centre − v).
      const double X = (columns - 1) / 2.0 - uv[0], Y = (rows - 1) / 2.0 - uv[1];
      const float got = out[static_cast<size_t>(y) * columns + x];
      // Positions within 0.01 of the border or of a rounding boundary may go either way in the
      // single precision of the projection.
      const double low = std::min(X, Y), overX = X - (columns - 1), overY = Y - (rows - 1);
      if (std::abs(low) < 0.01 || std::abs(overX) < 0.01 || std::abs(overY) < 0.01) continue;
      // X = −0.3 would round to column 0, yet the pixel must be 0: the border is tested on the
      // unrounded position. Such pixels are counted in nearBorder.
      if (low < 0 || overX > 0 || overY > 0) {
        EXPECT_EQ(got, 0) << x << "," << y << " X " << X << " Y " << Y;
        if (low > -1.5 && overX < 0.5 && overY < 0.5) ++nearBorder;
        ++checked;
        continue;
      }
      // X = 12.495 could be taken as column 12 or 13, so it is skipped and not counted as checked.
      if (std::abs(X - std::floor(X) - 0.5) < 0.01 || std::abs(Y - std::floor(Y) - 0.5) < 0.01) continue;
      EXPECT_GT(got, 0) << x << "," << y;
      EXPECT_EQ(std::fmod(got - 1, 1000.0f), std::floor(X + 0.5)) << x << "," << y;
      EXPECT_EQ(std::floor((got - 1) / 1000), std::floor(Y + 0.5)) << x << "," << y;
      ++checked;
    }
  }
  // The counts let callers insist that enough pixels were compared, as the skips above could
  // otherwise hide an empty comparison.
  return {checked, nearBorder};
}

TEST_F(Gtop, GtogrAgreesWithAPinholeCamera) {
  const int rows = 60, columns = 80;
  codedImage("gin", rows, columns);
  memoryImage("gout", rows, columns, 1, PIXEL_FLOAT);
  ASSERT_EQ(
      gtop({"-in", "gin", "-out", "gout", "-xc", "30", "-yc", "140", "-zc", "90", "-tx", "45", "-ty", "30"}),
      1)
      << console.text();
  // The camera stands beyond the last row, at y = 140, and these numbers repeat the option words
  // above; change both together.
  const auto [checked, nearBorder] =
      expectPinholeView(band(getRAMImageByTag("gout"), 0), rows, columns, {30, 140, 90}, {45, 30, 0},
                        [](int, int) { return 0.0; });
  // At least 90 % of the pixels, more than 4320 of 4800, must have been compared.
  EXPECT_GT(checked, rows * columns * 9 / 10);
  EXPECT_GT(nearBorder, 20);
}

TEST_F(Gtop, OrthorOverAHillAgreesWithAPinholeCamera) {
  const int rows = 60, columns = 80;
  codedImage("gin", rows, columns);
  // The hill is 25 high at (40, 35) and falls to about 9 at a distance of 17.
  auto hill = [](int x, int y) {
    return 25 * std::exp(-((x - 40.0) * (x - 40.0) + (y - 35.0) * (y - 35.0)) / 300);
  };
  std::vector<float> heights(static_cast<size_t>(rows) * columns);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x)
      heights[static_cast<size_t>(y) * columns + x] = static_cast<float>(hill(x, y));
  memoryImage("dem", rows, columns, 1, PIXEL_FLOAT, heights);
  memoryImage("gout", rows, columns, 1, PIXEL_FLOAT);
  ASSERT_EQ(gtop({"-in", "gin", "-out", "gout", "-dem", "dem", "-op", "ORTHOR", "-xc", "30", "-yc", "140",
                  "-zc", "90", "-tx", "45", "-ty", "30"}),
            1)
      << console.text();
  // The reference reads the stored single-precision heights, the same values the command gets. The
  // target stays at height 0 although the hill is about 21 high there. Each ground point is judged
  // by its own ray alone, so one hidden behind the hill still expects a sample.
  const auto [checked, nearBorder] =
      expectPinholeView(band(getRAMImageByTag("gout"), 0), rows, columns, {30, 140, 90}, {45, 30, 0},
                        [&](int x, int y) { return double(heights[static_cast<size_t>(y) * columns + x]); });
  EXPECT_GT(checked, rows * columns * 9 / 10);
  EXPECT_GT(nearBorder, 20);
}

TEST_F(Gtop, OrthorOverAZeroDemIsGtogrAndOffsetsShift) {
  codedImage("gin", 30, 40);
  memoryImage("dem", 30, 40, 1, PIXEL_FLOAT);
  memoryImage("g1", 30, 40, 1, PIXEL_FLOAT);
  memoryImage("g2", 30, 40, 1, PIXEL_FLOAT);
  memoryImage("g3", 30, 40, 1, PIXEL_FLOAT);
  const std::vector<const char*> view = {"-xc", "10", "-yc", "70", "-zc", "60", "-tx", "20", "-ty", "14"};
  // Takes the words by value, so adding the shared view options leaves the caller's list alone and
  // the three runs differ only in what they name.
  auto with = [&](std::vector<const char*> words) {
    words.insert(words.end(), view.begin(), view.end());
    return gtop(words);
  };
  ASSERT_EQ(with({"-in", "gin", "-out", "g1"}), 1);
  ASSERT_EQ(with({"-in", "gin", "-out", "g2", "-dem", "dem", "-op", "ORTHOR"}), 1) << console.text();
  EXPECT_EQ(band(getRAMImageByTag("g1"), 0), band(getRAMImageByTag("g2"), 0));
  // The offset 2,3 moves the result 2 columns right and 3 rows down: g3 at index 3 · 40 + 2 = 122
  // equals g1 at index 0.
  ASSERT_EQ(with({"-in", "gin", "-out", "g3", "-off", "2,3"}), 1);
  const auto a = band(getRAMImageByTag("g1"), 0), b = band(getRAMImageByTag("g3"), 0);
  for (int y = 0; y + 3 < 30; ++y)
    for (int x = 0; x + 2 < 40; ++x) ASSERT_EQ(b[(y + 3) * 40 + x + 2], a[y * 40 + x]);
}

TEST_F(Gtop, PolarAndBackReproducesTheGround) {
  const int rows = 50, columns = 60;
  std::vector<float> smooth(rows * columns);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      smooth[r * columns + c] = static_cast<float>(100 + 40 * std::sin(c / 9.0) + r);
  // The surface changes by at most 40 / 9 = 4.4 per column and 1 per row, so being one pixel off
  // both ways costs about 5.4, below the limit of 6. Samples coded by row would jump by 1000
  // instead.
  memoryImage("gin", rows, columns, 1, PIXEL_FLOAT, smooth);
  memoryImage("polar", 400, 80, 1, PIXEL_FLOAT);
  memoryImage("back", rows, columns, 1, PIXEL_FLOAT);
  ASSERT_EQ(gtop({"-in", "gin", "-out", "polar", "-op", "POLAR", "-xc", "25", "-yc", "20"}), 1)
      << console.text();
  RAMImage* polar = getRAMImageByTag("polar");
  // An existing output keeps its description; describe it as the polar image a new one would be.
  polar->imageHead.mapType = MAP_POLAR;
  polar->imageHead.x0 = 25;
  polar->imageHead.y0 = 20;
  // For a polar image these two fields carry the rows and columns of the ground image, here 50 and
  // 60. They must be set before the way back, whose words name no centre or size.
  polar->imageHead.top = rows;
  polar->imageHead.left = columns;
  ASSERT_EQ(gtop({"-in", "polar", "-out", "back", "-op", "PTOG"}), 1) << console.text();
  const auto out = band(getRAMImageByTag("back"), 0);
  double worst = 0;
  for (int i = 0; i < rows * columns; ++i) worst = std::max(worst, std::abs(double(out[i]) - smooth[i]));
  EXPECT_LT(worst, 6);  // the nearest-neighbour resolution of 400 angles by 80 radii
}

TEST_F(Gtop, PolarOverAFlatDemPutsEachSampleAtItsRadius) {
  const int rows = 41, columns = 41;
  std::vector<float> radius(rows * columns), ridge(rows * columns, 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      radius[r * columns + c] = static_cast<float>(std::hypot(c - 20.0, r - 20.0));
  memoryImage("gin", rows, columns, 1, PIXEL_FLOAT, radius);
  memoryImage("flat", rows, columns, 1, PIXEL_FLOAT);
  memoryImage("polar", 90, 50, 1, PIXEL_FLOAT);
  ASSERT_EQ(gtop({"-in", "gin", "-dem", "flat", "-out", "polar", "-op", "POLAR", "-xc", "20", "-yc", "20"}),
            1)
      << console.text();
  const auto flat = band(getRAMImageByTag("polar"), 0);
  // Each sample holds its distance from (20, 20), so column j must read about j in every sampled
  // direction. The check ends at 18 because the ground ends 20 from the centre along the axes.
  for (int i = 0; i < 90; i += 7)
    for (int j = 1; j < 19; ++j) EXPECT_NEAR(flat[i * 50 + j], j, 0.75) << i << "," << j;
  // A ring of height 50 at radius 10 seen from 100 up hides the ground from radius 10 to 20.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (std::abs(radius[r * columns + c] - 10) < 0.8) ridge[r * columns + c] = 50;
  // Any point of the circle has a grid point within 0.71 of it, so a band of 0.8 to each side
  // leaves no gap in the ring.
  memoryImage("ridge", rows, columns, 1, PIXEL_FLOAT, ridge);
  ASSERT_EQ(gtop({"-in", "gin", "-dem", "ridge", "-out", "polar", "-op", "POLAR", "-xc", "20", "-yc", "20",
                  "-zc", "100"}),
            1);
  const auto hidden = band(getRAMImageByTag("polar"), 0);
  for (int i = 5; i < 90; i += 11) {
    // Radius 5 lies inside the ring and stays visible; beyond it, up to 10 · 100 / (100 − 50) =
    // 20, the ridge's own value of about 10 appears.
    EXPECT_NEAR(hidden[i * 50 + 5], 5, 0.6) << i;
    for (int j = 12; j < 19; ++j) EXPECT_NEAR(hidden[i * 50 + j], 10, 1.5) << i << "," << j;  // the ridge
  }
}

TEST_F(Gtop, Gfp3dOverFlatGroundAgreesWithAPinholeCamera) {
  const int rows = 60, columns = 80;
  codedImage("gin", rows, columns);
  memoryImage("flat", rows, columns, 1, PIXEL_FLOAT);
  // A view filled with 7 beforehand exposes pixels the drawing leaves untouched, which a zeroed
  // image would pass off as empty.
  std::vector<float> sevens(rows * columns, 7);
  memoryImage("view", rows, columns, 1, PIXEL_FLOAT, sevens);
  const double xc = 40, yc = 130, zc = 60, tx = 40, ty = 30;
  // Here the input is the ground and the output the picture, the reverse of the GTOGR and ORTHOR
  // tests.
  ASSERT_EQ(gtop({"-in", "gin", "-dem", "flat", "-out", "view", "-xc", "40", "-yc", "130", "-zc", "60", "-tx",
                  "40", "-ty", "30", "-gp", "0.5"}),
            1)
      << console.text();
  const auto out = band(getRAMImageByTag("view"), 0);
  const Pinhole camera({xc, yc, zc}, {tx, ty, 0});
  int drawn = 0, zeros = 0;
  double total = 0, sx = 0, sy = 0;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const float got = out[y * columns + x];
      EXPECT_NE(got, 7);
      if (got == 0) {
        ++zeros;
        continue;
      }
      // The ground point this pixel shows must project onto it: an upright view, pixel =
      // centre − (u, v) (the first axis runs right, the second up and away).
      const double gx = std::fmod(got - 1, 1000.0f), gy = std::floor((got - 1) / 1000);
      // Projects the ground point named by the sample and measures how far it lands from the pixel
      // showing it.
      const auto uv = camera.project({gx, gy, 0});
      const double error = std::hypot((columns - 1) / 2.0 - uv[0] - x, (rows - 1) / 2.0 - uv[1] - y);
      EXPECT_LE(error, 2.5) << x << "," << y;  // rays are spread over the view in unit steps
      total += error;
      // The signed sums serve only the failure message: a mean far from 0 points to a constant
      // shift rather than scatter.
      sx += (columns - 1) / 2.0 - uv[0] - x;
      sy += (rows - 1) / 2.0 - uv[1] - y;
      ++drawn;
    }
  }
  EXPECT_GT(drawn, rows * columns / 3);
  // If nothing was drawn, 0 / 0 is not a number and this comparison fails too.
  EXPECT_LT(total / drawn, 0.8) << sx / drawn << " " << sy / drawn;
  EXPECT_GT(zeros, 0);
}

TEST_F(Gtop, Gtop3dUsesAPassingMemoryPolarImage) {
  codedImage("gin", 40, 50);
  memoryImage("flat", 40, 50, 1, PIXEL_FLOAT);
  memoryImage("view", 40, 50, 1, PIXEL_FLOAT);
  ASSERT_EQ(gtop({"-in", "gin", "-dem", "flat", "-out", "view", "-op", "GTOP3D", "-yc", "90", "-zc", "50"}),
            1)
      << console.text();
  EXPECT_NE(console.text().find("gtop3D...\n"), std::string::npos);
  // The intermediate image, tagged with the output name and a suffix, must be gone from the
  // registry after the run.
  EXPECT_EQ(getRAMImageByTag("view.gtop3D"), nullptr);
  const auto out = band(getRAMImageByTag("view"), 0);
  EXPECT_GT(std::count_if(out.begin(), out.end(), [](float v) { return v > 0; }), 40 * 50 / 4);
}

TEST_F(Gtop, ReplacingAnOpenOutputGivesItTheNewDescription) {
  codedImage("gin", 20, 30);
  // A writable array, since mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/vorn-gtop-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string out = std::string(dir) + "/out.bip";
  ASSERT_EQ(gtop({"-in", "gin", "-out", out.c_str(), "-nr", "10", "-xc", "15", "-yc", "10", "-zc", "100"}), 1)
      << console.text();
  int err = 0;
  RAMImage* held = openRAMImage(out.c_str(), out.c_str(), nullptr, nullptr, &err);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->imageHead.rows, 10);
  EXPECT_EQ(held->imageHead.dataOffset, 1120);
  // The output is still open through held during this run, so the same object must take on the new
  // 20 rows.
  ASSERT_EQ(gtop({"-in", "gin", "-out", out.c_str(), "-nr", "20", "-ov", "Y", "-xc", "15", "-yc", "10", "-tx",
                  "15", "-ty", "10"}),
            1)
      << console.text();
  EXPECT_EQ(held->imageHead.rows, 20);
  // Row 15 exists only in the second, 20-row output; sample 15 · 30 + 7 must read 15008.
  EXPECT_EQ(band(held, 0)[15 * 30 + 7], 15 * 1000 + 7 + 1);  // straight down: a copy
  closeRAMImage(held, nullptr);
  std::system((std::string("rm -rf ") + dir).c_str());
}

TEST_F(Gtop, RefusalsPrintTheirMessage) {
  codedImage("gin", 10, 12);
  memoryImage("dem9", 9, 12, 1, PIXEL_FLOAT);
  RAMImage* indexed = memoryImage("pal", 10, 12, 1, PIXEL_BYTE);
  indexed->imageHead.paletteSize = 4;
  RAMImage* polar = codedImage("polar", 10, 12);
  polar->imageHead.mapType = MAP_POLAR;
  // Each entry breaks one rule, using the images prepared above: a DEM one row short, an image
  // with a palette and one marked as polar.
  const struct {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {
      {{"-in", "gin", "-out", "x", "-rs", "bi"}, "Invalid resampling option.\n"},
      {{"-in", "gin", "-out", "x", "-ov", "yes"}, "Unknown over writing flag.\n"},
      {{"-out", "x"}, "Input image file missing.\n"},
      {{"-in", "pal", "-out", "x"}, "Index image is not supported.\n"},
      {{"-in", "gin", "-out", "x", "-imgid", "TIFF"}, "A valid imgid should be BIP or BIL or BSQ\n"},
      {{"-in", "gin", "-out", "x", "-pixel", "HUGE"}, "Error in open x.\n"},
      {{"-in", "gin", "-out", "x", "-dem", "dem9"}, "DEM does not match the input image\n"},
      {{"-in", "gin", "-out", "x", "-op", "ORTHOR"}, "Invalid option.\n"},
      {{"-in", "polar", "-out", "x", "-op", "GTOGR"}, "Invalid option\n"},
      {{"-in", "gin"}, "output file missing.\n"},
      {{"-in", "gin", "-out", "gin", "-ov", "Y"}, "Error in open gin.\n"},
      {{"-in", "gin", "-out", "gin", "-ro", "1,2"}, "Error in parsing orientation params.\n"},
      {{"-in", "gin", "-out", "gin", "-off", "3"}, "Error parsing output image center.\n"},
  };
  for (const auto& c : cases) {
    console.clear();
    EXPECT_EQ(gtop(c.words), 0) << c.message;
    // Only the start of the output is compared, so text after the message is allowed; clearing the
    // console keeps earlier cases out.
    EXPECT_EQ(console.text().substr(0, std::strlen(c.message)), c.message);
    EXPECT_EQ(getRAMImageByTag("x"), nullptr);
  }
  // Three cases name gin as the output too. Index 13 is row 1, column 1 of 12 columns and must
  // still read 1002.
  EXPECT_EQ(band(getRAMImageByTag("gin"), 0)[13], 1 + 1000 + 1);
}

}  // namespace
}  // namespace vorn
