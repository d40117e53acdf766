/*
 * Checks image rotation at two levels: the whole command, and the kernels that turn columns into
 * rows. The command tests register images under the tags rin and rout or write them to files, pass
 * those names to gRotateAp through run, and read the samples back with band or getLine. The kernel
 * tests need no images; they build a strip of bytes, work out the expected transposition one
 * sample at a time and compare the complete output.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <numeric>

#include "core/cpu.h"
#include "support/app_fixture.h"
#include "transform/rotate_kernels.h"

extern "C" int gRotateAp(const char* prog, int argc, const char** argv);

namespace vorn {
namespace {

using testing::band;
using testing::ConsoleCapture;
using testing::memoryImage;
using testing::run;

class Rotate : public ::testing::Test {
 protected:
  // A test also calls this between its cases, so closing has to work for tags that no longer hold
  // an image.
  void TearDown() override { testing::closeImages({"rin", "rout"}); }
  ConsoleCapture console;
};

TEST_F(Rotate, QuarterTurnsAndFlipsOfASmallImage) {
  // The sizes are those of the output. The input is 1 2 3 over 4 5 6: RIGHT reads its first column
  // bottom up for the first output row, 4 1, while LEFT starts with the last column read top down,
  // 3 6.
  const struct {
    const char* dir;
    int rows, columns;
    std::vector<float> expected;
  } cases[] = {
      {"RIGHT", 3, 2, {4, 1, 5, 2, 6, 3}},  {"LEFT", 3, 2, {3, 6, 2, 5, 1, 4}},
      {"XFLIP", 2, 3, {3, 2, 1, 6, 5, 4}},  {"YFLIP", 2, 3, {4, 5, 6, 1, 2, 3}},
      {"XYFLIP", 2, 3, {6, 5, 4, 3, 2, 1}},
  };
  for (const auto& c : cases) {
    memoryImage("rin", 2, 3, 1, PIXEL_BYTE, {1, 2, 3, 4, 5, 6});
    memoryImage("rout", c.rows, c.columns, 1, PIXEL_BYTE);
    ASSERT_EQ(run(gRotateAp, "rimage rotate", {"-in", "rin", "-out", "rout", "-dir", c.dir}), 1)
        << console.text();
    EXPECT_EQ(band(getRAMImageByTag("rout"), 0), c.expected) << c.dir;
    TearDown();
  }
}

TEST_F(Rotate, AnImageFlippedOntoItselfKeepsBothHalves) {
  memoryImage("rin", 3, 2, 1, PIXEL_BYTE, {1, 2, 3, 4, 5, 6});
  // Input and output share the same rows here. Copying row 2 over row 0 without keeping row 0
  // would leave 5 6 at both ends and lose 1 2.
  ASSERT_EQ(run(gRotateAp, "rimage rotate", {"-in", "rin", "-out", "rin", "-dir", "YFLIP"}), 1);
  EXPECT_EQ(band(getRAMImageByTag("rin"), 0), (std::vector<float>{5, 6, 3, 4, 1, 2}));
}

TEST_F(Rotate, WideSamplesMoveUnchangedAcrossSeveralStrips) {
  // 2100 rows × 4 bands of 4 bytes make strips of 124 columns: 300 columns take three.
  const int rows = 2100, columns = 300, bands = 4;
  RAMImage* in = memoryImage("rin", rows, columns, bands, PIXEL_LONG);
  std::vector<int32_t> line(columns);
  for (int b = 0; b < bands; ++b) {
    for (int r = 0; r < rows; ++r) {
      // 16777217 is 2^24 + 1, the first positive integer a 32-bit float cannot hold, so samples
      // passed through float would come out changed.
      for (int c = 0; c < columns; ++c) line[c] = 16777217 + ((b * rows + r) * columns + c) * 3;
      std::memcpy(in->getLine(in, r, b, 1), line.data(), line.size() * 4);
      updateRAMImageLine(in, r, 0, columns, b);
    }
  }
  RAMImage* out = memoryImage("rout", columns, rows, bands, PIXEL_LONG);
  ASSERT_EQ(run(gRotateAp, "rimage rotate", {"-in", "rin", "-out", "rout", "-dir", "RIGHT"}), 1);
  EXPECT_NE(console.text().find("StartColumns: 248 Total columns: 300\n100 percent done\n"),
            std::string::npos);
  for (int b = 0; b < bands; b += 3) {
    // Steps of 37 reach all three strips: row 111 comes from the first, 148 from the second and
    // 259 from the third.
    for (int r = 0; r < columns; r += 37) {
      const auto* turned = reinterpret_cast<const int32_t*>(out->getLine(out, r, b, 1));
      for (int c = 0; c < rows; c += 101) {
        // Column c of the turned row r is source row rows - 1 - c, column r. For b, r and c all 0
        // that is row 2099, so the value is 16777217 + 2099 * 300 * 3 = 18666317.
        EXPECT_EQ(turned[c], 16777217 + ((b * rows + (rows - 1 - c)) * columns + r) * 3);
      }
    }
  }
}

TEST_F(Rotate, ErrorsAndTheSmallerOutput) {
  memoryImage("rin", 2, 3, 1, PIXEL_BYTE, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(run(gRotateAp, "rimage rotate", {"-in", "rin", "-out", "rout", "-dir", "left"}), 0);
  EXPECT_EQ(console.text(), "Unknown rotate direction.\n");
  console.clear();
  EXPECT_EQ(run(gRotateAp, "rimage rotate", {"-out", "rout"}), 0);
  EXPECT_EQ(console.text(), "Input image is missing!\n");
  memoryImage("rout", 1, 2, 1, PIXEL_BYTE);
  ASSERT_EQ(run(gRotateAp, "rimage rotate", {"-in", "rin", "-out", "rout", "-dir", "XYFLIP"}), 1);
  // The smaller size cuts the source before the flip: its top left 1 by 2 part, 1 2, becomes 2 1.
  // Cutting the flipped image instead would give 6 5.
  EXPECT_EQ(band(getRAMImageByTag("rout"), 0), (std::vector<float>{2, 1}));
}

TEST_F(Rotate, ANewOutputFileGetsTheTurnedSize) {
  char dir[] = "/tmp/vorn-rotate-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string input = std::string(dir) + "/in.bil", output = std::string(dir) + "/out.bil";
  ImageHead head{};
  std::strcpy(head.path, input.c_str());
  head.pixelType = PIXEL_SHORT;
  head.imageType = IMG_BIL;
  head.mapType = MAP_GRID;
  head.rows = 2;
  head.columns = 3;
  head.bands = 2;
  head.bits = 16;
  head.recordBytes = 6;
  head.dataOffset = 860;
  head.background = -1;
  int err = 0;
  RAMImage* in = openRAMImageNew(&head, nullptr, 0, &err);
  ASSERT_NE(in, nullptr);
  // The first sample equals the background value -1 and is still expected to move like the others.
  const float values[] = {-1, -2, -3, -4, -5, -6};
  for (int b = 0; b < 2; ++b) {
    putFloatBILData(in, 0, 0, 3, b, values);
    putFloatBILData(in, 1, 0, 3, b, values + 3);
  }
  ASSERT_EQ(run(gRotateAp, "rimage rotate", {"-in", input.c_str(), "-out", output.c_str(), "-dir", "RIGHT"}),
            1)
      << console.text();
  closeRAMImage(in, nullptr);
  EXPECT_EQ(getRAMImageByName(output.c_str()), nullptr);  // the run's hold was the only one
  // With no open image left under this name, the samples checked below come from the file and not
  // from the run's memory.
  RAMImage* reopened = openRAMImage(nullptr, output.c_str(), nullptr, nullptr, &err);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->imageHead.rows, 3);
  EXPECT_EQ(reopened->imageHead.columns, 2);
  EXPECT_EQ(reopened->imageHead.imageType, IMG_BIL);
  EXPECT_EQ(band(reopened, 1), (std::vector<float>{-4, -1, -5, -2, -6, -3}));
  closeRAMImage(reopened, nullptr);
  std::remove(input.c_str());
  std::remove(output.c_str());
  rmdir(dir);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// The turning kernel against the per-sample rule, for every sample size and both directions,
// with row counts that do not fill the last band of rows.
TEST(TurnColumns, GivesThePlainTransposition) {
  for (size_t size : {1, 2, 3, 4, 8}) {
    for (bool reversed : {false, true}) {
      // Columns 5 to 23 of 29 are turned, so samples on both sides must stay out of the result.
      // stride counts samples, not bytes, which is why the strip's length is multiplied by size.
      const int rows = 37, width = 29, first = 5, count = 19;
      const size_t stride = width + 3;  // rows of a strip lie apart by more than its width
      std::vector<unsigned char> strip(stride * rows * size);
      std::iota(strip.begin(), strip.end(), static_cast<unsigned char>(size));
      std::vector<unsigned char> out(static_cast<size_t>(count) * rows * size, 0), expected(out.size());
      for (int i = 0; i < count; ++i) {
        for (int r = 0; r < rows; ++r) {
          // Strip row r becomes output column r, or column rows - 1 - r when reversed: with 37
          // rows, row 0 lands in column 36.
          const int at = reversed ? rows - 1 - r : r;
          std::memcpy(&expected[(static_cast<size_t>(i) * rows + at) * size],
                      &strip[(static_cast<size_t>(r) * stride + first + i) * size], size);
        }
      }
      turnColumns(strip.data(), stride, rows, first, count, size, reversed, out.data());
      EXPECT_EQ(out, expected) << size << " " << reversed;
    }
  }
}

// Both byte kernels against the same rule, on strips of several blocks of sixteen rows and
// columns with rows and columns left over.
TEST(TurnColumns, ByteKernelsAgreeWithThePlainTransposition) {
  struct Case {
    int rows, width, first, count;
  };
  // The first case is exactly one block. 70 rows by 50 columns leave 6 rows and 2 columns over, 48
  // by 33 leaves one column and no rows, and 15 by 15 is smaller than a block, so it is all
  // remainder.
  for (const Case& c : {Case{16, 16, 0, 16}, Case{70, 61, 3, 50}, Case{48, 40, 7, 33}, Case{15, 20, 1, 15}}) {
    for (bool reversed : {false, true}) {
      const size_t stride = c.width + 5;
      std::vector<unsigned char> strip(stride * c.rows);
      // i * 131 alone repeats every 256 bytes; the i / 7 term breaks that repeat, so misplaced
      // rows are easier to notice.
      for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<unsigned char>(i * 131 + i / 7);
      std::vector<unsigned char> expected(static_cast<size_t>(c.count) * c.rows);
      for (int i = 0; i < c.count; ++i) {
        for (int r = 0; r < c.rows; ++r) {
          const int at = reversed ? c.rows - 1 - r : r;
          expected[static_cast<size_t>(i) * c.rows + at] =
              strip[static_cast<size_t>(r) * stride + c.first + i];
        }
      }
      for (auto kernel : {turnBytesPlain, turnBytesAvx2}) {
        // Calling the AVX2 kernel on a processor without those instructions would end the program,
        // so there only the plain one is checked.
        if (kernel == turnBytesAvx2 && !haveAvx2()) continue;
        std::vector<unsigned char> out(expected.size(), 0);
        kernel(strip.data(), stride, c.rows, c.first, c.count, reversed, out.data());
        EXPECT_EQ(out, expected) << c.rows << " x " << c.count << " " << reversed;
      }
    }
  }
}

}  // namespace
}  // namespace vorn
