// Least-squares normal equations: observations accumulate as raw sums and cross products, are
// centred into means and covariances, and a Gauss–Jordan sweep with full pivoting turns them
// into regression coefficients and residual variances.
#pragma once

#include <span>
#include <vector>

namespace vorn {

// Observation vectors t: t[0] = 1, then the regressors, then the dependent values. The normal
// matrix M (n × n, row-major) covers t[1 … n]; sums has n + 1 entries, sums[0] the count.

// t[i] = x^i for i = 0 … n; returns n + 1.
int polynomialPowers(int n, double x, std::span<double> t);
// With t[1] = x and t[2] = y set, fills t[0] = 1 and t[3 …] with the 2-D terms in term order
// (x², xy, y², x³, …) up to the degree; degree 0 adds t[3] = x·y (the bilinear set).
void polynomialTerms(std::span<double> t, int degree);
// The number of terms of a 2-D polynomial of a degree (degree 0: the four bilinear terms).
int termCount(int degree);

void accumulateVector(std::span<const double> v, std::span<double> sums);
// M[i][j] += v[i]·v[j] over the upper triangle, mirrored into the lower one.
void addOuterProduct(int n, std::span<double> M, std::span<const double> v);
// One sample of the 1-D polynomial fit y = c0 + c1·x + … (M is (order + 1)², t order + 2 long).
void addPolynomialObservation(double x, double y, int order, std::span<double> M, std::span<double> sums,
                              std::span<double> t);
// One observation with two responses: the caller set t[0 … n − 2]; u and v go to t[n − 1], t[n].
void addTwoResponseObservation(double u, double v, int n, std::span<double> M, std::span<double> sums,
                               std::span<double> t);
// Raw sums and products into population covariances and means (means = sums from entry 1).
void centreNormalMatrix(int n, double count, std::span<double> M, std::span<double> means);

// Sweeps the leading k × k block of the n × n matrix M in place (k < n). negate: the pivot
// column changes sign, so the leading block ends as the inverse. Afterwards column j ≥ k holds
// in rows 0 … k − 1 the coefficients of variable j on variables 0 … k − 1 (row j the same), and
// the trailing block the residual covariance. False when the block is singular: a pivot not
// above 1e-12 of the larger starting diagonal of its row and column (then M must not be used).
// Work: n doubles and 2k ints; the overload without it allocates.
bool sweep(std::span<double> M, int k, int n, bool negate, std::span<double> scratch,
           std::span<int> pivotRows, std::span<int> pivotColumns);
bool sweep(std::span<double> M, int k, int n, bool negate);

// coef[0 … n − 1]: the regression of variable n − 1 on the others after a sweep of n − 1 pivots;
// coef[0] is the intercept from the means (sums[1 …]). sums[0] becomes the dependent mean.
void regressionCoefficients(std::span<double> coef, std::span<const double> M, std::span<double> sums, int n);
// The two regressions of variables n − 2 and n − 1 on the first n − 2, each n − 1 coefficients.
void twoRegressions(std::span<double> first, std::span<double> second, std::span<const double> M,
                    std::span<double> sums, int n);
// Centres, sweeps n − 2 pivots (negated) and reads both regressions; false when singular.
bool solveTwoRegressions(std::span<double> first, std::span<double> second, std::span<double> M,
                         std::span<double> sums, int n);
// out[m] = M[k + m][k + m]; returns n − k.
int residualVariances(std::span<const double> M, int k, int n, std::span<double> out);

// A whole 1-D polynomial fit of y on x: coefficients c0 … c_order and the residual variance of
// y (population, clamped at 0); ok false when there are too few or collinear samples.
struct PolynomialFit {
  bool ok = false;
  std::vector<double> coefficients;
  double residualVariance = 0;
};
PolynomialFit fitPolynomial(std::span<const double> x, std::span<const double> y, int order);

// A 2-D fit of two responses (column, row) on the terms of (x, y) up to a degree, as the
// control-point calculator does it on centred points: coefficients in term order, constants included.
struct SurfaceFit {
  bool ok = false;
  std::vector<double> first;   // of u
  std::vector<double> second;  // of v
};
SurfaceFit fitSurfaces(std::span<const double> x, std::span<const double> y, std::span<const double> u,
                       std::span<const double> v, int degree);

}  // namespace vorn
