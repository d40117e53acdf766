/*
 * Runs the georeferencing command on small in-memory images and checks its resampling kernels one
 * by one. A command test registers input and output images under tags, describes the warp by a
 * parameter file or an "@" word, calls the entry point and then reads the output band or the
 * captured console text. Expected pixels are literal tables or come from a slow direct evaluation
 * of the polynomials. The kernel tests need no image store: they feed the same arrays to a fast
 * kernel and to a plain twin or a rule written out in the test, mostly demanding exactly equal
 * results.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "numeric/area.h"
#include "numeric/geoparams.h"
#include "numeric/poly2d.h"
#include "support/app_fixture.h"
#include "transform/georef_kernels.h"

// Answers 1 when the run succeeds and 0 when it refuses; the tests below rely on both values.
extern "C" int georefRimgAp(const char* prog, int argc, const char** argv);

namespace vorn {
namespace {

using testing::band;
using testing::ConsoleCapture;
using testing::memoryImage;
using testing::run;

// Images live in a store outside the fixture and are found by tag, so each test has to give back
// "gin" and "gout" before the tags are used again.
class Georef : public ::testing::Test {
 protected:
  // Tests that loop over cases also call this by hand at the end of a pass, so it runs once more
  // after the last pass, when the images are closed and the parameter file is gone.
  void TearDown() override {
    testing::closeImages({"gin", "gout"});
    if (!file.empty()) std::remove(file.c_str());
  }
  std::string writeParams(const GeoParams& p) {
    char path[] = "/tmp/vorn-georef-XXXXXX";
    // mkstemp creates the file and writes the final name into path; the descriptor is closed at
    // once because writeGeoParams opens the file by name.
    close(mkstemp(path));
    writeGeoParams(path, p);
    // Only the latest name is remembered for removal, so call writeParams at most once between two
    // TearDowns.
    file = path;
    return file;
  }
  ConsoleCapture console;
  std::string file;
};

// Values stay within 0 to 250 and so fit a byte. Sample (1, 1) is 48; sample (6, 8) is 310 % 251 =
// 59.
std::vector<float> byteRamp(int rows, int columns) {
  std::vector<float> v;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) v.push_back(static_cast<float>((r * 37 + c * 11) % 251));
  }
  return v;
}

// The plain form: the 2-D polynomials term by term, samples straight from the image.
double plainValue(RAMImage* in, const GeoParams& p, const MapArea& frame, const ImageArea& outArea, int row,
                  int column, bool bilinear) {
  const double x = frame.firstColumnX + (column - outArea.firstColumn) * frame.cellWidth - p.xOrigin;
  // Rows count downwards while map y grows upwards, hence the subtraction here and the addition
  // for x.
  const double y = frame.firstRowY - (row - outArea.firstRow) * frame.cellHeight - p.yOrigin;
  double r = 0, c = 0;
  for (int i = 0; i <= p.degree; ++i) {
    // The bound i + j <= degree gives the terms of a full polynomial: 6 for degree 2.
    for (int j = 0; i + j <= p.degree; ++j) {
      const double term = std::pow(x, i) * std::pow(y, j);
      // One array holds both polynomials: the row's nTerms coefficients first, then the column's.
      r += p.coef[xyIndex(i, j)] * term;
      c += p.coef[p.nTerms + xyIndex(i, j)] * term;
    }
  }
  const ImageHead& h = in->imageHead;
  const auto sample = [&](double yy, double xx) -> double {
    // Positions are scene coordinates, so the limits include the image's own corner. Testing
    // before the cast matters: truncation would turn -0.5 into column 0.
    if (yy < h.top || yy >= h.top + h.rows || xx < h.left || xx >= h.left + h.columns) return 0;
    return getFloatPixelValue(in, static_cast<int>(xx) - h.left, static_cast<int>(yy) - h.top, 0);
  };
  // At 2.5 the sum v + 0.5 is the whole number 3, and a last-bit difference in the position
  // decides between samples 2 and 3. NAN tells the caller to skip such a pixel.
  const auto nearHalf = [](double v) { return std::fabs(v + 0.5 - std::round(v + 0.5)) < 1e-9; };
  if (!bilinear && (nearHalf(r) || nearHalf(c))) return NAN;  // either neighbour is right
  if (!bilinear) return sample(std::floor(r + 0.5), std::floor(c + 0.5));
  const double a = std::floor(c), b = std::floor(r), fx = c - a, fy = r - b;
  // A neighbour outside the input enters as 0 with its full weight, so values fade at the border:
  // half a column past the last one, half the sample remains.
  return sample(b, a) * (1 - fx) * (1 - fy) + sample(b, a + 1) * fx * (1 - fy) +
         sample(b + 1, a) * (1 - fx) * fy + sample(b + 1, a + 1) * fx * fy;
}

TEST_F(Georef, ADegreeTwoWarpAgreesWithTheIndependentValues) {
  // tests/data/georef/make_expected.py computed these.
  const std::vector<float> nn = {48,  59,  33,  81,  92,  103, 125, 0,   85,  59,  107, 118,
                                 129, 140, 151, 162, 74,  85,  96,  155, 166, 177, 188, 199,
                                 111, 122, 133, 144, 192, 214, 225, 236, 148, 159, 170, 181,
                                 192, 240, 0,   22,  185, 196, 207, 218, 229, 240, 37,  48};
  const std::vector<float> bi = {28,  38,  50,  64,  79,  96,  115, 29,  63,  73,  85,  99,
                                 114, 131, 151, 90,  95,  106, 118, 132, 147, 165, 184, 169,
                                 126, 136, 149, 163, 178, 196, 216, 223, 154, 165, 177, 192,
                                 208, 180, 71,  33,  181, 192, 204, 217, 202, 148, 22,  43};
  // Coefficients are ordered 1, x, y, x², xy, y². Output pixel (0, 0) has x = -3.5 and y = -2.5,
  // which gives row 0.545 and column 0.72125. Nearest neighbour takes sample (1, 1) = 48; the
  // bilinear blend is 37 · 0.545 + 11 · 0.72125 = 28.1, stored as 28.
  const double rowCoef[] = {3, 0.1, 0.9, 0.02, 0.01, -0.03};
  const double colCoef[] = {4, 1.1, -0.2, 0.015, -0.02, 0.01};
  const std::string path = writeParams(makeGeoParamsRecord(3.5, 2.5, 0, 0, 2, rowCoef, colCoef));
  memoryImage("gin", 7, 9, 1, PIXEL_BYTE, byteRamp(7, 9));
  // The fill of 99 appears in neither expected table, so a pixel the run skips is noticed.
  RAMImage* out = memoryImage("gout", 6, 8, 1, PIXEL_BYTE, std::vector<float>(48, 99));
  ASSERT_EQ(
      run(georefRimgAp, "rimage georef", {"-in", "gin", "-out", "gout", "-p", path.c_str(), "-ov", "y"}), 1)
      << console.text();
  EXPECT_EQ(band(out, 0), nn);
  ASSERT_EQ(run(georefRimgAp, "rimage georef",
                {"-in", "gin", "-out", "gout", "-p", path.c_str(), "-ov", "Y", "-rs", "bi"}),
            1);
  EXPECT_EQ(band(out, 0), bi);
}

TEST_F(Georef, RotationsTurnShiftAndCopy) {
  const std::vector<float> values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Each warp here lands on whole pixels, so both resampling methods must give the same values.
  for (const char* rs : {"NN", "BI"}) {
    memoryImage("gin", 3, 3, 1, PIXEL_BYTE, values);
    RAMImage* out = memoryImage("gout", 3, 3, 1, PIXEL_SHORT);
    ASSERT_EQ(run(georefRimgAp, "rimage georef", {"-in", "gin", "-out", "gout", "-p", "@0,1,0,0", "-rs", rs}),
              1);
    EXPECT_EQ(band(out, 0), values) << rs;
    ASSERT_EQ(run(georefRimgAp, "rimage georef", {"-in", "gin", "-out", "gout", "-p", "@90", "-rs", rs}), 1);
    // A quarter turn clockwise: the input's left column, read from the bottom up, becomes the
    // first row.
    EXPECT_EQ(band(out, 0), (std::vector<float>{7, 4, 1, 8, 5, 2, 9, 6, 3})) << rs;
    ASSERT_EQ(run(georefRimgAp, "rimage georef", {"-in", "gin", "-out", "gout", "-p", "@0,1,1,0", "-rs", rs}),
              1);
    // The output still holds the turned image, so the zeros in column 0 prove that positions
    // outside the input are written as 0 and not left alone.
    EXPECT_EQ(band(out, 0), (std::vector<float>{0, 1, 2, 0, 4, 5, 0, 7, 8})) << rs;
    // Frees both tags for the next pass.
    TearDown();
  }
}

// Each pixel takes the value on its left. Writing into the image while reading it would carry the
// first 0 along the row and give 0, 0, 0, 0.
TEST_F(Georef, AnImageResampledOntoItselfReadsTheOriginal) {
  memoryImage("gin", 1, 4, 1, PIXEL_BYTE, {1, 2, 3, 4});
  ASSERT_EQ(run(georefRimgAp, "rimage georef", {"-in", "gin", "-out", "gin", "-p", "@0,1,1,0"}), 1);
  EXPECT_EQ(band(getRAMImageByTag("gin"), 0), (std::vector<float>{0, 1, 2, 3}));
}

TEST_F(Georef, ScenePositionsAndWindowsOfTheOutput) {
  RAMImage* in = memoryImage("gin", 2, 3, 1, PIXEL_BYTE, {1, 2, 3, 4, 5, 6});
  in->imageHead.left = 100;
  in->imageHead.top = 50;
  RAMImage* out = memoryImage("gout", 4, 5, 1, PIXEL_BYTE, std::vector<float>(20, 9));
  out->imageHead.left = 99;
  out->imageHead.top = 50;
  // Row = y and column = x, so a scene position maps to itself and only the image corners and the
  // window shape the result.
  const double rowCoef[] = {0, 0, 1}, colCoef[] = {0, 1, 0};
  const std::string path = writeParams(makeGeoParamsRecord(0, 0, 0, 0, 1, rowCoef, colCoef));
  ASSERT_EQ(run(georefRimgAp, "rimage georef",
                {"-in", "gin", "-out", "gout", "-p", path.c_str(), "-ov", "Y", "-sr", "51", "-sc", "100",
                 "-r", "9"}),
            1)
      << console.text();
  // The window starts at scene row 51, column 100, that is output row 1, column 1; the 9 rows
  // asked for are cut to the 3 that exist. Input row 51 gives 4, 5, 6, scene column 103 lies past
  // the input and gives 0, and pixels outside the window keep their 9.
  EXPECT_EQ(band(out, 0), (std::vector<float>{9, 9, 9, 9, 9, 9, 4, 5, 6, 0, 9, 0, 0, 0, 0, 9, 0, 0, 0, 0}));
}

TEST_F(Georef, TilesOfALargeInputAgreeWithThePlainForm) {
  // 1100² floats and 2100² bytes exceed the 4 MiB buffer, so the window is traced in tiles.
  const struct {
    int size, pixel, outPixel;
    const char* rs;
  } cases[] = {{1100, PIXEL_FLOAT, PIXEL_FLOAT, "BI"},
               {2100, PIXEL_BYTE, PIXEL_BYTE, "BI"},
               {2100, PIXEL_BYTE, PIXEL_BYTE, "NN"},
               {2100, PIXEL_BYTE, PIXEL_FLOAT, "BI"}};
  for (const auto& c : cases) {
    std::vector<float> values(static_cast<size_t>(c.size) * c.size);
    // Neighbouring columns differ by 17 modulo 256, so a sample fetched one column off shows up.
    // The product reaches about 3.5e10, which is why the index is a size_t and not an int.
    for (size_t i = 0; i < values.size(); ++i)
      values[i] = static_cast<float>((i * 7919 + i / c.size * 13) % 256);
    RAMImage* in = memoryImage("gin", c.size, c.size, 1, c.pixel, values);
    RAMImage* out = memoryImage("gout", 97, 131, 1, c.outPixel);
    const double k = c.size / 141.7;  // no position falls on a half
    const double rowCoef[] = {c.size / 2.0, 0.05 * k, 1.1 * k, 0.0004 * k, 0.0003 * k, -0.0002 * k};
    const double colCoef[] = {c.size / 2.0, 0.98 * k, -0.07 * k, -0.0003 * k, 0.0002 * k, 0.0005 * k};
    // The origin (65, 48) is the middle pixel of the 97 × 131 output and maps to the input's
    // middle, for example (1050, 1050) at size 2100. The linear terms spread the output over most
    // of the input, so the traced window is large enough to need tiles.
    const GeoParams p = makeGeoParamsRecord(65, 48, 0, 0, 2, rowCoef, colCoef);
    const std::string path = writeParams(p);
    ASSERT_EQ(run(georefRimgAp, "rimage georef",
                  {"-in", "gin", "-out", "gout", "-p", path.c_str(), "-ov", "Y", "-rs", c.rs, "-o", "Y"}),
              1)
        << console.text();
    const std::vector<float> got = band(out, 0);
    const MapArea frame = pixelFrame(out->imageHead);
    const ImageArea area = imageArea(out->imageHead);
    const bool bilinear = std::string(c.rs) == "BI";
    int differing = 0;
    for (int r = 0; r < 97; ++r) {
      for (int col = 0; col < 131; ++col) {
        double v = plainValue(in, p, frame, area, r, col, bilinear);
        if (std::isnan(v)) continue;
        if (c.outPixel == PIXEL_BYTE) v = std::floor(v + 0.5);
        // Bytes must match exactly after rounding; floats may be 1e-3 off, since the two
        // computations sum their terms differently.
        if (std::fabs(got[static_cast<size_t>(r) * 131 + col] - v) > (c.outPixel == PIXEL_BYTE ? 0 : 1e-3)) {
          ++differing;
          // Prints the first four differences only; the count checked after the loops still covers
          // the rest.
          if (differing < 5)
            ADD_FAILURE() << r << "," << col << " " << got[static_cast<size_t>(r) * 131 + col] << " " << v;
        }
      }
    }
    EXPECT_EQ(differing, 0) << c.size << " " << c.rs;
    TearDown();
  }
}

TEST_F(Georef, BadOptionsAndParameterFiles) {
  memoryImage("gin", 2, 2, 1, PIXEL_BYTE);
  memoryImage("gout", 2, 2, 1, PIXEL_BYTE);
  GeoParams wild =
      makeGeoParamsRecord(0, 0, 0, 0, 1, std::vector<double>{0, 1, 0}, std::vector<double>{0, 0, 1});
  // Changed after the record is built, so the file claims degree 20 beside coefficients made for
  // degree 1, and the reader has to refuse it.
  wild.degree = 20;
  const std::string bad = writeParams(wild);
  // The words are bare pointers, so the strings behind them, such as bad, must outlive the table.
  const struct {
    std::vector<const char*> words;
    std::string message;
  } cases[] = {
      {{"-out", "gout", "-p", "@0"}, "input image is missing!\n"},
      {{"-in", "gin", "-p", "@0"}, "Output file is missing!\n"},
      {{"-in", "gin", "-out", "gout"}, "rectification parameter missing!\n"},
      {{"-in", "gin", "-out", "gout", "-p", "@0", "-rs", "CUBIC"}, "Illegal parameter for rs.\n"},
      {{"-in", "gin", "-out", "gout", "-p", "@0", "-ov", "maybe"}, "Illegal params for 'ov'.\n"},
      {{"-in", "gin", "-out", "nowhere", "-p", "@0"},
       "Error in open nowhere.\nOpen image file error: No such file or directory\n"},
      {{"-in", "gin", "-out", "gout", "-p", "/nonexistent/p"}, "/nonexistent/p open error."},
      {{"-in", "gin", "-out", "gout", "-p", bad.c_str()}, bad + " is not a georectification parameter file."},
      {{"-in", "gin", "-out", "gout", "-p", "@0", "-b", "3"},
       "Band pair 3:3 lies outside the 1 input and 1 output bands.\n"},
  };
  for (const auto& c : cases) {
    console.clear();
    EXPECT_EQ(run(georefRimgAp, "rimage georef", c.words), 0);
    // The whole console text is compared, so an additional message fails the case too; that is why
    // the console is cleared before each run.
    EXPECT_EQ(console.text(), c.message);
  }
}

TEST_F(Georef, ScaleZeroAndWildPositionsGiveZero) {
  memoryImage("gin", 3, 3, 1, PIXEL_BYTE, std::vector<float>(9, 7));
  RAMImage* out = memoryImage("gout", 3, 3, 1, PIXEL_BYTE, std::vector<float>(9, 5));
  // Scale 0 leaves no usable position, yet the run succeeds and replaces the fill of 5 with zeros.
  ASSERT_EQ(run(georefRimgAp, "rimage georef", {"-in", "gin", "-out", "gout", "-p", "@0,0"}), 1)
      << console.text();
  EXPECT_EQ(band(out, 0), std::vector<float>(9, 0));
  ASSERT_EQ(run(georefRimgAp, "rimage georef", {"-in", "gin", "-out", "gout", "-p", "@0,1e-30", "-rs", "BI"}),
            1);
  // Positions are divided by the scale: the centre pixel still meets the centre sample, while its
  // neighbours land about 1e30 pixels away, far outside the range of an int, and must come out as
  // 0.
  EXPECT_EQ(band(out, 0), (std::vector<float>{0, 0, 0, 0, 7, 0, 0, 0, 0}));
}

// The positions of a stretch of a row against Horner's rule for each position alone, for the
// counts with kernels of their own and one beyond them.
TEST(GeorefKernels, RowPositionsAreHornersRuleBitForBit) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> value(-3.0, 3.0);
  for (int count : {2, 3, 4, 5, 15}) {
    std::vector<CoefficientPair> pairs(static_cast<size_t>(count));
    for (CoefficientPair& p : pairs) p = {value(random) * 1000, value(random) / 7};
    for (int n : {1, 7, 301}) {
      const double t0 = value(random) * 400, step = value(random);
      // A nonzero start checks that positions count from t0 and not from the beginning of the
      // stretch.
      const int first = n == 7 ? 1021 : 0;
      std::vector<double> col(static_cast<size_t>(n)), row(col.size());
      rowPositions(pairs.data(), count, t0, step, first, n, col.data(), row.data());
      for (int i = 0; i < n; ++i) {
        // The parameter is computed afresh from the index. Adding step repeatedly would gather
        // rounding errors and break the exact comparison below.
        const double t = t0 + static_cast<double>(first + i) * step;
        double c = pairs[count - 1].column, r = pairs[count - 1].row;
        for (int k = count - 2; k >= 0; --k) {
          c = c * t + pairs[k].column;
          r = r * t + pairs[k].row;
        }
        ASSERT_EQ(col[static_cast<size_t>(i)], c) << count << " " << n << " " << i;
        ASSERT_EQ(row[static_cast<size_t>(i)], r) << count << " " << n << " " << i;
      }
    }
  }
}

// Bilinear samples of a byte tile, into bytes and floats, against the rule for one position:
// 0 where no neighbour lies in the input (or the position is not finite), the old value where
// the input has neighbours the tile lacks, else the blend of the tile's samples, bytes rounding
// halves away from zero. The positions fall inside, on the tile's edges, in the input beyond the
// tile, outside the input, on whole pixels and on halves of the blend, and in whole runs within
// the tile.
TEST(GeorefKernels, BilinearSamplesOfBytesFollowTheRuleForEachPosition) {
  std::mt19937 random(3);
  TileBuffer<uint8_t> tile;
  // The tile covers columns 10 to 49 and rows 20 to 49 of the input, whose limits ix0 to ix1 and
  // iy0 to iy1 are inclusive.
  tile.x0 = 10, tile.y0 = 20, tile.width = 40, tile.height = 30;
  tile.ix0 = 0, tile.iy0 = 15, tile.ix1 = 60, tile.iy1 = 49;  // the tile ends at the input's bottom row
  tile.data.assign(tileBufferSize(tile.width, tile.height), 0);
  for (int i = 0; i < tile.width * tile.height; ++i) tile.data[static_cast<size_t>(i)] = random() % 256;
  std::fill_n(tile.data.begin(), 3 * tile.width, 255);  // blends of the brightest samples stay 255
  std::uniform_real_distribution<double> x(0.0, 65.0), y(10.0, 55.0);
  std::uniform_real_distribution<double> heldX(10.0, 48.0), heldY(20.0, 48.0);
  std::vector<double> col, row;
  for (int i = 0; i < 600; ++i) {  // whole runs of positions with every neighbour in the tile
    col.push_back(i == 0 ? 10.0 : heldX(random));
    row.push_back(i == 1 ? 20.0 : heldY(random));
  }
  for (int i = 0; i < 997; ++i) {
    col.push_back(x(random));
    row.push_back(y(random));
  }
  const double nan = std::nan(""), infinity = HUGE_VAL;
  // Pairs each listed column with each listed row, so edges, halves and non-finite values also
  // meet one another.
  for (double c : {10.0, 48.5, 49.0, 9.5, -1.0, -0.5, 60.0, 61.0, nan, infinity}) {
    for (double r : {20.0, 20.5, 48.75, 49.0, 50.0, 14.0, 14.5, nan, -infinity}) {
      col.push_back(c);
      row.push_back(r);
    }
  }
  const int n = static_cast<int>(col.size());
  const auto expected = [&](int i, double old) -> double {
    const double c = col[static_cast<size_t>(i)] - 10, r = row[static_cast<size_t>(i)] - 20;
    const double a = std::floor(c), b = std::floor(r);
    // Relative to the tile, input columns 0 to 60 are -10 to 50. One less is allowed, because a
    // position just left of the input still has its right neighbour inside. NaN fails each
    // comparison and so gives 0.
    const bool near = a >= -11 && a <= 50 && b >= -6 && b <= 29;
    if (!near) return 0;
    // A missing neighbour counts even with weight 0: column 49.0 needs column 50, which the tile
    // lacks, so the old value stays.
    if (a < 0 || a + 1 >= 40 || b < 0 || b + 1 >= 30) return old;
    const auto s = [&](double yy, double xx) {
      return static_cast<double>(tile.data[static_cast<size_t>(yy * 40 + xx)]);
    };
    const double fx = c - a, fy = r - b;
    return s(b, a) * (1 - fx) * (1 - fy) + s(b, a + 1) * fx * (1 - fy) + s(b + 1, a) * (1 - fx) * fy +
           s(b + 1, a + 1) * fx * fy;
  };
  // The fill of 77 stands for the old value that expected() returns where the tile lacks a
  // neighbour.
  std::vector<uint8_t> bytes(static_cast<size_t>(n), 77);
  std::vector<float> floats(static_cast<size_t>(n), 77.0f);
  resampleRow(tile, Resampling::bilinear, col.data(), row.data(), n, bytes.data());
  resampleRow(tile, Resampling::bilinear, col.data(), row.data(), n, floats.data());
  for (int i = 0; i < n; ++i) {
    const double v = expected(i, 77);
    const double whole = std::trunc(v);
    // Halves are judged on the fraction and not by floor(v + 0.5), where the addition itself can
    // round a value just below a half upwards. The cap at 255 covers blends of bright samples
    // whose weights sum to slightly more than 1.
    const double rounded = std::min(whole + (v - whole >= 0.5 ? 1 : 0), 255.0);
    ASSERT_EQ(bytes[static_cast<size_t>(i)], rounded)
        << col[static_cast<size_t>(i)] << "," << row[static_cast<size_t>(i)];
    ASSERT_EQ(floats[static_cast<size_t>(i)], static_cast<float>(v))
        << col[static_cast<size_t>(i)] << "," << row[static_cast<size_t>(i)];
  }
}

// The held test and indices of the vector kernel against its plain twin: runs inside the tile, on
// its first and last held columns and rows, of every length up to a few vectors, and runs that
// hold one position beyond the tile, or one that is not finite, which both refuse.
TEST(GeorefKernels, HeldIndicesMatchTheirPlainTwin) {
  std::mt19937 random(11);
  TileBuffer<uint8_t> tile;
  tile.x0 = 100, tile.y0 = -3, tile.width = 50, tile.height = 20;
  const TileGeometry g = geometryOf(tile);
  std::uniform_real_distribution<double> x(100.0, 148.0), y(-3.0, 15.0);
  // The limit applies to the position itself: 148 = x0 + width - 2 is the last column held, so
  // 148.0001 is refused although its neighbours 148 and 149 lie in the tile.
  const double beyond[] = {99.999, 148.0001, std::nan(""), HUGE_VAL};
  for (int m : {1, 3, 4, 7, 8, 13, 256}) {
    // Pass -1 puts in no bad position; the others place one inside the run, for instance at index
    // 5 of 8, so that testing just the first position would not do.
    for (int refused = -1; refused < 4; ++refused) {
      std::vector<double> col(static_cast<size_t>(m)), row(col.size());
      for (int i = 0; i < m; ++i) {
        col[static_cast<size_t>(i)] = i % 5 == 0 ? 100.0 : i % 5 == 1 ? 148.0 : x(random);
        row[static_cast<size_t>(i)] = i % 3 == 0 ? -3.0 : i % 3 == 1 ? 15.0 : y(random);
      }
      if (refused >= 0) col[static_cast<size_t>(m - 1 - m / 3)] = beyond[refused];
      std::vector<int> at(col.size()), atPlain(col.size());
      std::vector<double> fx(col.size()), fy(col.size()), fxPlain(col.size()), fyPlain(col.size());
      const bool held = heldBilinearIndices(g, col.data(), row.data(), m, at.data(), fx.data(), fy.data());
      ASSERT_EQ(held, heldBilinearIndicesPlain(g, col.data(), row.data(), m, atPlain.data(), fxPlain.data(),
                                               fyPlain.data()));
      ASSERT_EQ(held, refused < 0) << m << " " << refused;
      // After a refusal the output arrays are not compared; callers should not count on their
      // contents.
      if (!held) continue;
      EXPECT_EQ(at, atPlain) << m;
      EXPECT_EQ(fx, fxPlain) << m;
      EXPECT_EQ(fy, fyPlain) << m;
    }
  }
}

// Neighbour pairs by the vector kernel against the plain loads: indices that step about a pixel
// and move down a row now and then (so that some windows hold their four and others do not),
// four that reach the farthest pair a window holds and one beyond, scattered ones, the last pixel
// and the zero samples, in runs with and without a tail.
TEST(GeorefKernels, NeighbourPairsMatchTheirPlainTwin) {
  std::mt19937 random(13);
  const int width = 64, height = 40;
  std::vector<uint8_t> data(tileBufferSize(width, height), 0);
  for (int i = 0; i < width * height; ++i) data[static_cast<size_t>(i)] = static_cast<uint8_t>(random());
  // last is 2494, the highest index whose four neighbours fit: 2494 + 65 = 2559, the final sample.
  // zero points just past the image into the zero samples that tileBufferSize adds, which must
  // also hold the pair one row further on.
  const int last = (height - 2) * width + width - 2, zero = width * height;
  for (int m : {5, 8, 61, 256}) {
    for (const char* kind : {"stepping", "wide", "scattered", "ends"}) {
      std::vector<int> at(static_cast<size_t>(m));
      double c = 3.3, r = 1.7;
      for (int i = 0; i < m; ++i) {
        if (std::string(kind) == "stepping") {
          // Steps of 1.05 keep four neighbours within a few bytes until the row changes and the
          // index jumps by 64.
          c = c + 1.05 > width - 2 ? 0.4 : c + 1.05;
          r = r + 0.13 > height - 2 ? 0 : r + 0.13;
          at[static_cast<size_t>(i)] = static_cast<int>(r) * width + static_cast<int>(c);
        } else if (std::string(kind) == "wide") {  // four a window, 14 and 15 apart at most
          // A pair at offset 14 uses bytes 14 and 15, the end of a 16-byte window; at offset 15 it
          // needs byte 16 and no longer fits.
          const int offsets[] = {0, 4, 9, 14, 0, 5, 10, 15};
          at[static_cast<size_t>(i)] = (i / 4 * 37) % (last - 15) + offsets[i % 8];
        } else if (std::string(kind) == "scattered") {
          at[static_cast<size_t>(i)] = static_cast<int>(random() % static_cast<unsigned>(last + 1));
        } else {
          at[static_cast<size_t>(i)] = i % 3 == 0 ? zero : i % 3 == 1 ? last : last - 13;
        }
      }
      std::vector<uint32_t> top(at.size()), bottom(at.size()), topPlain(at.size()), bottomPlain(at.size());
      fetchBytePairs(data.data(), width, at.data(), m, top.data(), bottom.data());
      fetchBytePairsPlain(data.data(), width, at.data(), m, topPlain.data(), bottomPlain.data());
      EXPECT_EQ(top, topPlain) << kind << " " << m;
      EXPECT_EQ(bottom, bottomPlain) << kind << " " << m;
    }
  }
}

// Held blends into bytes by the vector kernel (which rounds a float blend where it lies clear of
// a half) against the blend in double: random samples and weights; whole and half weights;
// weights that put the blend within a millionth of a half, on either side; the brightest
// samples; runs with a tail.
TEST(GeorefKernels, HeldBlendsMatchTheirPlainTwin) {
  std::mt19937 random(17);
  std::uniform_real_distribution<double> weight(0.0, 1.0);
  std::vector<uint32_t> top, bottom;
  std::vector<double> fx, fy;
  const auto add = [&](int s00, int s01, int s10, int s11, double x, double y) {
    // The left sample goes into the low byte and the right one into the next, the layout that
    // fetchBytePairs delivers.
    top.push_back(static_cast<uint32_t>(s00 | s01 << 8));
    bottom.push_back(static_cast<uint32_t>(s10 | s11 << 8));
    fx.push_back(x);
    fy.push_back(y);
  };
  for (int i = 0; i < 4000; ++i)
    add(random() % 256, random() % 256, random() % 256, random() % 256, weight(random), weight(random));
  // In float the weight just below 1 becomes exactly 1 and 1e-300 becomes 0, so these entries test
  // the conversion of weights as well.
  const double whole[] = {0.0, 0.5, 0.25, 0.75, std::nextafter(1.0, 0.0), 1e-300};
  for (double x : whole) {
    for (double y : whole) {
      for (int i = 0; i < 8; ++i) add(random() % 256, random() % 256, random() % 256, random() % 256, x, y);
      add(255, 255, 255, 255, x, y);
      // With x = 0.5 the blend is exactly 3.5, a true half that has to round to 4.
      add(3, 4, 3, 4, x, y);
    }
  }
  for (int k = -8; k <= 8; ++k) {  // s00 + fx·(s01 − s00) within 8e-6 of 10.5
    const double x = 0.5 + k * 1e-6;
    add(10, 11, 10, 11, x, weight(random));
    add(10, 11, 10, 11, x, 0.0);
    // Floats near 200 are about 1.5e-5 apart and cannot tell 200.5 from a value 1e-7 below it, so
    // only a blend in double rounds these correctly.
    add(200, 201, 200, 201, 0.5, 0.5 + k * 1e-7);
    add(200, 200, 201, 201, weight(random), 0.5 + k * 1e-7);
  }
  // The short runs reuse the first 7 and 9 entries, lengths that leave a remainder after whole
  // vectors.
  for (int m : {static_cast<int>(fx.size()), 7, 9}) {
    std::vector<uint8_t> out(static_cast<size_t>(m)), plain(out.size());
    blendHeldBytes(top.data(), bottom.data(), fx.data(), fy.data(), m, out.data());
    blendHeldBytesPlain(top.data(), bottom.data(), fx.data(), fy.data(), m, plain.data());
    for (int i = 0; i < m; ++i) {
      ASSERT_EQ(out[static_cast<size_t>(i)], plain[static_cast<size_t>(i)])
          << i << " " << fx[static_cast<size_t>(i)] << " " << fy[static_cast<size_t>(i)];
    }
  }
}

}  // namespace
}  // namespace vorn
