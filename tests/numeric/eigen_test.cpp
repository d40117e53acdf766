/*
 * Checks leadingEigenPairs on symmetric matrices, which it takes as a packed lower triangle, row
 * by row. Random matrices are built in full, packed for the call and then judged by
 * expectEigenPairs, which takes the expected values from an independent Jacobi solver and tests
 * the vectors against the full matrix. Small matrices with results known by hand are written
 * directly in packed form and cover rank loss, zero bands and requests for fewer pairs. Pairs are
 * expected with the greatest value first.
 */
#include "numeric/eigen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "numeric/matrix.h"

namespace vorn {
namespace {

// Cyclic Jacobi rotations on the full matrix: the plain twin of the power iteration.
std::vector<double> jacobiValues(std::vector<double> a, int n) {
  for (int sweep = 0; sweep < 100; ++sweep) {
    for (int p = 0; p < n; ++p) {
      for (int q = p + 1; q < n; ++q) {
        // An entry that is already zero needs no rotation and would be a division by zero in
        // theta.
        if (std::fabs(a[p * n + q]) < 1e-300) continue;
        const double theta = (a[q * n + q] - a[p * n + p]) / (2 * a[p * n + q]);
        // The smaller root of t² + 2 · theta · t - 1 = 0, which keeps the rotation within 45
        // degrees. For the matrix 2 1 / 1 2 theta is 0, so zero has to count as positive: t = 1,
        // and the diagonal becomes 1 and 3.
        const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        // Columns first, then rows: only both halves together keep the matrix symmetric and its
        // eigenvalues unchanged. Both old entries are read before either is overwritten.
        for (int k = 0; k < n; ++k) {
          const double akp = a[k * n + p], akq = a[k * n + q];
          a[k * n + p] = c * akp - s * akq;
          a[k * n + q] = s * akp + c * akq;
        }
        for (int k = 0; k < n; ++k) {
          const double apk = a[p * n + k], aqk = a[q * n + k];
          a[p * n + k] = c * apk - s * aqk;
          a[q * n + k] = s * apk + c * aqk;
        }
      }
    }
  }
  std::vector<double> values(n);
  for (int i = 0; i < n; ++i) values[i] = a[i * n + i];
  // The diagonal ends up in no particular order, while the pairs are compared by rank.
  std::sort(values.begin(), values.end(), std::greater<>());
  return values;
}

std::vector<double> packed(const std::vector<double>& full, int n) {
  std::vector<double> p(packedSize(n));
  packSymmetric(full, n, p);
  return p;
}

void expectEigenPairs(const std::vector<double>& full, int n, const std::vector<EigenPair>& pairs) {
  const std::vector<double> expected = jacobiValues(full, n);
  // Stops this helper before pairs are indexed past their end; the calling test itself goes on.
  ASSERT_EQ(pairs.size(), expected.size());
  for (int k = 0; k < n; ++k) {
    // The tolerance grows with the largest eigenvalue, as rounding errors do.
    EXPECT_NEAR(pairs[k].value, expected[k], 1e-6 * (1 + std::fabs(expected[0]))) << k;
    // A·v = λ·v and unit length.
    double norm = 0;
    for (int i = 0; i < n; ++i) {
      double av = 0;
      for (int j = 0; j < n; ++j) av += full[i * n + j] * pairs[k].vector[j];
      // Testing the product instead of comparing vectors leaves the sign open, since v and -v are
      // equally valid.
      EXPECT_NEAR(av, pairs[k].value * pairs[k].vector[i], 1e-5 * (1 + std::fabs(expected[0])));
      norm += pairs[k].vector[i] * pairs[k].vector[i];
    }
    EXPECT_NEAR(norm, 1, 1e-12);
  }
}

TEST(Eigen, RandomCovariancesAgreeWithJacobi) {
  std::mt19937 random(21);
  std::uniform_real_distribution<double> value(-1, 1);
  for (int n : {2, 3, 6}) {
    std::vector<double> G(n * n), A(n * n);
    for (double& g : G) g = value(random);
    // A is the transpose of G times G, so it is symmetric and has no negative eigenvalues, like a
    // covariance matrix.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int l = 0; l < n; ++l) A[i * n + j] += G[l * n + i] * G[l * n + j];
    expectEigenPairs(A, n, leadingEigenPairs(packed(A, n), n, n, 1e-14, 100000));
  }
}

TEST(Eigen, TwoBandExample) {
  // Packed form of 2 1 / 1 2, with value 3 along (1, 1) and value 1 along (1, -1). The first
  // vector is expected with positive entries; for the second only the opposite signs count.
  const auto pairs = leadingEigenPairs(std::vector<double>{2, 1, 2}, 2, 2, 1e-12, 512);
  EXPECT_NEAR(pairs[0].value, 3, 1e-9);
  EXPECT_NEAR(pairs[0].vector[0], std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(pairs[0].vector[1], std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(pairs[1].value, 1, 1e-9);
  EXPECT_NEAR(std::fabs(pairs[1].vector[0]), std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(pairs[1].vector[0], -pairs[1].vector[1], 1e-6);
}

// Start vectors that A maps to zero, a zero band, and a matrix of rank 1 (grey stored as RGB).
TEST(Eigen, DegenerateMatrices) {
  const auto diagonal = leadingEigenPairs(std::vector<double>{1, 0, 4}, 2, 2, 1e-12, 512);
  EXPECT_EQ(diagonal[0].value, 4);
  EXPECT_EQ(diagonal[0].vector, (std::vector<double>{0, 1}));
  EXPECT_EQ(diagonal[1].value, 1);

  // Band 0 is all zero, and the other two form 2 1 / 1 3 with values near 3.62 and 1.38. The zero
  // band must come last, with its own unit vector and without a NaN from scaling a zero vector.
  const auto constantBand = leadingEigenPairs(std::vector<double>{0, 0, 2, 0, 1, 3}, 3, 3, 1e-12, 5000);
  EXPECT_FALSE(std::isnan(constantBand[0].value));
  EXPECT_NEAR(constantBand[2].value, 0, 1e-12);
  EXPECT_EQ(constantBand[2].vector, (std::vector<double>{1, 0, 0}));

  const std::vector<double> grey(6, 5.0);
  const auto rank1 = leadingEigenPairs(grey, 3, 3, 1e-12, 512);
  // A 3 × 3 matrix of fives has the single nonzero value 3 · 5 = 15. The remaining pairs have
  // value 0 but still need vectors at right angles to those before them.
  EXPECT_NEAR(rank1[0].value, 15, 1e-9);
  for (int k = 1; k < 3; ++k) {
    EXPECT_EQ(rank1[k].value, 0);
    for (int j = 0; j < k; ++j) {
      double dot = 0;
      for (int i = 0; i < 3; ++i) dot += rank1[k].vector[i] * rank1[j].vector[i];
      EXPECT_NEAR(dot, 0, 1e-9) << k << " " << j;
    }
  }
}

TEST(Eigen, FewerPairsAreStillTheGreatest) {
  // Power iteration from the first unit vector meets the eigenvalue 1 first.
  const std::vector<double> A{1, 0, 2, 0, 0, 9};
  const auto pairs = leadingEigenPairs(A, 3, 1, 1e-12, 512);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].value, 9);
  EXPECT_TRUE(leadingEigenPairs(A, 3, 0, 1e-12, 512).empty());
}

}  // namespace
}  // namespace vorn
