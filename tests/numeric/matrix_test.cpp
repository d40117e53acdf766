/*
 * Checks in-place matrix inversion, on full square storage and on packed covariance storage,
 * against results worked out by other means. Random positive definite matrices are multiplied back
 * to the identity and their determinants recomputed by elimination, while small fixed matrices pin
 * exact values, the failure report and the logarithm that stays finite when the determinant does
 * not.
 */
#include "numeric/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace vorn {
namespace {

TEST(Matrix, PackedIndex) {
  // Row 2 of the packed lower triangle starts after 1 + 2 elements, so (2, 1) lands at 3 + 1 = 4,
  // and swapping the indices finds the same element.
  EXPECT_EQ(covIndex(2, 1), 4);
  EXPECT_EQ(covIndex(1, 2), 4);
  EXPECT_EQ(covIndex(0, 0), 0);
  EXPECT_EQ(packedSize(3), 6u);
}

// The inverse against the identity, and the determinant against a plain cofactor expansion.
TEST(Matrix, InversionOfCovariances) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(-1, 1);
  for (int n : {1, 2, 3, 5}) {
    std::vector<double> G(n * n), A(n * n);
    for (double& g : G) g = value(random);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        // Builds GᵀG, which has no negative eigenvalues; the 0.1 on the diagonal makes them
        // positive, so the elimination below never divides by a zero pivot.
        for (int l = 0; l < n; ++l) A[i * n + j] += G[l * n + i] * G[l * n + j];
        if (i == j) A[i * n + j] += 0.1;
      }
    std::vector<double> inverse = A;
    const Inversion inv = invertInPlace(inverse, n);
    ASSERT_TRUE(inv.ok);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double sum = 0;
        for (int l = 0; l < n; ++l) sum += inverse[i * n + l] * A[l * n + j];
        EXPECT_NEAR(sum, i == j ? 1 : 0, 1e-9);
      }
    // Determinant by elimination without pivoting (the matrix is positive definite).
    std::vector<double> U = A;
    double det = 1;
    for (int c = 0; c < n; ++c) {
      det *= U[c * n + c];
      for (int r = c + 1; r < n; ++r) {
        const double f = U[r * n + c] / U[c * n + c];
        for (int k = c; k < n; ++k) U[r * n + k] -= f * U[c * n + k];
      }
    }
    // The tolerance scales with the determinant, whose size varies from matrix to matrix.
    EXPECT_NEAR(inv.determinant, det, 1e-9 * std::fabs(det));
    EXPECT_NEAR(inv.logDeterminant, std::log(det), 1e-9);
  }
}

TEST(Matrix, SmallCasesAndFailures) {
  std::vector<double> one{4};
  EXPECT_EQ(dgb(one, 1), 4);
  EXPECT_EQ(one[0], 0.25);
  // This matrix has determinant -1, yet it must be refused: its first diagonal element is zero,
  // and steps count from 1.
  std::vector<double> zeroDiagonal{0, 1, 1, 0};
  const Inversion inv = invertInPlace(zeroDiagonal, 2);
  EXPECT_FALSE(inv.ok);
  EXPECT_EQ(inv.failedStep, 1);
  std::vector<double> packed{2, 0, 8};
  EXPECT_EQ(dgt(packed, 2), 16);
  EXPECT_EQ(packed, (std::vector<double>{0.5, 0, 0.125}));
}

TEST(Matrix, LogDeterminantSurvivesOverflow) {
  const int n = 90;
  std::vector<double> A(n * n);
  // The determinant is 1e4 to the power 90, or 1e360, beyond the double range, while its logarithm
  // is only about 829.
  for (int i = 0; i < n; ++i) A[i * n + i] = 1e4;
  const Inversion inv = invertInPlace(A, n);
  ASSERT_TRUE(inv.ok);
  EXPECT_TRUE(std::isinf(inv.determinant));
  EXPECT_NEAR(inv.logDeterminant, n * std::log(1e4), 1e-9);
}

}  // namespace
}  // namespace vorn
