// 2-D polynomials in term order and the 1-D polynomials left when one variable is fixed, so that
// a row of output positions costs one 1-D evaluation per pixel.
#pragma once

#include <span>

#include "vorn/numeric.h"

namespace vorn {

// The most terms a georectification parameter record holds, and the greatest degree accepted.
constexpr int kMaxGeoDegree = 14;

constexpr int xyIndex(int i, int j) {
  return j + (i + j) * (i + j + 1) / 2;
}
// Terms of one polynomial: (d + 1)(d + 2)/2, or 4 for the bilinear degree 0.
constexpr int polynomialTermCount(int degree) {
  return degree == 0 ? 4 : degree * (degree + 3) / 2 + 1;
}
// Pairs of the derived 1-D polynomials: degree + 1, or 2 for degree 0.
constexpr int pairCount(int degree) {
  return degree == 0 ? 2 : degree + 1;
}

struct InputPosition {
  double column = 0;
  double row = 0;
};

// coef: the row coefficients followed by the column ones (polynomialTermCount entries each).
void derivePairsInX(std::span<const double> coef, int degree, double y, std::span<CoefficientPair> pairs);
void derivePairsInY(std::span<const double> coef, int degree, double x, std::span<CoefficientPair> pairs);
// Σ t^k·pair_k over every pair given (at least two).
InputPosition evaluatePairs(std::span<const CoefficientPair> pairs, double t);

// The single-polynomial forms: out[k] is the coefficient of X^k (Y^k), k = 0 … max(degree, 1).
void deriveInX(std::span<const double> coef, int degree, double y, std::span<double> out);
void deriveInY(std::span<const double> coef, int degree, double x, std::span<double> out);
// v[0] + v[1]·x + Σ_{i=2…n} v[i]·x^i.
double evaluatePolynomial(std::span<const double> v, double x, int n);

}  // namespace vorn
