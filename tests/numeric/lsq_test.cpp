/*
 * Checks least-squares fitting, the symmetric matrix sweep beneath it, and correlation of byte
 * images. Fits are compared with frozen reference numbers, with data whose answer is exact, and
 * with the same fit assembled step by step from the exported functions. The sweep is held against
 * an independent elimination solver, since its results can be stated as a linear system.
 * Correlation is tested on short vectors and by finding a patch cut from a random image. Random
 * data comes from fixed seeds, so each run sees the same generator output.
 */
#include "numeric/lsq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "numeric/correlation.h"
#include "vorn/numeric.h"

namespace vorn {
namespace {

// Plain Gaussian elimination with partial pivoting: solves A·X = B for a k × k A and m columns.
std::vector<double> directSolve(std::vector<double> A, std::vector<double> B, int k, int m) {
  // Each column is cleared above and below the pivot, so A ends up diagonal and no back
  // substitution is needed. A must be non-singular, because the pivot is a divisor.
  for (int col = 0; col < k; ++col) {
    int best = col;
    for (int r = col + 1; r < k; ++r)
      if (std::fabs(A[r * k + col]) > std::fabs(A[best * k + col])) best = r;
    for (int j = 0; j < k; ++j) std::swap(A[col * k + j], A[best * k + j]);
    // The right-hand sides move with their row; otherwise the equations would be paired with the
    // wrong values.
    for (int j = 0; j < m; ++j) std::swap(B[col * m + j], B[best * m + j]);
    for (int r = 0; r < k; ++r) {
      if (r == col) continue;
      const double f = A[r * k + col] / A[col * k + col];
      for (int j = 0; j < k; ++j) A[r * k + j] -= f * A[col * k + j];
      for (int j = 0; j < m; ++j) B[r * m + j] -= f * B[col * m + j];
    }
  }
  for (int r = 0; r < k; ++r)
    for (int j = 0; j < m; ++j) B[r * m + j] /= A[r * k + r];
  return B;
}

std::vector<double> randomSymmetric(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-1, 1);
  std::vector<double> G(n * n), M(n * n);
  for (double& g : G) g = value(random);
  // Forms the product of G transposed with G, which is symmetric and has no negative eigenvalues,
  // as a matrix of normal equations does.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int l = 0; l < n; ++l) M[i * n + j] += G[l * n + i] * G[l * n + j];
  return M;
}

TEST(LeastSquares, CubicFitMatchesNumpy) {
  // Frozen from tests/data/numeric/lstsq.py.
  const double expected[] = {3.5490801649793893, 0.714642590767871, 0.011746028019814905,
                             -0.005605182229607708};
  const int n = 20;
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = i * 0.7 - 2;
    // A scattered but repeatable y: for i = 2, 148 mod 101 = 47 gives 4.7. The cubic cannot pass
    // through all points, so the residual variance is tested too.
    y[i] = ((i * i * 37) % 101) / 10.0;
  }
  const PolynomialFit fit = fitPolynomial(x, y, 3);
  ASSERT_TRUE(fit.ok);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(fit.coefficients[i], expected[i], 1e-10 * (1 + std::fabs(expected[i])));
  EXPECT_NEAR(fit.residualVariance, 5.4626377915260145, 1e-9);

  // The same through the exported names, as the per-pixel regression calls them.
  double M[16] = {}, sums[5] = {}, t[5], coef[4], work[7];
  // Slot 0 of sums collects the constant term and so counts the samples; x, x², x³ and y follow. M
  // is 4 × 4 because y is treated as one more variable after the three powers.
  for (int i = 0; i < n; ++i) partial_normal_matrix(x[i], y[i], 3, M, sums, t);
  // This must follow the last sample and precede the solve: it turns the sums into means and M
  // into covariances. Passing sums + 1 leaves the count out.
  normal_matrix(4, static_cast<int>(sums[0]), M, sums + 1);
  ASSERT_EQ(::resolve(M, 3, 4, work), 1);
  get_reg_coef(coef, M, sums, 4);
  // Exact equality is intended: both routes have to perform the same arithmetic, not just agree
  // within a tolerance.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(coef[i], fit.coefficients[i]);
}

TEST(LeastSquares, SurfaceFitMatchesNumpy) {
  const double expectedU[] = {100.62800351424053,    1.9204987352911365,   -0.5590408948855323,
                              -0.012206271865018214, -0.01725752551375316, -0.015098469845945761};
  const double expectedV[] = {50.86161119035936,     -1.0916292863933135,   2.923225789856461,
                              -0.001629171839941712, -0.020112742388669037, -0.02368074237016471};
  const int m = 15;
  std::vector<double> px(m), py(m), u(m), v(m);
  for (int i = 0; i < m; ++i) {
    px[i] = (i * 7) % 11 - 5.0;
    py[i] = (i * 5) % 13 - 6.0;
    // The added 0 to 0.6 keeps u off an exact plane, so the fit has to balance residuals. The
    // expected coefficients, in the order 1, x, y, x², xy, y², stay near 100, 2 and -0.5.
    u[i] = 100 + 2 * px[i] - 0.5 * py[i] + ((i * 3) % 7) * 0.1;
    v[i] = 50 - px[i] + 3 * py[i] + 0.01 * px[i] * px[i] + ((i * 4) % 5) * 0.2;
  }
  const SurfaceFit fit = fitSurfaces(px, py, u, v, 2);
  ASSERT_TRUE(fit.ok);
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(fit.first[k], expectedU[k], 1e-10 * (1 + std::fabs(expectedU[k])));
    EXPECT_NEAR(fit.second[k], expectedV[k], 1e-10 * (1 + std::fabs(expectedV[k])));
  }
}

TEST(LeastSquares, ExactLineHasNoResidual) {
  // The points satisfy y = 2 + 3x exactly, for example 2 + 3 · 7 = 23.
  const std::vector<double> x{0, 1, 2, 5, 7}, y{2, 5, 8, 17, 23};
  const PolynomialFit fit = fitPolynomial(x, y, 1);
  ASSERT_TRUE(fit.ok);
  EXPECT_NEAR(fit.coefficients[0], 2, 1e-12);
  EXPECT_NEAR(fit.coefficients[1], 3, 1e-12);
  EXPECT_NEAR(fit.residualVariance, 0.0, 1e-12);
}

TEST(LeastSquares, OrderZeroIsTheMean) {
  const PolynomialFit fit = fitPolynomial(std::vector<double>{4, 5, 6}, std::vector<double>{1, 2, 6}, 0);
  ASSERT_TRUE(fit.ok);
  EXPECT_DOUBLE_EQ(fit.coefficients[0], 3);
  // Around the mean 3 the squares are 4 + 1 + 9 = 14, divided by the number of points and not by
  // one less.
  EXPECT_DOUBLE_EQ(fit.residualVariance, 14.0 / 3);
}

TEST(LeastSquares, CentringGivesPopulationVariance) {
  double M[1] = {0}, sums[2] = {0, 0};
  for (double x : {1.0, 2.0, 3.0}) {
    // The leading 1 makes sums[0] a count, while t + 1 passes only the variable itself to the
    // covariance.
    const double t[2] = {1, x};
    accumulate_vector(t, sums, 2);
    calculate_partial_cov(1, M, t + 1);
  }
  normal_matrix(1, 3, M, sums + 1);
  // The sum 6 becomes the mean 2, and the sum of squares 14 becomes 14 / 3 - 4 = 2 / 3.
  EXPECT_DOUBLE_EQ(sums[1], 2);
  EXPECT_DOUBLE_EQ(M[0], 2.0 / 3);
}

TEST(LeastSquares, PolynomialTerms) {
  // The caller puts x and y in slots 1 and 2; slot 0 is overwritten with the constant 1 and the
  // higher terms are filled in behind them.
  double t[6] = {0, 2, 3};
  polynormial(t, 2);
  EXPECT_EQ(std::vector<double>(t, t + 6), (std::vector<double>{1, 2, 3, 4, 6, 9}));
  double b[4] = {0, 2, 3};
  polynormial(b, 0);
  // Order 0 appends only x·y = 6, the bilinear set of four terms.
  EXPECT_EQ(std::vector<double>(b, b + 4), (std::vector<double>{1, 2, 3, 6}));
  double c[10] = {0, 2, 3};
  polynormial(c, 3);
  EXPECT_EQ(std::vector<double>(c, c + 10), (std::vector<double>{1, 2, 3, 4, 6, 9, 8, 12, 18, 27}));
}

// Regression columns after a sweep against a direct solve of A11·X = A12, and the leading block
// of dgauss against the identity, on random matrices and on ones that need off-diagonal pivots.
TEST(LeastSquares, SweepAgreesWithDirectSolve) {
  std::vector<std::vector<double>> cases;
  for (unsigned seed = 1; seed <= 6; ++seed) cases.push_back(randomSymmetric(5, seed));
  // The leading block is {0, 2; 2, 0}, so neither diagonal element can serve as a pivot although
  // the block is invertible. The solution is {1.5, 0.5; 0.5, 0}.
  cases.push_back({0, 2, 1, 0, 2, 0, 3, 1, 1, 3, 0, 2, 0, 1, 2, 5});  // zero diagonal in the block
  for (const auto& A : cases) {
    const int n = static_cast<int>(std::lround(std::sqrt(A.size())));
    // The last two variables act as right-hand sides; the k before them are swept.
    const int k = n - 2;
    std::vector<double> A11(k * k), A12(k * 2);
    for (int i = 0; i < k; ++i) {
      for (int j = 0; j < k; ++j) A11[i * k + j] = A[i * n + j];
      for (int j = 0; j < 2; ++j) A12[i * 2 + j] = A[i * n + k + j];
    }
    const std::vector<double> X = directSolve(A11, A12, k, 2);
    // The sweep works in place, so each mode gets its own copy of A.
    std::vector<double> swept = A;
    ASSERT_TRUE(sweep(swept, k, n, false));
    std::vector<double> inverse = A;
    ASSERT_TRUE(sweep(inverse, k, n, true));
    for (int i = 0; i < k; ++i) {
      for (int j = 0; j < 2; ++j) {
        EXPECT_NEAR(swept[i * n + k + j], X[i * 2 + j], 1e-9);
        // Without the inverse, the solution must also appear mirrored in the lower left block; for
        // the inverse mode only the upper right block is compared.
        EXPECT_NEAR(swept[(k + j) * n + i], X[i * 2 + j], 1e-9);
        EXPECT_NEAR(inverse[i * n + k + j], X[i * 2 + j], 1e-9);
      }
      for (int j = 0; j < k; ++j) {
        double product = 0;
        // Multiplying back by the original block tests the inverse without needing a second way to
        // compute it.
        for (int l = 0; l < k; ++l) product += inverse[i * n + l] * A11[l * k + j];
        EXPECT_NEAR(product, i == j ? 1 : 0, 1e-9) << i << " " << j;
      }
    }
  }
}

TEST(LeastSquares, CollinearPointsAreSingular) {
  std::vector<double> x, y, u, v;
  for (int i = 0; i < 6; ++i) {
    x.push_back(i * 0.1);
    // y = 3x + 1 makes the y term a combination of the constant and x. The products are rounded,
    // so the last pivot may come out tiny instead of exactly 0, and the fit must still report
    // failure.
    y.push_back(i * 0.3 + 1);  // every point on one line
    u.push_back(i);
    v.push_back(2 * i);
  }
  EXPECT_FALSE(fitSurfaces(x, y, u, v, 1).ok);
  // With every x equal, x has no variance and the slope is undetermined.
  EXPECT_FALSE(fitPolynomial(std::vector<double>{1, 1, 1}, std::vector<double>{1, 2, 3}, 1).ok);
}

TEST(LeastSquares, LookupTableRoundsAndClamps) {
  const double coef[2] = {-10, 2};
  unsigned char lut[256];
  build_table(coef, 1, lut);
  // The line is -10 + 2i: negative up to i = 4, exactly 0 at 5. At the upper end 132 gives 254,
  // and 133 would give 256, which is held at 255.
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(lut[i], 0) << i;
  EXPECT_EQ(lut[6], 2);
  EXPECT_EQ(lut[132], 254);
  EXPECT_EQ(lut[133], 255);
  EXPECT_EQ(lut[255], 255);
}

TEST(Correlation, SelfConstantAndTemplateSearch) {
  const unsigned char a[] = {1, 5, 2, 8, 3};
  const unsigned char flat[] = {4, 4, 4, 4, 4};
  EXPECT_FLOAT_EQ(correlation(a, a, 5), 1);
  // A constant vector has zero variance, which leaves the coefficient undefined; the expected
  // result is 0, not NaN.
  EXPECT_EQ(correlation(a, flat, 5), 0);
  const Deviation d = deviation(a, 5);
  EXPECT_FLOAT_EQ(d.mean, 3.8f);
  // The variance divides by the count: 103 / 5 - 3.8² = 20.6 - 14.44 = 6.16.
  EXPECT_FLOAT_EQ(d.variance, 6.16f);

  const int rows = 12, columns = 15;
  std::vector<unsigned char> image(rows * columns);
  std::mt19937 random(5);
  for (auto& p : image) p = static_cast<unsigned char>(random() % 256);
  std::vector<unsigned char> pattern(3 * 4);
  // The bounds are inclusive, so rows 7 to 9 and columns 9 to 12 fill the 3 × 4 pattern. Both
  // searches must then return its upper left corner.
  subimage(image.data(), rows, columns, pattern.data(), 7, 9, 9, 12);
  const CorrelationMatch byRows = maxcorrelation(image.data(), rows, columns, pattern.data(), 3, 4);
  const CorrelationMatch byColumns = maxcorrelation1(image.data(), rows, columns, pattern.data(), 3, 4);
  EXPECT_FLOAT_EQ(byRows.score, 1);
  EXPECT_EQ(byRows.row, 7);
  EXPECT_EQ(byRows.column, 9);
  EXPECT_EQ(byColumns.row, 7);
  EXPECT_EQ(byColumns.column, 9);
  // Filled with 9 so that the 0 expected for row -1, outside the image, must have been written.
  // The second row of the patch, from edge[2], is image row 0.
  std::vector<unsigned char> edge(2 * 2, 9);
  subimage(image.data(), rows, columns, edge.data(), -1, 0, 0, 1);
  EXPECT_EQ(edge[0], 0);
  EXPECT_EQ(edge[2], image[0]);
}

}  // namespace
}  // namespace vorn
