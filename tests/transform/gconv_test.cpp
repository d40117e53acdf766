#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

#include "store/convert.h"
#include "support/app_fixture.h"
#include "transform/convolve.h"

extern "C" int gconvAp(const char* prog, int argc, const char** argv);

namespace vorn {
namespace {

using testing::band;
using testing::ConsoleCapture;
using testing::memoryImage;
using testing::run;

std::vector<float> noise(int n, int seed) {
  std::mt19937 random(seed);
  std::vector<float> v(static_cast<size_t>(n));
  for (float& x : v) x = static_cast<float>(random() % 256);
  return v;
}

float at(const std::vector<float>& image, int rows, int columns, int r, int c) {
  return image[std::clamp(r, 0, rows - 1) * columns + std::clamp(c, 0, columns - 1)];
}

float toByte(float x) {
  return x < 0 ? 0 : x > 255 ? 255 : std::floor(x + 0.5f);
}

// The plain correlation with edge pixels repeated: the twin of the row kernels.
std::vector<float> slow2D(const std::vector<float>& in, int rows, int columns, const std::vector<float>& w,
                          int nx, int ny) {
  std::vector<float> out(in.size());
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      float sum = 0.0f;
      for (int m = 0; m < ny; ++m) {
        for (int d = 0; d < nx; ++d)
          sum += w[m * nx + d] * at(in, rows, columns, r - ny / 2 + m, c - nx / 2 + d);
      }
      out[r * columns + c] = toByte(sum);
    }
  }
  return out;
}

std::vector<float> slowSeparable(const std::vector<float>& in, int rows, int columns,
                                 const std::vector<float>& rw, const std::vector<float>& cw) {
  const int nx = static_cast<int>(rw.size()), ny = static_cast<int>(cw.size());
  std::vector<float> out(in.size());
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      float sum = 0.0f;
      for (int m = 0; m < ny; ++m) {
        const int t = r + ny / 2 - (ny - 1) + m;
        double row = 0.0;
        for (int j = 0; j < nx; ++j)
          row += static_cast<double>(rw[j]) * at(in, rows, columns, t, c - nx / 2 + j);
        const float rr = nx == 1 ? at(in, rows, columns, t, c) : static_cast<float>(row);
        sum += cw[m] * rr;
      }
      out[r * columns + c] = toByte(sum);
    }
  }
  return out;
}

class Gconv : public ::testing::Test {
 protected:
  void TearDown() override { testing::closeImages({"gin", "gout"}); }
  ConsoleCapture console;
};

TEST_F(Gconv, FullKernelMatchesThePlainCorrelation) {
  const int rows = 11, columns = 13;
  const auto in = noise(rows * columns, 1);
  memoryImage("gin", rows, columns, 1, PIXEL_BYTE, in);
  memoryImage("gout", rows, columns, 1, PIXEL_BYTE);
  const std::vector<float> w = {0.5f, -1.25f, 2.0f,  0.125f, 1.0f, -0.75f, 0.3f, 0.2f,
                                0.1f, 0.9f,   -0.4f, 0.6f,   0.7f, 0.05f,  -0.2f};
  ASSERT_EQ(run(gconvAp, "rimage gconv",
                {"-in", "gin", "-out", "gout", "-kn",
                 "@2D 5 3 0.5 -1.25 2 0.125 1 -0.75,0.3;0.2 0.1 0.9\n-0.4 0.6 0.7 0.05 -0.2"}),
            1)
      << console.text();
  EXPECT_EQ(band(getRAMImageByTag("gout"), 0), slow2D(in, rows, columns, w, 5, 3));
}

TEST_F(Gconv, SeparableKernelUsesTheLowerWindowForEvenHeights) {
  const int rows = 9, columns = 10;
  const auto in = noise(rows * columns, 2);
  memoryImage("gin", rows, columns, 1, PIXEL_BYTE, in);
  memoryImage("gout", rows, columns, 1, PIXEL_BYTE);
  ASSERT_EQ(run(gconvAp, "rimage gconv",
                {"-in", "gin", "-out", "gout", "-kn", "@1Ds 3 4 0.25 0.5 0.25 0.1 0.2 0.3 0.4"}),
            1)
      << console.text();
  EXPECT_EQ(band(getRAMImageByTag("gout"), 0),
            slowSeparable(in, rows, columns, {0.25f, 0.5f, 0.25f}, {0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST_F(Gconv, NormalisedMeanAndFeedbackOfZeroWeights) {
  const int rows = 6, columns = 7;
  const auto in = noise(rows * columns, 3);
  memoryImage("gin", rows, columns, 1, PIXEL_BYTE, in);
  memoryImage("gout", rows, columns, 1, PIXEL_BYTE);
  ASSERT_EQ(run(gconvAp, "rimage gconv",
                {"-in", "gin", "-out", "gout", "-kn", "@2D 3 3 1 1 1 1 1 1 1 1 1", "-norm", "YES"}),
            1);
  EXPECT_EQ(band(getRAMImageByTag("gout"), 0),
            slow2D(in, rows, columns, std::vector<float>(9, 1.0f / 9.0f), 3, 3));
  ASSERT_EQ(run(gconvAp, "rimage gconv",
                {"-in", "gin", "-out", "gout", "-kn", "@2D 3 3 0 0 0 0 0 0 0 0 0", "-fb", "yes"}),
            1);
  EXPECT_EQ(band(getRAMImageByTag("gout"), 0), in);
}

TEST_F(Gconv, ImageAsItsOwnOutputReadsTheOriginal) {
  const int rows = 8, columns = 8;
  const auto in = noise(rows * columns, 4);
  memoryImage("gin", rows, columns, 1, PIXEL_BYTE, in);
  ASSERT_EQ(run(gconvAp, "rimage gconv", {"-in", "gin", "-out", "gin", "-kn", "@1Ds 1 3 1 1 1 1"}), 1)
      << console.text();
  EXPECT_EQ(band(getRAMImageByTag("gin"), 0), slowSeparable(in, rows, columns, {1.0f}, {1.0f, 1.0f, 1.0f}));
}

TEST_F(Gconv, DynamicStretchLeavesAFlatRegionAndMedianRemovesASpike) {
  std::vector<float> flat(5 * 5, 40.0f);
  memoryImage("gin", 5, 5, 1, PIXEL_BYTE, flat);
  memoryImage("gout", 5, 5, 1, PIXEL_BYTE);
  ASSERT_EQ(run(gconvAp, "rimage gconv", {"-in", "gin", "-out", "gout", "-kn", "@dynamic 5 5"}), 1);
  EXPECT_EQ(band(getRAMImageByTag("gout"), 0), flat);
  std::vector<float> spike = flat;
  spike[12] = 250.0f;
  putFloatBILData(getRAMImageByTag("gin"), 2, 0, 5, 0, spike.data() + 10);
  ASSERT_EQ(run(gconvAp, "rimage gconv", {"-in", "gin", "-out", "gout", "-kn", "@median 3 3"}), 1);
  EXPECT_EQ(band(getRAMImageByTag("gout"), 0), flat);
}

TEST_F(Gconv, BandPairSelectsInputAndOutputBands) {
  const int rows = 4, columns = 5;
  auto in = noise(3 * rows * columns, 5);
  memoryImage("gin", rows, columns, 3, PIXEL_BYTE, in);
  memoryImage("gout", rows, columns, 2, PIXEL_BYTE);
  ASSERT_EQ(run(gconvAp, "rimage gconv", {"-in", "gin", "-out", "gout", "-b", "3:1", "-kn", "@2D 1 1 1"}), 1);
  EXPECT_EQ(band(getRAMImageByTag("gout"), 0), std::vector<float>(in.begin() + 2 * rows * columns, in.end()));
  EXPECT_EQ(band(getRAMImageByTag("gout"), 1), std::vector<float>(rows * columns, 0.0f));
}

TEST_F(Gconv, KernelErrorsPrintTheirMessages) {
  memoryImage("gin", 4, 4, 1, PIXEL_BYTE);
  memoryImage("gout", 4, 4, 1, PIXEL_BYTE);
  const struct {
    const char* kernel;
    const char* message;
  } cases[] = {
      {"@2D 3 3 1 1 1 1 1 1 1 1",
       "Not enough kernel elements: 8 (expected: 9).\nError in parsing conv kernel.\n"},
      {"@2D 3 3 1 1 1 1 1 1 1 1 1 7", "Unexpected kernel end 7.\nError in parsing conv kernel.\n"},
      {"@2D 23 23", "Kernel size overflow: 23x23.\nError in parsing conv kernel.\n"},
      {"@2d 1 1 1", "Unknown kernel type: 2dError in parsing conv kernel.\n"},
      {"@2D 0 3", "Invalid kernel dimension (must be > 0) - nx:0 ny:3\nError in parsing conv kernel.\n"},
      {"@dynamic 3 3 1", "Unexpected kernel end 1.\nError in parsing conv kernel.\n"},
      {"@2D", "Error in parsing conv kernel.\n"},
      {"@2D 65536 65536", "Kernel size overflow: 65536x65536.\nError in parsing conv kernel.\n"},
  };
  for (const auto& c : cases) {
    console.clear();
    EXPECT_EQ(run(gconvAp, "rimage gconv", {"-in", "gin", "-out", "gout", "-kn", c.kernel}), 0) << c.kernel;
    EXPECT_EQ(console.text(), c.message) << c.kernel;
  }
  // A kernel file that gives no text says why.
  const std::string empty = (std::filesystem::temp_directory_path() / "vorn-empty-kernel").string();
  std::ofstream{empty};
  const std::string folder = std::filesystem::temp_directory_path().string();
  for (const auto& [file, message] :
       {std::pair{empty, "Empty kernel file: " + empty + ".\n"},
        std::pair{folder, "Error in reading kernel file: " + folder + ": Is a directory.\n"}}) {
    console.clear();
    EXPECT_EQ(run(gconvAp, "rimage gconv", {"-in", "gin", "-out", "gout", "-kn", file.c_str()}), 0);
    EXPECT_EQ(console.text(), message);
  }
  std::filesystem::remove(empty);
  console.clear();
  EXPECT_EQ(
      run(gconvAp, "rimage gconv", {"-in", "gin", "-out", "gout", "-kn", "@2D 1 1 1", "-norm", "maybe"}), 0);
  EXPECT_EQ(console.text(), "-norm flag must be yes or no.\n");
  console.clear();
  EXPECT_EQ(run(gconvAp, "rimage gconv", {"-in", "nowhere", "-out", "gout", "-kn", "@2D 1 1 1"}), 0);
  EXPECT_EQ(console.text(),
            "Error in open input image: nowhere\nOpen image file error: No such file or directory\n");
  console.clear();
  EXPECT_EQ(run(gconvAp, "rimage gconv", {"-in", "gin", "-out", "gout", "-kn", "@2D 1 1 1", "-ir", "4"}), 0);
  EXPECT_EQ(console.text(), "Start input row out of range.\n");
  console.clear();
  EXPECT_EQ(run(gconvAp, "rimage gconv", {"-in", "gin", "-bogus", "1", "-out"}), 0);
  EXPECT_EQ(console.text(), "Error: 2 unknown param(s).\n");
  console.clear();
  EXPECT_EQ(run(gconvAp, "rimage gconv", {}), 2);
  EXPECT_EQ(console.text().rfind("rimage gconv -in IN -out OUT", 0), 0u);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// The row kernel of full kernels against the plain sums in the same order, over rows that fill
// blocks of the kernel and leave a tail, with values whose sums round.
TEST(CorrelateRow, GivesThePlainSumsBitForBit) {
  std::mt19937 random(9);
  std::uniform_real_distribution<float> value(-300.0f, 300.0f);
  for (int columns : {1, 31, 64, 77, 130}) {
    const int nx = 5, ny = 3;
    std::vector<std::vector<float>> rows(ny, std::vector<float>(static_cast<size_t>(columns + nx - 1)));
    for (auto& row : rows) std::generate(row.begin(), row.end(), [&] { return value(random); });
    std::vector<float> w(static_cast<size_t>(nx * ny));
    std::generate(w.begin(), w.end(), [&] { return value(random) / 97.0f; });
    const float* pointers[ny] = {rows[0].data(), rows[1].data(), rows[2].data()};
    std::vector<float> out(static_cast<size_t>(columns)), expected(out.size());
    for (int k = 0; k < columns; ++k) {
      float sum = 0.0f;
      for (int m = 0; m < ny; ++m) {
        for (int d = 0; d < nx; ++d) sum += w[m * nx + d] * rows[m][k + d];
      }
      expected[k] = sum;
    }
    correlateRow(pointers, w.data(), nx, ny, columns, out.data());
    EXPECT_EQ(out, expected) << columns;
  }
}

// The byte form against the float sums stored as a byte image stores them, over sums that fall
// below 0, above 255, on halves and on NaN and infinities.
TEST(CorrelateRow, RoundsToBytesAsByteImagesStore) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(-100.0f, 400.0f);
  const float specials[] = {std::nanf(""), INFINITY, -INFINITY, 254.5f, 255.5f, 0.5f, -0.5f, 0.49999997f};
  for (int columns : {1, 31, 64, 77, 130}) {
    for (const bool halves : {false, true}) {
      const int nx = 5, ny = 3;
      std::vector<std::vector<float>> rows(ny, std::vector<float>(static_cast<size_t>(columns + nx - 1)));
      for (auto& row : rows) {
        std::generate(row.begin(), row.end(),
                      [&] { return halves ? std::floor(value(random)) : value(random); });
      }
      for (size_t j = 0; j < std::size(specials) && j < rows[0].size(); ++j)
        rows[0][j * 3 % rows[0].size()] = specials[j];
      std::vector<float> w(static_cast<size_t>(nx * ny), 0.0f);
      if (halves) {
        w[7] = 0.5f;  // the centre alone: every sum an integer or a half
      } else {
        std::generate(w.begin(), w.end(), [&] { return value(random) / 1500.0f; });
      }
      const float* pointers[ny] = {rows[0].data(), rows[1].data(), rows[2].data()};
      std::vector<float> sums(static_cast<size_t>(columns)), tail(64);
      std::vector<uint8_t> out(sums.size()), expected(sums.size());
      correlateRow(pointers, w.data(), nx, ny, columns, sums.data());
      std::transform(sums.begin(), sums.end(), expected.begin(), roundSaturate<uint8_t>);
      correlateRowToBytes(pointers, w.data(), nx, ny, columns, tail.data(), out.data());
      EXPECT_EQ(out, expected) << columns << (halves ? " halves" : "");
    }
  }
}

}  // namespace
}  // namespace vorn
