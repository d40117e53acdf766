/*
 * Checks the path from stored polynomial coefficients to the input area that an output tile needs.
 * The polynomial tests compare evaluation along one row or column with a direct sum of powers,
 * which also serves as the reference for the area trace. The file tests write parameter files
 * under the test temp directory, compare them byte for byte, then damage them one field at a time.
 * The area tests turn image heads into frames and trace tiles through small polynomials whose
 * results can be worked out by hand or by a full scan.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/bytes.h"
#include "core/failure.h"
#include "numeric/area.h"
#include "numeric/geoparams.h"
#include "numeric/lsq.h"
#include "numeric/poly2d.h"
#include "support/files.h"

namespace vorn {
namespace {

using testing::failureText;
using testing::fileBytes;
using testing::writeBytes;

std::string tempPath(const char* name) {
  return ::testing::TempDir() + "vorn_numeric_" + name;
}

std::string failureOf(const std::string& path) {
  return failureText([&] { readGeoParams(path); });
}

// The polynomial summed term by term from its definition.
double plainValue(const double* coef, int degree, double x, double y) {
  // Degree 0 stands for the bilinear form with an x·y term, not for a constant; the triangular
  // loop below would yield coef[0] alone.
  if (degree == 0) return coef[0] + coef[1] * x + coef[2] * y + coef[3] * x * y;
  double sum = 0;
  for (int i = 0; i <= degree; ++i)
    for (int j = 0; i + j <= degree; ++j) sum += coef[xyPos(i, j)] * std::pow(x, i) * std::pow(y, j);
  return sum;
}

TEST(Polynomial, TermIndices) {
  // Each entry is {power of x, power of y, index}. Terms are ordered by total degree, then by the
  // power of y, so the index is (i + j)(i + j + 1) / 2 + j: for (0, 3) that is 6 + 3 = 9.
  const int expected[][3] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {2, 0, 3}, {1, 1, 4}, {0, 2, 5}, {0, 3, 9}};
  for (const auto& e : expected) EXPECT_EQ(xyPos(e[0], e[1]), e[2]);
  // Bilinear degree 0 has four terms, one more than degree 1, so the count does not grow steadily
  // with the degree.
  EXPECT_EQ(polynomialTermCount(0), 4);
  EXPECT_EQ(polynomialTermCount(1), 3);
  EXPECT_EQ(polynomialTermCount(3), 10);
}

// Row-wise evaluation through the derived 1-D polynomials against the plain 2-D sum, both ways.
TEST(Polynomial, DerivedRowsMatchThePlainSum) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> value(-2, 2);
  for (int degree : {0, 1, 2, 3, 5}) {
    const int terms = polynomialTermCount(degree);
    // Two polynomials lie back to back: the row's terms first, the column's from coef + terms on.
    std::vector<double> coef(2 * terms);
    for (double& c : coef) c = value(random);
    std::vector<CoefficientPair> pairs(pairCount(degree));
    for (const double fixed : {-1.5, 0.0, 0.75}) {
      // Here y is held fixed and t runs along x; after derivePairsInY the roles swap, and so do
      // the last two arguments of plainValue.
      derivePairsInX(coef, degree, fixed, pairs);
      for (const double t : {-2.0, 0.5, 3.0}) {
        const InputPosition p = evaluatePairs(pairs, t);
        EXPECT_NEAR(p.row, plainValue(coef.data(), degree, t, fixed), 1e-9) << degree;
        EXPECT_NEAR(p.column, plainValue(coef.data() + terms, degree, t, fixed), 1e-9) << degree;
      }
      derivePairsInY(coef, degree, fixed, pairs);
      for (const double t : {-2.0, 0.5, 3.0}) {
        const InputPosition p = evaluatePairs(pairs, t);
        EXPECT_NEAR(p.row, plainValue(coef.data(), degree, fixed, t), 1e-9) << degree;
        EXPECT_NEAR(p.column, plainValue(coef.data() + terms, degree, fixed, t), 1e-9) << degree;
      }
      std::vector<double> single(pairCount(degree));
      deriveXPolynormial(coef.data(), single.data(), fixed, degree);
      // With y fixed, the bilinear form becomes (c0 + c2·y) + (c1 + c3·y)·x, a line in x, so
      // degree 0 has to be evaluated as degree 1.
      EXPECT_NEAR(calcPolynormial(single.data(), 1.25, degree == 0 ? 1 : degree),
                  plainValue(coef.data(), degree, 1.25, fixed), 1e-9);
      deriveYPolynormial(coef.data(), single.data(), fixed, degree);
      EXPECT_NEAR(calcPolynormial(single.data(), 1.25, degree == 0 ? 1 : degree),
                  plainValue(coef.data(), degree, fixed, 1.25), 1e-9);
    }
  }
}

TEST(Polynomial, PairCountFollowsN) {
  const CoefficientPair pairs[3] = {{1, 10}, {2, 20}, {3, 30}};
  double out[2];
  // The third argument counts doubles, not pairs: 6 uses three pairs and 4 uses two. The second
  // members sum into out[0] and the first into out[1], giving 170 and 17 at t = 2.
  calcPolynormial2(pairs, 2, 6, out);
  EXPECT_EQ(out[0], 10 + 20 * 2 + 30 * 4);
  EXPECT_EQ(out[1], 1 + 2 * 2 + 3 * 4);
  calcPolynormial2(pairs, 2, 4, out);
  EXPECT_EQ(out[0], 10 + 20 * 2);
  // A count of 2 still includes the linear term, so out[1] is 5 rather than 1.
  calcPolynormial2(pairs, 2, 2, out);
  EXPECT_EQ(out[1], 1 + 2 * 2);
}

TEST(GeoParamsFile, WritesTheExpectedBytes) {
  const std::string path = tempPath("deg1.geo");
  const double row[3] = {0, 0.5, -2}, column[3] = {0, 3, 0.25};
  ASSERT_EQ(putGeoParams(path.c_str(), 10, 20, 50, 100, 3, 1, row, column), 1);
  EXPECT_EQ(row[0], 0);  // the caller's arrays stay as they were
  // The layout is 8 bytes of magic, four doubles from 8, the term count at 40, the degree at 44
  // and the coefficients from 48: 48 + 6 · 8 = 96 bytes.
  std::vector<uint8_t> expected(96);
  std::memcpy(expected.data(), "GOERECHD", 8);
  const double head[] = {10, 20, 50, 100};
  for (int i = 0; i < 4; ++i) putField(&expected[8 + 8 * i], head[i], Endian::little);
  putField<int32_t>(&expected[40], 3, Endian::little);
  putField<int32_t>(&expected[44], 1, Endian::little);
  // The means are folded into the constant terms on writing: the row's 0 becomes 100 and the
  // column's 0 becomes 50. The other coefficients are stored as given.
  const double coef[] = {100, 0.5, -2, 50, 3, 0.25};
  for (int i = 0; i < 6; ++i) putField(&expected[48 + 8 * i], coef[i], Endian::little);
  EXPECT_EQ(fileBytes(path), expected);

  const GeoParams back = readGeoParams(path);
  EXPECT_EQ(back.degree, 1);
  EXPECT_EQ(back.nTerms, 3);
  EXPECT_EQ(back.meanColumn, 50);
  EXPECT_EQ(std::vector<double>(back.coef, back.coef + 6), std::vector<double>(coef, coef + 6));

  const double bilinear[4] = {1, 2, 3, 4};
  // Four terms for each polynomial give 48 + 8 · 8 = 112 bytes.
  ASSERT_EQ(putGeoParams(path.c_str(), 0, 0, 0, 0, 4, 0, bilinear, bilinear), 1);
  EXPECT_EQ(fileBytes(path).size(), 112u);
  EXPECT_EQ(readGeoParams(path).degree, 0);
  ::unlink(path.c_str());
}

TEST(GeoParamsFile, RefusesDamagedFiles) {
  const std::string path = tempPath("bad.geo");
  const double row[3] = {1, 2, 3};
  ASSERT_EQ(putGeoParams(path.c_str(), 0, 0, 0, 0, 3, 1, row, row), 1);
  const std::vector<uint8_t> good = fileBytes(path);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<Case> cases;
  // 40 bytes end just before the term count; the next case lacks only the last byte of the last
  // coefficient.
  cases.push_back({"short head", std::vector<uint8_t>(good.begin(), good.begin() + 40), " read error."});
  cases.push_back({"short coefficients", std::vector<uint8_t>(good.begin(), good.end() - 1), " read error."});
  // Works on a copy, so each case differs from the good file in exactly one byte.
  auto changed = [&](size_t at, uint8_t v) {
    std::vector<uint8_t> b = good;
    b[at] = v;
    return b;
  };
  cases.push_back({"magic", changed(0, 'X'), " is not a georectification parameter file."});
  cases.push_back({"degree 15", changed(44, 15), " is not a georectification parameter file."});
  // Byte 47 is the top byte of the little-endian degree, so 0x80 there sets the sign bit. Byte 43
  // does the same job for the term count below, where 0x7f makes it huge but positive.
  cases.push_back({"negative degree", changed(47, 0x80), " is not a georectification parameter file."});
  // Degree 1 needs three terms, so a count of 4 contradicts it although both numbers are plausible
  // alone.
  cases.push_back({"terms not of the degree", changed(40, 4), " is not a georectification parameter file."});
  cases.push_back({"huge term count", changed(43, 0x7f), " is not a georectification parameter file."});
  for (const Case& c : cases) {
    writeBytes(path, c.bytes);
    EXPECT_EQ(failureOf(path), path + c.message) << c.what;
    GeoParams out;
    // The same damage that makes readGeoParams fail with a message must come back from
    // getGeoParams as a plain 0.
    EXPECT_EQ(getGeoParams(path.c_str(), &out), 0) << c.what;
  }
  ::unlink(path.c_str());
  EXPECT_EQ(failureOf(path), path + " open error.");
}

ImageHead headOf(int left, int top, int rows, int columns) {
  ImageHead h{};
  h.left = left;
  h.top = top;
  h.rows = rows;
  h.columns = columns;
  // The cell sizes differ, so a mix-up of the two axes would change the expected values.
  h.x0 = 1000;
  h.y0 = 5000;
  h.dx = 2;
  h.dy = 3;
  return h;
}

TEST(ImageAreas, FramesOfAHead) {
  const ImageHead h = headOf(10, 20, 30, 40);
  const ImageArea a = imageArea(h);
  EXPECT_EQ(a.firstColumn, 10);
  // Last positions are inclusive: 10 + 40 - 1 = 49 for columns and 20 + 30 - 1 = 49 for rows.
  EXPECT_EQ(a.lastColumn, 49);
  EXPECT_EQ(a.lastRow, 49);
  const MapArea m = mapFrame(h);
  EXPECT_EQ(m.lastColumnX, 1000 + 39 * 2);
  // Map Y falls as rows go down, here to 4913. In the pixel frame Y is the row number and grows
  // downwards, hence the cell height of -1.
  EXPECT_EQ(m.lastRowY, 5000 - 29 * 3);
  const MapArea p = pixelFrame(h);
  EXPECT_EQ(p.firstRowY, 20);
  EXPECT_EQ(p.lastRowY, 49);
  EXPECT_EQ(p.cellHeight, -1);
}

GeoParams identity(double xOrigin, double yOrigin) {
  // With the terms in the order 1, x, y, the row polynomial returns y and the column polynomial x.
  // Using the origins as means as well cancels the shift: x = 9 with origin 30 gives -21 + 30 = 9.
  const double row[3] = {0, 0, 1}, column[3] = {0, 1, 0};
  return makeGeoParamsRecord(xOrigin, yOrigin, xOrigin, yOrigin, 1, row, column);
}

TEST(ImageAreas, IdentityTracesTheTileItself) {
  const ImageHead out = headOf(5, 7, 100, 80);
  const GeoParams params = identity(30, 40);
  MapArea tile;
  ImageArea input;
  const MapArea frame = pixelFrame(out);
  const ImageArea outArea = imageArea(out);
  const ImageArea inArea{0, 0, 1000, 1000};
  // Row 17 and column 9 count in the same frame as the head's top and left, not from its corner.
  // The tile of 12 rows and 21 columns therefore ends at row 28 and column 29.
  EXPECT_EQ(GetInputArea(&params, &tile, &input, &frame, &outArea, &inArea, 17, 9, 12, 21, 0), 12 * 21);
  EXPECT_EQ(input.firstColumn, 9);
  EXPECT_EQ(input.lastColumn, 29);
  EXPECT_EQ(input.firstRow, 17);
  EXPECT_EQ(input.lastRow, 28);
}

// The border trace against a plain scan of every position of the tile, for a polynomial that
// is monotonic there (so the border holds the extremes).
TEST(ImageAreas, TraceMatchesAFullScan) {
  // Relative to the origin, x runs from -40 to 23 and y from 22.5 to 140. There the row grows with
  // both x and y, while the column grows with x and falls with y, so no extreme lies inside the
  // tile.
  const double row[6] = {3, 0.1, 1.2, 0, 0.001, 0}, column[6] = {-4, 0.9, -0.2, 0.002, 0, 0};
  const GeoParams params = makeGeoParamsRecord(50, 60, 0, 0, 2, row, column);
  MapArea tile{};
  tile.firstColumnX = 10;
  tile.lastColumnX = 73;
  tile.firstRowY = 200;
  tile.lastRowY = 200 - 47 * 2.5;
  tile.cellWidth = 1;
  tile.cellHeight = 2.5;
  // Starts inside out, so the first position scanned replaces all four bounds.
  ImageArea scan{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
  for (int i = 0; i < 48; ++i) {
    for (int j = 0; j < 64; ++j) {
      const double X = 10 + j - 50, Y = 200 - i * 2.5 - 60;
      const double r = plainValue(params.coef, 2, X, Y), c = plainValue(params.coef + 6, 2, X, Y);
      // Lower bounds round down and upper bounds round up, so the area covers the pixels on both
      // sides of a fractional position.
      scan.firstRow = std::min<int>(scan.firstRow, std::floor(r));
      scan.lastRow = std::max<int>(scan.lastRow, std::ceil(r));
      scan.firstColumn = std::min<int>(scan.firstColumn, std::floor(c));
      scan.lastColumn = std::max<int>(scan.lastColumn, std::ceil(c));
    }
  }
  const ImageArea traced = traceInputArea(params, tile);
  EXPECT_EQ(traced.firstRow, scan.firstRow);
  EXPECT_EQ(traced.lastRow, scan.lastRow);
  EXPECT_EQ(traced.firstColumn, scan.firstColumn);
  EXPECT_EQ(traced.lastColumn, scan.lastColumn);
}

TEST(ImageAreas, DegenerateFramesAndWildPolynomialsEnd) {
  // The corners coincide and the cell sizes stay 0, so the only position is (3, 4), which the
  // identity maps to a single pixel.
  MapArea flat{};
  flat.firstColumnX = flat.lastColumnX = 3;
  flat.firstRowY = flat.lastRowY = 4;
  const GeoParams params = identity(0, 0);
  const ImageArea one = traceInputArea(params, flat);
  EXPECT_EQ(areaPixels(one), 1);

  // The value is 1e308 · (1 + x + y): finite at (0, 0), but already past the range of double at
  // (1, 0). Even the finite corner is far beyond int, so the bounds must come out ordered without
  // a direct conversion.
  const double wild[3] = {1e308, 1e308, 1e308};
  const GeoParams overflow = makeGeoParamsRecord(0, 0, 0, 0, 1, wild, wild);
  MapArea tile{};
  tile.firstColumnX = 0;
  tile.lastColumnX = 10;
  tile.firstRowY = 10;
  tile.lastRowY = 0;
  tile.cellWidth = 1;
  tile.cellHeight = 1;
  const ImageArea a = traceInputArea(overflow, tile);  // infinite everywhere but at one corner
  EXPECT_LE(a.firstRow, a.lastRow);
  EXPECT_GT(areaPixels(a), 0);
  const ImageArea clipped = clipArea(a, {0, 0, 99, 99});
  EXPECT_LE(areaPixels(clipped), 100 * 100);
}

}  // namespace
}  // namespace vorn
