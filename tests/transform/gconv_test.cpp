/*
 * Checks the convolution command and the row kernels for full kernels against plain loops written
 * here. The command tests fill "gin" with repeatable noise, run gconvAp with a kernel given as
 * text and compare "gout" exactly with slow2D, slowSeparable or known pixels. The later tests call
 * the AVX2 and plain row kernels directly on rows laid out by TwinRows. Exact comparison works
 * only while the loops add the products in the same order and precision as the code under test, so
 * a change of summation order on either side can break them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

#include "core/cpu.h"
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

// The standard fixes the output of mt19937 for a given seed, so the picture is the same on every
// run. The values are whole numbers from 0 to 255, which a byte image holds exactly, so this
// vector can stand for the stored pixels in the reference loops.
std::vector<float> noise(int n, int seed) {
  std::mt19937 random(seed);
  std::vector<float> v(static_cast<size_t>(n));
  for (float& x : v) x = static_cast<float>(random() % 256);
  return v;
}

float at(const std::vector<float>& image, int rows, int columns, int r, int c) {
  // Coordinates outside the image take the nearest edge pixel: with 11 rows and 13 columns, row
  // -1, column 14 reads row 0, column 12.
  return image[std::clamp(r, 0, rows - 1) * columns + std::clamp(c, 0, columns - 1)];
}

float toByte(float x) {
  // Halves go up, so 2.5 becomes 3, and sums outside 0 to 255 are held at the ends.
  return x < 0 ? 0 : x > 255 ? 255 : std::floor(x + 0.5f);
}

// The plain correlation with edge pixels repeated: the twin of the row kernels.
std::vector<float> slow2D(const std::vector<float>& in, int rows, int columns, const std::vector<float>& w,
                          int nx, int ny) {
  std::vector<float> out(in.size());
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // The sum is a float and runs along each kernel row in turn. Float addition depends on
      // order, so swapping the loops or using double could change a rounded pixel. The weights are
      // not mirrored: the first weight meets the upper left pixel of the window.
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
        // For an even height the window hangs one row lower than in slow2D. With ny = 4 this gives
        // r - 1 to r + 2, where r - ny / 2 + m would give r - 2 to r + 1. For odd heights the two
        // agree.
        const int t = r + ny / 2 - (ny - 1) + m;
        // The row pass adds in double and is cut to float once, and the column pass then adds in
        // float. Both precisions matter for an exact match.
        double row = 0.0;
        for (int j = 0; j < nx; ++j)
          row += static_cast<double>(rw[j]) * at(in, rows, columns, t, c - nx / 2 + j);
        // With a single row tap the pixel is used as it is and rw[0] plays no part. The one test
        // that has such a kernel gives that weight as 1.
        const float rr = nx == 1 ? at(in, rows, columns, t, c) : static_cast<float>(row);
        sum += cw[m] * rr;
      }
      out[r * columns + c] = toByte(sum);
    }
  }
  return out;
}

// TearDown names both tags, although a test may open only "gin".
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
  // These are the fifteen weights of the text below, five to a row. The text parts them with
  // blanks, a comma, a semicolon and a newline, so it tests the separators along with the
  // arithmetic.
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
  // After the size 3 by 4 come three row weights and then four column weights. For output row 0
  // the window covers rows -1 to 2, with row -1 read as row 0; for the last row, 8, it covers 7 to
  // 10, with 9 and 10 read as 8.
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
  // Normalising divides each of the nine weights by their sum. The reference therefore uses 1/9 as
  // a weight; dividing the finished sum by 9 could round differently.
  EXPECT_EQ(band(getRAMImageByTag("gout"), 0),
            slow2D(in, rows, columns, std::vector<float>(9, 1.0f / 9.0f), 3, 3));
  // With all weights zero the kernel contributes nothing, so getting the input back shows that
  // feedback adds the original pixel to the result.
  ASSERT_EQ(run(gconvAp, "rimage gconv",
                {"-in", "gin", "-out", "gout", "-kn", "@2D 3 3 0 0 0 0 0 0 0 0 0", "-fb", "yes"}),
            1);
  EXPECT_EQ(band(getRAMImageByTag("gout"), 0), in);
}

TEST_F(Gconv, ImageAsItsOwnOutputReadsTheOriginal) {
  const int rows = 8, columns = 8;
  const auto in = noise(rows * columns, 4);
  memoryImage("gin", rows, columns, 1, PIXEL_BYTE, in);
  // Input and output are the same image, and each result needs the rows above and below. If row r
  // were stored before row r + 1 had read the old row r, the sums would build on results; the
  // reference uses the untouched copy in `in`. Three pixels added can reach 765, so saturation is
  // exercised too.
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
  // Index 12 is row 2, column 2 of the 5 by 5 picture. The call below writes just that row, taking
  // its five values from index 10 on. Every 3 by 3 window that contains the spike lies inside the
  // image, so it holds one 250 against eight 40s and the median is 40.
  spike[12] = 250.0f;
  putFloatBILData(getRAMImageByTag("gin"), 2, 0, 5, 0, spike.data() + 10);
  ASSERT_EQ(run(gconvAp, "rimage gconv", {"-in", "gin", "-out", "gout", "-kn", "@median 3 3"}), 1);
  EXPECT_EQ(band(getRAMImageByTag("gout"), 0), flat);
}

TEST_F(Gconv, BandPairSelectsInputAndOutputBands) {
  const int rows = 4, columns = 5;
  // The values run band after band, so input band 3 starts at 2 * rows * columns.
  auto in = noise(3 * rows * columns, 5);
  memoryImage("gin", rows, columns, 3, PIXEL_BYTE, in);
  memoryImage("gout", rows, columns, 2, PIXEL_BYTE);
  // The pair 3:1 reads input band 3 and writes output band 1. The kernel is a single weight of 1
  // and so copies, and output band 2 must keep its zeros.
  ASSERT_EQ(run(gconvAp, "rimage gconv", {"-in", "gin", "-out", "gout", "-b", "3:1", "-kn", "@2D 1 1 1"}), 1);
  EXPECT_EQ(band(getRAMImageByTag("gout"), 0), std::vector<float>(in.begin() + 2 * rows * columns, in.end()));
  EXPECT_EQ(band(getRAMImageByTag("gout"), 1), std::vector<float>(rows * columns, 0.0f));
}

TEST_F(Gconv, KernelErrorsPrintTheirMessages) {
  memoryImage("gin", 4, 4, 1, PIXEL_BYTE);
  memoryImage("gout", 4, 4, 1, PIXEL_BYTE);
  // The oversized kernels are refused by their dimensions, before the absence of weights is
  // noticed. 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, so the size test must not rely on
  // such a product. The message for an unknown type has no newline of its own, which is why the
  // next one follows on the same line.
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
  // The unnamed stream creates the file and closes it at the end of the statement, leaving it with
  // length 0.
  std::ofstream{empty};
  // A kernel argument without a leading @ is taken as a file name. On Linux a directory can be
  // opened for reading and fails only when it is read, so this reaches the reading error.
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
  // The image has rows 0 to 3, so 4 is the first start row out of range.
  EXPECT_EQ(run(gconvAp, "rimage gconv", {"-in", "gin", "-out", "gout", "-kn", "@2D 1 1 1", "-ir", "4"}), 0);
  EXPECT_EQ(console.text(), "Start input row out of range.\n");
  console.clear();
  EXPECT_EQ(run(gconvAp, "rimage gconv", {"-in", "gin", "-bogus", "1", "-out"}), 0);
  EXPECT_EQ(console.text(), "Error: 2 unknown param(s).\n");
  console.clear();
  // Without arguments the command prints its usage and gives 2, distinct from both success and
  // failure. Only the start of the text is checked.
  EXPECT_EQ(run(gconvAp, "rimage gconv", {}), 2);
  EXPECT_EQ(console.text().rfind("rimage gconv -in IN -out OUT", 0), 0u);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Window rows for the row kernels of full kernels, each held twice as the row ring holds them:
// the row on 64 bytes plus `offset` floats, its twin 32 bytes further on (or the row itself).
struct TwinRows {
  // `offset` is the distance in floats from a 64-byte boundary, 0 to 15 in these tests. The rows
  // must all have the length of the first, since that one sets the room. The pointers lead into
  // this object's own storage, so a copy of the object would still point into the first one.
  TwinRows(const std::vector<std::vector<float>>& rows, int offset, bool apart)
      : room((rows[0].size() + 48) / 16 * 16), storage(rows.size() * 2 * room + 16) {
    const auto address = reinterpret_cast<uintptr_t>(storage.data());
    // This skips to the next 64-byte boundary, or nowhere if storage already starts on one. An
    // address 32 bytes past a boundary is 8 floats in, so 8 more are skipped. The 16 spare floats
    // in storage pay for this step.
    float* base = storage.data() + (16 - address / sizeof(float) % 16) % 16;
    for (size_t m = 0; m < rows.size(); ++m) {
      float* row = base + 2 * m * room + offset;
      // The extra 8 floats are the 32 bytes between the two alignments: where a load from the row
      // crosses a cache line, the same load from the twin starts elsewhere in its line. A row with
      // its offset and these 8 needs at most its length + 23 floats, and room is at least its
      // length + 33.
      float* twin = apart ? row + room + 8 : row;
      std::copy(rows[m].begin(), rows[m].end(), row);
      std::copy(rows[m].begin(), rows[m].end(), twin);
      pointers.push_back(row);
      twins.push_back(twin);
    }
  }
  // Must stay declared before storage: members are initialised in order of declaration, and the
  // size of storage is computed from room.
  size_t room;  // floats for each copy and its offsets, whole cache lines
  std::vector<float> storage;
  std::vector<const float*> pointers, twins;
};

using CorrelateKernel = void (*)(const float* const*, const float* const*, const float*, int, int, int,
                                 float*);
using BytesKernel = void (*)(const float* const*, const float* const*, const float*, int, int, int, uint8_t*);

// Both forms of the full-kernel row correlation against the plain sums in the same order, and
// their bytes against those sums stored as a byte image stores them: rows that fill blocks and
// leave a tail, kernels wider than eight taps, rows at every alignment, twins apart and shared,
// sums below 0, above 255, on halves and on NaN and infinities.
TEST(CorrelateRow, BothFormsGiveThePlainSumsAndTheirBytes) {
  const std::pair<CorrelateKernel, BytesKernel> forms[] = {{correlateRowAvx2, correlateRowToBytesAvx2},
                                                           {correlateRowPlain, correlateRowToBytesPlain}};
  const struct { int nx, ny; } shapes[] = {{5, 5}, {5, 3}, {1, 7}, {7, 1}, {11, 2}, {19, 1}, {3, 3}};
  // 0.49999997f is the last float below one half; adding 0.5f to it in single precision already
  // rounds to 1, which makes it a hard case for rounding.
  const float specials[] = {std::nanf(""), INFINITY, -INFINITY, 254.5f, 255.5f, 0.5f, -0.5f, 0.49999997f};
  // One generator serves both forms, so they see different data. Each is compared with its own
  // sums, never with the other form.
  std::mt19937 random(9);
  std::uniform_real_distribution<float> value(-100.0f, 400.0f);
  for (const auto& [correlate, toBytes] : forms) {
    // On a processor without AVX2 its instructions would stop the program, so that form is left
    // out there.
    if (correlate == correlateRowAvx2 && !haveAvx2()) continue;
    for (const auto& shape : shapes) {
      for (int columns : {1, 31, 64, 77, 130, 200}) {
        for (const bool halves : {false, true}) {
          const int nx = shape.nx, ny = shape.ny, offset = static_cast<int>(random() % 16);
          // The last output, columns - 1, reads up to columns + nx - 2, so a row needs nx - 1
          // samples more than outputs. The kernels are given rows already widened at the edges.
          std::vector<std::vector<float>> rows(static_cast<size_t>(ny),
                                               std::vector<float>(static_cast<size_t>(columns + nx - 1)));
          for (auto& row : rows) {
            std::generate(row.begin(), row.end(),
                          [&] { return halves ? std::floor(value(random)) : value(random); });
          }
          // The eight specials go to every third sample of the first row: in a row of 35 they sit
          // at 0, 3 and so on up to 21. In shorter rows the index wraps and later ones may replace
          // earlier ones. Rows for halves stay free of them, or their sums would no longer be
          // whole or half numbers.
          for (size_t j = 0; j < std::size(specials) && !halves; ++j)
            rows[0][j * 3 % rows[0].size()] = specials[j];
          std::vector<float> w(static_cast<size_t>(nx * ny), 0.0f);
          if (halves) {
            // For 5 by 5 this is index 12, the centre. Samples are whole numbers from -100 up to
            // about 400, so the sums run from -50 to about 200 in steps of a half.
            w[w.size() / 2] = 0.5f;  // one tap alone: every sum an integer or a half
          } else {
            std::generate(w.begin(), w.end(), [&] { return value(random) / (100.0f * nx * ny); });
          }
          std::vector<float> sums(static_cast<size_t>(columns));
          for (int k = 0; k < columns; ++k) {
            // The order, kernel row by kernel row and tap by tap, is what both forms must
            // reproduce, because the sums are later compared as bits.
            float sum = 0.0f;
            for (int m = 0; m < ny; ++m) {
              for (int d = 0; d < nx; ++d) sum += w[m * nx + d] * rows[m][k + d];
            }
            sums[k] = sum;
          }
          std::vector<uint8_t> expected(sums.size());
          std::transform(sums.begin(), sums.end(), expected.begin(), roundSaturate<uint8_t>);
          for (const bool apart : {true, false}) {
            const TwinRows window(rows, offset, apart);
            // The float results are compared as memory: with ==, a NaN would differ from itself,
            // and -0 would pass for 0.
            std::vector<float> out(sums.size());
            std::vector<uint8_t> bytes(sums.size());
            correlate(window.pointers.data(), window.twins.data(), w.data(), nx, ny, columns, out.data());
            toBytes(window.pointers.data(), window.twins.data(), w.data(), nx, ny, columns, bytes.data());
            const auto where = ::testing::Message()
                               << (correlate == correlateRowAvx2 ? "AVX2 " : "plain ") << nx << "x" << ny
                               << ", " << columns << " columns at " << offset << (apart ? "" : ", one copy")
                               << (halves ? ", halves" : "");
            // Bit for bit, NaN included.
            EXPECT_EQ(0, std::memcmp(out.data(), sums.data(), sums.size() * sizeof(float))) << where;
            EXPECT_EQ(bytes, expected) << where;
          }
        }
      }
    }
  }
}

// The rounding of the vector kernel, sum by sum, over every float near each half and the ends.
TEST(CorrelateRow, RoundsEveryFloatNearTheHalvesAsByteImagesStore) {
  std::vector<float> values;
  for (int n = -2; n <= 258; ++n) {
    float x = static_cast<float>(n) + 0.5f;
    // Starts 40 floats below the half, and the next loop then steps up 80 times, keeping each
    // value. That gives 39 floats below n + 0.5, the half itself and 40 above, for each n from -2
    // to 258.
    for (int j = 0; j < 40; ++j) x = std::nextafter(x, -INFINITY);
    for (int j = 0; j < 80; ++j) values.push_back(x = std::nextafter(x, INFINITY));
  }
  // 3e9 is beyond a 32-bit int, so a kernel that converts before it clamps would show here, as it
  // would with FLT_MAX and the infinities.
  for (const float x : {0.0f, -0.0f, 1e-30f, 0.25f, 0.49999997f, 3e9f, -3e9f, FLT_MAX, -FLT_MAX, INFINITY,
                        -INFINITY, std::nanf("")}) {
    values.push_back(x);
  }
  const std::vector<float> row(values.begin(), values.end());
  // With a single weight of 1 and one row, each sum is the sample itself, so only the rounding to
  // bytes is under test.
  const TwinRows window({row}, 0, true);
  const float one = 1.0f;
  std::vector<uint8_t> bytes(values.size()), expected(values.size());
  std::transform(values.begin(), values.end(), expected.begin(), roundSaturate<uint8_t>);
  for (const BytesKernel toBytes : {correlateRowToBytesAvx2, correlateRowToBytesPlain}) {
    if (toBytes == correlateRowToBytesAvx2 && !haveAvx2()) continue;
    toBytes(window.pointers.data(), window.twins.data(), &one, 1, 1, static_cast<int>(values.size()),
            bytes.data());
    // ASSERT stops at the first wrong byte and prints its sum, rather than reporting thousands of
    // neighbours.
    for (size_t j = 0; j < values.size(); ++j) ASSERT_EQ(bytes[j], expected[j]) << "sum " << values[j];
  }
}

}  // namespace
}  // namespace vorn
