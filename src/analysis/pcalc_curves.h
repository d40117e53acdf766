// The per-pixel curves of rimage pcalc: polynomials, piecewise-linear knot tables, the relative
// gains of a parameter plane and the per-pixel polynomial regression.
#pragma once

#include <span>
#include <vector>

namespace vorn {

// c0 + c1·s + … + c(m−1)·s^(m−1), the powers taken in turn.
float polynomialValue(float s, const float* c, int m);

// The sample through the knots K (positions) and Y (values); knots at or above threshold do not
// count. One usable knot gives its value, none gives 0.
float interpolate(float s, const float* K, std::span<const double> Y, float threshold);

// Band (row) gains and column gains of a parameter plane of rows × columns positions of m values:
// the spread of the knots (interpolation) or the reciprocal slope at 1 (polynomial), each over
// the greatest; all 1 when no value is positive.
void relativeGains(std::span<const float> plane, int rows, int columns, int m, bool knots,
                   std::vector<float>& rowGains, std::vector<float>& columnGains);

// The least-squares polynomial of y on x: order + 1 coefficients and sqrt(V / k), V the residual
// variance; zeros when there are too few samples or the fit is singular.
double regression(std::span<const double> y, std::span<const double> x, int order,
                  std::span<double> coefficients);

}  // namespace vorn
