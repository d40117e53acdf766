// The least-squares normal equations: sums of observations centred into covariances and swept with
// full pivoting into regression coefficients and residual variances.
#include "numeric/lsq.h"

#include <cmath>

namespace vorn {
namespace {

// Below this share of a variable's own starting diagonal a pivot counts as zero: collinear
// data leave pivots near 1e-16 of it, not exactly 0.
constexpr double kSingularShare = 1e-12;

// Row-major index with a stride of n, the full matrix size, even where only the leading k rows and
// columns are meant.
size_t at(int n, int i, int j) {
  return static_cast<size_t>(i) * n + j;
}

// Pivot choice: the free element of greatest magnitude, columns outer and rows inner, a later
// one winning only when strictly larger. Returns false when no free element is left.
bool choosePivot(std::span<const double> M, int k, int n, std::span<const int> pivotRows,
                 std::span<const int> pivotColumns, int& r, int& c) {
  double best = -1;
  for (int j = 0; j < k; ++j) {
    if (pivotRows[j] >= 0) continue;
    for (int i = 0; i < k; ++i) {
      if (pivotColumns[i] >= 0) continue;
      const double magnitude = std::fabs(M[at(n, i, j)]);
      // A NaN never compares greater, so it is passed over; if the free elements are all NaN, best
      // stays at -1 and the search reports failure.
      if (magnitude > best) {
        best = magnitude;
        r = i;
        c = j;
      }
    }
  }
  return best >= 0;
}

// One in-place Gauss-Jordan step on pivot (r, c) over all n rows and columns, so the response part
// is reduced along with the predictors. The negate flag changes only the sign in the pivot column;
// columns not yet used as pivots, and those of the responses, come out the same either way.
void eliminate(std::span<double> M, int n, int r, int c, bool negate) {
  const double p = M[at(n, r, c)];
  for (int j = 0; j < n; ++j) M[at(n, r, j)] /= p;
  for (int i = 0; i < n; ++i) {
    if (i == r) continue;
    const double factor = M[at(n, i, c)];
    // Column c is left alone here because its old values are still needed for the scaling below.
    for (int j = 0; j < n; ++j)
      if (j != c) M[at(n, i, j)] -= M[at(n, r, j)] * factor;
  }
  for (int i = 0; i < n; ++i) M[at(n, i, c)] = negate ? -(M[at(n, i, c)] / p) : M[at(n, i, c)] / p;
  M[at(n, r, c)] = 1 / p;
}

// Puts the results back in variable order: the pivot of column c sat in row r, so what row r
// holds belongs to variable c, and what column c holds belongs to equation r.
void undoPivoting(std::span<double> M, int k, int n, std::span<double> scratch,
                  std::span<const int> pivotRows, std::span<const int> pivotColumns) {
  // Only the first k rows are reordered here; the response rows get their first k entries from the
  // copy in the second loop.
  for (int i = 0; i < k; ++i) {
    for (int m = 0; m < k; ++m) scratch[pivotRows[m]] = M[at(n, i, m)];
    for (int m = 0; m < k; ++m) M[at(n, i, m)] = scratch[m];
  }
  for (int j = 0; j < n; ++j) {
    for (int m = 0; m < k; ++m) scratch[pivotColumns[m]] = M[at(n, m, j)];
    for (int m = 0; m < k; ++m) {
      M[at(n, m, j)] = scratch[m];
      // The response columns are mirrored into the response rows, which is where the regression
      // functions read their coefficients.
      if (j >= k) M[at(n, j, m)] = scratch[m];
    }
  }
}

}  // namespace

int polynomialPowers(int n, double x, std::span<double> t) {
  double power = 1;
  for (int i = 0; i <= n; ++i, power *= x) t[i] = power;
  return n + 1;
}

// Degree 0 stands for the bilinear form 1, x, y, xy. Otherwise the full polynomial is counted:
// degree 2 gives 2 · 5 / 2 + 1 = 6 terms.
int termCount(int degree) {
  return degree == 0 ? 4 : degree * (degree + 3) / 2 + 1;
}

// The caller puts x in t[1] and y in t[2] beforehand. Terms run by total degree with falling
// powers of x, so degree 2 gives 1, x, y, x², xy, y².
void polynomialTerms(std::span<double> t, int degree) {
  t[0] = 1;
  const double x = t[1], y = t[2];
  if (degree == 0) {
    t[3] = x * y;
    return;
  }
  size_t next = 3;
  for (int total = 2; total <= degree; ++total) {
    for (int j = 0; j <= total; ++j) {
      double term = 1;
      for (int a = 0; a < total - j; ++a) term *= x;
      for (int b = 0; b < j; ++b) term *= y;
      t[next++] = term;
    }
  }
}

void accumulateVector(std::span<const double> v, std::span<double> sums) {
  for (size_t i = 0; i < v.size(); ++i) sums[i] += v[i];
}

// Both halves are kept filled because the pivot search and the elimination read the full square.
void addOuterProduct(int n, std::span<double> M, std::span<const double> v) {
  for (int i = 0; i < n; ++i) {
    for (int j = i; j < n; ++j) {
      M[at(n, i, j)] += v[i] * v[j];
      M[at(n, j, i)] = M[at(n, i, j)];
    }
  }
}

// The constant 1 in t[0] makes sums[0] the observation count. It is left out of M, whose variables
// are x to x^order followed by y; the intercept is recovered later from the means.
void addPolynomialObservation(double x, double y, int order, std::span<double> M, std::span<double> sums,
                              std::span<double> t) {
  polynomialPowers(order, x, t);
  t[order + 1] = y;
  accumulateVector(t.first(order + 2), sums);
  addOuterProduct(order + 1, M, t.subspan(1));
}

// Entries t[0] to t[n - 2] must already hold the terms, constant first; the responses then take
// the last two places, so M has n - 2 predictors.
void addTwoResponseObservation(double u, double v, int n, std::span<double> M, std::span<double> sums,
                               std::span<double> t) {
  t[n - 1] = u;
  t[n] = v;
  addOuterProduct(n, M, t.subspan(1));
  accumulateVector(t.first(n + 1), sums);
}

// On entry means holds plain sums, on return the means. M becomes covariances divided by count,
// with no allowance for fitted coefficients. The first pass must finish before the second, since
// it needs the undivided sums.
void centreNormalMatrix(int n, double count, std::span<double> M, std::span<double> means) {
  for (int i = 0; i < n; ++i) {
    for (int j = i; j < n; ++j) {
      M[at(n, i, j)] -= means[i] * means[j] / count;
      M[at(n, j, i)] = M[at(n, i, j)];
    }
  }
  for (int i = 0; i < n; ++i) {
    means[i] /= count;
    for (int j = i; j < n; ++j) {
      M[at(n, i, j)] /= count;
      M[at(n, j, i)] = M[at(n, i, j)];
    }
  }
}

// Solves for the first k variables, leaving the coefficients in the response rows and the residual
// covariances in the trailing block. With k = 0 there is nothing to eliminate and it succeeds. On
// false, M may be partly swept and must be rebuilt before another try.
bool sweep(std::span<double> M, int k, int n, bool negate, std::span<double> scratch,
           std::span<int> pivotRows, std::span<int> pivotColumns) {
  if (k <= 0) return k == 0;
  // The scratch space holds the starting diagonal only until the pivoting is done; undoPivoting
  // then overwrites it.
  std::span<double> startDiagonal = scratch.first(k);
  for (int i = 0; i < k; ++i) {
    startDiagonal[i] = std::fabs(M[at(n, i, i)]);
    pivotRows[i] = -1;
    pivotColumns[i] = -1;
  }
  for (int step = 0; step < k; ++step) {
    int r = 0, c = 0;
    if (!choosePivot(M, k, n, pivotRows, pivotColumns, r, c)) return false;
    const double p = M[at(n, r, c)];
    const double floor = kSingularShare * std::max(startDiagonal[r], startDiagonal[c]);
    // The negated comparison also rejects a NaN floor, and being strict it rejects a constant
    // predictor, where pivot and floor are both 0.
    if (!(std::fabs(p) > floor) || !std::isfinite(p)) return false;
    pivotRows[c] = r;
    pivotColumns[r] = c;
    eliminate(M, n, r, c, negate);
  }
  undoPivoting(M, k, n, scratch, pivotRows, pivotColumns);
  return true;
}

bool sweep(std::span<double> M, int k, int n, bool negate) {
  std::vector<double> scratch(std::max(n, 1));
  std::vector<int> pivots(2 * static_cast<size_t>(std::max(k, 1)));
  return sweep(M, k, n, negate, scratch, std::span(pivots).first(std::max(k, 1)),
               std::span(pivots).subspan(std::max(k, 1)));
}

// Needs M after sweep and sums after centring, when sums[1] to sums[n] are means. The points (0,
// 1), (1, 3), (2, 5) give covariance 4/3 over variance 2/3, so slope 2, and intercept 3 - 1 · 2 =
// 1. The count in sums[0] is replaced by the mean response.
void regressionCoefficients(std::span<double> coef, std::span<const double> M, std::span<double> sums,
                            int n) {
  for (int i = 1; i < n; ++i) coef[i] = M[at(n, n - 1, i - 1)];
  sums[0] = sums[n];
  double intercept = sums[n];
  for (int i = 1; i < n; ++i) intercept -= sums[i] * coef[i];
  coef[0] = intercept;
}

// Rows n - 2 and n - 1 belong to the two responses, whose means are in sums[n - 1] and sums[n].
// The count in sums[0] is overwritten with the second intercept.
void twoRegressions(std::span<double> first, std::span<double> second, std::span<const double> M,
                    std::span<double> sums, int n) {
  for (int i = 1; i <= n - 2; ++i) {
    first[i] = M[at(n, n - 2, i - 1)];
    second[i] = M[at(n, n - 1, i - 1)];
  }
  double a = sums[n - 1], b = sums[n];
  for (int i = 1; i <= n - 2; ++i) {
    a -= sums[i] * first[i];
    b -= sums[i] * second[i];
  }
  first[0] = a;
  second[0] = b;
  sums[0] = b;
}

// M and sums are consumed: they change even when the sweep fails, and then first and second are
// left untouched.
bool solveTwoRegressions(std::span<double> first, std::span<double> second, std::span<double> M,
                         std::span<double> sums, int n) {
  centreNormalMatrix(n, static_cast<int>(sums[0]), M, sums.subspan(1));
  if (!sweep(M, n - 2, n, true)) return false;
  twoRegressions(first, second, M, sums, n);
  return true;
}

// Reads the diagonal beyond the k swept variables, one variance per response.
int residualVariances(std::span<const double> M, int k, int n, std::span<double> out) {
  for (int m = 0; m < n - k; ++m) out[m] = M[at(n, k + m, k + m)];
  return n - k;
}

PolynomialFit fitPolynomial(std::span<const double> x, std::span<const double> y, int order) {
  PolynomialFit fit;
  const int n = order + 1;
  // At least as many points as coefficients are required, which also keeps the count above 0 for
  // the division in centring.
  if (order < 0 || x.size() != y.size() || x.size() < static_cast<size_t>(n)) return fit;
  std::vector<double> M(static_cast<size_t>(n) * n), sums(n + 1), t(n + 1);
  for (size_t i = 0; i < x.size(); ++i) addPolynomialObservation(x[i], y[i], order, M, sums, t);
  centreNormalMatrix(n, sums[0], M, std::span(sums).subspan(1));
  if (!sweep(M, order, n, false)) return fit;
  fit.coefficients.resize(n);
  // Rounding can leave a tiny negative variance on an exact fit, hence the clamp.
  fit.residualVariance = std::max(0.0, M[at(n, n - 1, n - 1)]);
  regressionCoefficients(fit.coefficients, M, sums, n);
  fit.ok = true;
  return fit;
}

SurfaceFit fitSurfaces(std::span<const double> x, std::span<const double> y, std::span<const double> u,
                       std::span<const double> v, int degree) {
  SurfaceFit fit;
  const size_t count = x.size();
  const int terms = termCount(degree);
  const int n = terms + 1;
  if (y.size() != count || u.size() != count || v.size() != count || count < static_cast<size_t>(terms))
    return fit;
  std::vector<double> M(static_cast<size_t>(n) * n), sums(n + 1), t(n + 1);
  // Each pass rewrites all of t except the constant's fixed 1, so one buffer serves every
  // observation.
  for (size_t i = 0; i < count; ++i) {
    t[1] = x[i];
    t[2] = y[i];
    polynomialTerms(t, degree);
    addTwoResponseObservation(u[i], v[i], n, M, sums, t);
  }
  fit.first.resize(terms);
  fit.second.resize(terms);
  // After a failed solve the coefficient vectors already have their full length, so ok has to be
  // tested, not their size.
  fit.ok = solveTwoRegressions(fit.first, fit.second, M, sums, n);
  return fit;
}

}  // namespace vorn
