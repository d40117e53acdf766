// 2-D polynomials and the 1-D polynomials left when one variable is fixed, so that a row of output
// positions costs one 1-D evaluation per pixel.
#include "numeric/poly2d.h"

namespace vorn {
namespace {

// Coefficient of t^k with the other variable fixed at s: Σ_j s^j·c[index(k, j)], j = 0 … degree − k.
template <class Index>
double fixedSum(const double* c, int degree, int k, double s, Index index) {
  // power holds s^j and starts at 1 for j = 0. With degree 2, s = y = 3 and k = 1 in the x form,
  // the sum is c[1] + 3·c[4], the x and xy terms.
  double sum = 0, power = 1;
  for (int j = 0; j <= degree - k; ++j, power *= s) sum += power * c[index(k, j)];
  return sum;
}

template <class Index>
void derivePairs(std::span<const double> coef, int degree, double s, std::span<CoefficientPair> pairs,
                 Index index) {
  // Both polynomials share one array, row coefficients first; the column ones start
  // polynomialTermCount(degree) entries later.
  const double* row = coef.data();
  const double* column = row + polynomialTermCount(degree);
  for (int k = 0; k <= degree; ++k) {
    pairs[k] = {0, 0};
    pairs[k].row = fixedSum(row, degree, k, s, index);
    pairs[k].column = fixedSum(column, degree, k, s, index);
  }
}

}  // namespace

void derivePairsInX(std::span<const double> coef, int degree, double y, std::span<CoefficientPair> pairs) {
  // The bilinear terms are 1, x, y, xy with xy at index 3, whereas xyIndex(1, 1) is 4, so degree 0
  // can't go through the general sum. Fixing y leaves the constant r[0] + r[2]·y and the slope
  // r[1] + r[3]·y.
  if (degree == 0) {
    const double* r = coef.data();
    const double* c = r + 4;
    pairs[0] = {r[0] + r[2] * y, c[0] + c[2] * y};
    pairs[1] = {r[1] + r[3] * y, c[1] + c[3] * y};
    return;
  }
  derivePairs(coef, degree, y, pairs, [](int k, int j) { return xyIndex(k, j); });
}

void derivePairsInY(std::span<const double> coef, int degree, double x, std::span<CoefficientPair> pairs) {
  if (degree == 0) {
    const double* r = coef.data();
    const double* c = r + 4;
    pairs[0] = {r[0] + r[1] * x, c[0] + c[1] * x};
    pairs[1] = {r[2] + r[3] * x, c[2] + c[3] * x};
    return;
  }
  // Here k is the power of y and j that of x, so the index arguments are swapped; the summation
  // itself is the one used for x.
  derivePairs(coef, degree, x, pairs, [](int k, int j) { return xyIndex(j, k); });
}

// The first two pairs are read without a check, so the span must hold at least two. Higher powers
// of t are built by repeated multiplication, one per pair.
InputPosition evaluatePairs(std::span<const CoefficientPair> pairs, double t) {
  InputPosition p{pairs[0].column + pairs[1].column * t, pairs[0].row + pairs[1].row * t};
  double power = t;
  for (size_t k = 2; k < pairs.size(); ++k) {
    power *= t;
    p.column += pairs[k].column * power;
    p.row += pairs[k].row * power;
  }
  return p;
}

// Same reduction as derivePairsInX for a single polynomial: out receives degree + 1 coefficients,
// or 2 for degree 0.
void deriveInX(std::span<const double> coef, int degree, double y, std::span<double> out) {
  if (degree == 0) {
    out[0] = coef[0] + coef[2] * y;
    out[1] = coef[1] + coef[3] * y;
    return;
  }
  for (int k = 0; k <= degree; ++k) out[k] = fixedSum(coef.data(), degree, k, y, xyIndex);
}

void deriveInY(std::span<const double> coef, int degree, double x, std::span<double> out) {
  if (degree == 0) {
    out[0] = coef[0] + coef[1] * x;
    out[1] = coef[2] + coef[3] * x;
    return;
  }
  for (int k = 0; k <= degree; ++k)
    out[k] = fixedSum(coef.data(), degree, k, x, [](int a, int b) { return xyIndex(b, a); });
}

// v[0] and v[1] are read whatever n is, so v needs at least two entries. The two coefficients
// derived from a bilinear polynomial are evaluated with n = 1.
double evaluatePolynomial(std::span<const double> v, double x, int n) {
  double sum = v[0] + v[1] * x, power = x;
  for (int i = 2; i <= n; ++i) {
    power *= x;
    sum += v[i] * power;
  }
  return sum;
}

}  // namespace vorn

extern "C" {

int xyPos(int i, int j) {
  return vorn::xyIndex(i, j);
}

// coef must hold both polynomials: degree 2 takes 12 doubles and yields 3 pairs, degree 0 takes 8
// and yields 2.
void deriveXPolynormial2(const double* coef, CoefficientPair* pairs, double y, int degree) {
  vorn::derivePairsInX({coef, size_t(2 * vorn::polynomialTermCount(degree))}, degree, y,
                       {pairs, size_t(vorn::pairCount(degree))});
}

void deriveYPolynormial2(const double* coef, CoefficientPair* pairs, double x, int degree) {
  vorn::derivePairsInY({coef, size_t(2 * vorn::polynomialTermCount(degree))}, degree, x,
                       {pairs, size_t(vorn::pairCount(degree))});
}

// n counts single coefficients, two to a pair: n = 6 evaluates 3 pairs, a quadratic. Smaller
// values are raised to 2 pairs, the least evaluatePairs accepts. The column comes out first,
// although coef stores the row polynomial first.
void calcPolynormial2(const CoefficientPair* pairs, double t, int n, double* out) {
  const vorn::InputPosition p = vorn::evaluatePairs({pairs, size_t(n / 2 < 2 ? 2 : n / 2)}, t);
  out[0] = p.column;
  out[1] = p.row;
}

void deriveXPolynormial(const double* coef, double* out, double y, int degree) {
  vorn::deriveInX({coef, size_t(vorn::polynomialTermCount(degree))}, degree, y,
                  {out, size_t(vorn::pairCount(degree))});
}

void deriveYPolynormial(const double* coef, double* out, double x, int degree) {
  vorn::deriveInY({coef, size_t(vorn::polynomialTermCount(degree))}, degree, x,
                  {out, size_t(vorn::pairCount(degree))});
}

// n is the highest power here, not a count, so v has n + 1 entries.
double calcPolynormial(const double* v, double x, int n) {
  return vorn::evaluatePolynomial({v, size_t(n + 1)}, x, n);
}

}  // extern "C"
