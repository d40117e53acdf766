// The curves of rimage pcalc evaluated for one pixel: polynomial values, the segment a value
// falls in and the interpolation between knots.
#include "analysis/pcalc_curves.h"

#include <algorithm>
#include <cmath>

#include "numeric/lsq.h"

namespace vorn {

namespace {

constexpr double kFlatSlope = 1e-8;

// Weights the two values by distance: s = 15 between knots 10 and 20 with values 1 and 3 gives
// (5·3 + 5·1) / 10 = 2. Outside the knots the same line continues. Equal knots would divide by
// zero, hence the early answer.
float segment(float s, float ka, double ya, float kb, double yb) {
  if (kb == ka) return static_cast<float>(ya);
  return static_cast<float>(((s - ka) * yb + (kb - s) * ya) / (kb - ka));
}

double measure(const float* c, int m, bool knots) {
  if (knots) return static_cast<double>(c[m - 1]) - c[0];
  double slope = 0;
  // The slope at s = 1 is the sum of i·c[i]: for 5, 2, 3 it is 2 + 6 = 8, and the measure is
  // 0.125.
  for (int i = 1; i < m; ++i) slope += i * static_cast<double>(c[i]);
  return 1.0 / (slope == 0 ? kFlatSlope : slope);
}

void normalise(std::vector<float>& gains) {
  // The list must not be empty; relativeGains returns before this when a dimension is zero.
  const float greatest = *std::max_element(gains.begin(), gains.end());
  for (float& g : gains) g = greatest > 0 ? g / greatest : 1.0f;
}

}  // namespace

float polynomialValue(float s, const float* c, int m) {
  float value = 0, power = 1;
  for (int i = 0; i < m; ++i) {
    value += c[i] * power;
    power *= s;
  }
  return value;
}

float interpolate(float s, const float* K, std::span<const double> Y, float threshold) {
  const int n = static_cast<int>(Y.size());
  // Only the leading run of knots counts: 10, 20, 9999, 30 with threshold 5000 leaves two, and the
  // 30 is not reached.
  int valid = 0;
  while (valid < n && K[valid] < threshold) ++valid;
  if (valid == 0) return 0;
  if (valid == 1) return static_cast<float>(Y[0]);
  for (int i = 1; i < valid; ++i) {
    // The last usable segment takes whatever is left, so samples past its end follow its line.
    if (!(s > K[i]) || i == valid - 1) return segment(s, K[i - 1], Y[i - 1], K[i], Y[i]);
  }
  return 0;
}

void relativeGains(std::span<const float> plane, int rows, int columns, int m, bool knots,
                   std::vector<float>& rowGains, std::vector<float>& columnGains) {
  rowGains.assign(rows, 1.0f);
  columnGains.assign(columns, 1.0f);
  if (rows <= 0 || columns <= 0 || m <= 0) return;
  const auto at = [&](int r, int c) { return plane.data() + (static_cast<size_t>(r) * columns + c) * m; };
  // Each row is judged by its middle column and each column by its middle row, not by an average.
  for (int r = 0; r < rows; ++r) rowGains[r] = static_cast<float>(measure(at(r, columns / 2), m, knots));
  for (int c = 0; c < columns; ++c) columnGains[c] = static_cast<float>(measure(at(rows / 2, c), m, knots));
  normalise(rowGains);
  normalise(columnGains);
}

double regression(std::span<const double> y, std::span<const double> x, int order,
                  std::span<double> coefficients) {
  std::fill(coefficients.begin(), coefficients.end(), 0.0);
  const PolynomialFit fit = fitPolynomial(x, y, order);
  if (!fit.ok) return 0;
  std::copy(fit.coefficients.begin(), fit.coefficients.end(), coefficients.begin());
  return std::sqrt(fit.residualVariance / static_cast<double>(x.size()));
}

}  // namespace vorn
