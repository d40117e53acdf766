// The nine polar angle functions of rimage gtop and the choice among them for an image's place
// around the centre.
#include "transform/polar.h"
#include "vorn/export.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns offsets from a centre into angles and finds the ranges of radius and angle that an image
// spans. gtopParams sorts the centre into one of nine places and returns the angle function for
// it; the functions differ in how they shift the arcsine. The function and the ranges from one
// call belong together, since another function may put the same point a full turn away.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

double s(float y, float r) {
  // The clamp keeps a ratio that rounding pushed just past 1 from turning into NaN; r must not be
  // 0, which the callers test first.
  return std::asin(std::clamp(static_cast<double>(y) / r, -1.0, 1.0));
}

double d(double a, double b) {
  return std::sqrt(a * a + b * b);
}

double as(double y, double r) {
  return std::asin(std::clamp(y / r, -1.0, 1.0));
}

}  // namespace

extern "C" {

VORN_EXPORT float gtop1(float x, float y, float r) {
  if (r == 0) return 0;
  return static_cast<float>(x >= 0 ? s(y, r) : kPi - s(y, r));
}
VORN_EXPORT float gtop2(float x, float y, float r) {
  return gtop1(x, y, r);
}
VORN_EXPORT float gtop3(float x, float y, float r) {
  if (r == 0) return static_cast<float>(kPi / 2);
  return static_cast<float>(x > 0 ? s(y, r) : kPi - s(y, r));
}
VORN_EXPORT float gtop4(float, float y, float r) {
  if (r == 0) return 0;
  return static_cast<float>(s(y, r));
}
VORN_EXPORT float gtop5(float x, float y, float r) {
  if (r == 0) return 0;
  if (x < 0) return static_cast<float>(kPi - s(y, r));
  return static_cast<float>(y < 0 ? s(y, r) + kTwoPi : s(y, r));
}
VORN_EXPORT float gtop6(float, float y, float r) {
  if (r == 0) return static_cast<float>(kPi);
  return static_cast<float>(kPi - s(y, r));
}
VORN_EXPORT float gtop7(float x, float y, float r) {
  if (r == 0) return 0;
  // Left of the centre the angle continues below -pi/2 instead of jumping: x = -1, y = -1 has an
  // arcsine of -pi/4 and gives -3pi/4.
  return static_cast<float>(x >= 0 ? s(y, r) : -kPi - s(y, r));
}
VORN_EXPORT float gtop8(float x, float y, float r) {
  if (r == 0) return 0;
  // Both branches meet at 3pi/2 straight above the centre, where y is negative: (-1, -1) gives
  // 5pi/4 and (1, -1) gives 7pi/4.
  return static_cast<float>(x < 0 ? kPi - s(y, r) : s(y, r) + kTwoPi);
}
VORN_EXPORT float gtop9(float x, float y, float r) {
  if (r == 0) return static_cast<float>(kPi);
  return static_cast<float>(x > 0 ? kTwoPi - s(y, r) : kPi - s(y, r));
}

VORN_EXPORT PolarAngle gtopParams(double x0, double y0, double x1, double y1, double xc, double yc,
                                  double* rMin, double* rMax, double* tMin, double* tMax) {
  const double dx0 = x0 - xc, dx1 = x1 - xc, dy0 = y0 - yc, dy1 = y1 - yc;
  const int column = xc <= x0 ? 0 : xc < x1 ? 1 : 2;
  const int row = (column == 1 ? yc <= 0 : yc <= y0) ? 0 : yc < y1 ? 1 : 2;
  switch (3 * column + row) {
    case 0:  // left, above
      *rMin = d(dx0, dy0);
      *rMax = d(dx1, dy1);
      *tMin = as(dy0, d(dx1, dy0));
      *tMax = as(dy1, d(dx0, dy1));
      return gtop1;
    // The centre lies level with the image, so the nearest point is on the x0 edge, not at a
    // corner. The sign of dy0 + dy1 tells which of y0 and y1 is farther away.
    case 1:  // left, across
      *rMin = dx0;
      *rMax = dy0 + dy1 < 0 ? d(dx1, dy0) : d(dx1, dy1);
      *tMin = as(dy0, d(dx0, dy0));
      *tMax = as(dy1, d(dx0, dy1));
      return gtop4;
    case 2:  // left, below
      *rMin = d(dx0, dy1);
      *rMax = d(dx1, dy0);
      *tMin = as(dy0, d(dx0, dy0));
      *tMax = as(dy1, d(dx1, dy1));
      return gtop7;
    case 3:  // across, above
      *rMin = dy0;
      *rMax = dx0 + dx1 < 0 ? d(dx0, dy1) : d(dx1, dy1);
      *tMin = as(dy0, d(dx1, dy0));
      *tMax = kPi - as(dy0, d(dx0, dy0));
      return gtop2;
    // Each axis supplies its farther side: dx from -2 to 6 and dy from -4 to 3 pick 6 and -4, so
    // rMax is the root of 52.
    case 4:  // inside
      *rMin = 0;
      *rMax = d(dx0 + dx1 < 0 ? dx0 : dx1, dy0 + dy1 < 0 ? dy0 : dy1);
      *tMin = 0;
      *tMax = kTwoPi;
      return gtop5;
    case 5:  // across, below
      *rMin = -dy1;
      *rMax = dx0 + dx1 < 0 ? d(dx0, dy0) : d(dx1, dy0);
      *tMin = kPi - as(dy1, d(dx0, dy1));
      *tMax = as(dy1, d(dx1, dy1)) + kTwoPi;
      return gtop8;
    case 6:  // right, above
      *rMin = d(dx1, dy0);
      *rMax = d(dx0, dy1);
      *tMin = kPi - as(dy1, d(dx1, dy1));
      *tMax = kPi - as(dy0, d(dx0, dy0));
      return gtop3;
    // dx1 is zero or negative here, hence the sign change. For an image from 0 to 10 both ways and
    // centre (20, 5), rMin is 10 and the angles run from about 2.68 to 3.61, around pi.
    case 7:  // right, across
      *rMin = -dx1;
      *rMax = dy0 + dy1 < 0 ? d(dx0, dy0) : d(dx0, dy1);
      *tMin = kPi - as(dy1, d(dx1, dy1));
      *tMax = kPi - as(dy0, d(dx1, dy0));
      return gtop6;
    default:  // right, below
      *rMin = d(dx1, dy1);
      *rMax = d(dx0, dy0);
      *tMin = kPi - as(dy1, d(dx0, dy1));
      *tMax = kPi - as(dy0, d(dx1, dy0));
      return gtop9;
  }
}

}  // extern "C"
