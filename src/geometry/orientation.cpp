// The orientation geometry of a frame camera: rotations by three angles, the angles between a
// rotated and the normal frame, and the projection of pixels through the camera.
#include "geometry/orientation.h"

#include <algorithm>
#include <cmath>

#include "core/console.h"

namespace vorn {

namespace {

// acos of a value that rounding may have carried just past ±1.
double safeAcos(double x) {
  // acos gives NaN outside [-1, 1]. An input of 1.0000000000000002 is taken as 1 and gives angle
  // 0. A larger excess is clamped just as silently.
  return std::acos(std::clamp(x, -1.0, 1.0));
}

}  // namespace

// The braces fill OrientParams by position, so this order must follow the field order of the
// struct. Angles are in radians.
OrientParams makeOrientParams(double az, double ay, double ax, double f, double px, double py, double scale) {
  return {std::cos(az), std::sin(az), std::cos(ay), std::sin(ay), std::cos(ax), std::sin(ax), f,
          px,           py,           scale};
}

RotationKernel normalToRotated(const OrientParams& p) {
  const double cZ = p.cosZ, sZ = p.sinZ, cY = p.cosY, sY = p.sinY, cX = p.cosX, sX = p.sinX;
  // Nine entries row by row. With az = 90° and the other angles 0 the rows are (0, 1, 0), (-1, 0,
  // 0), (0, 0, 1).
  return {cZ * cY,
          sZ * cY,
          -sY,
          cZ * sY * sX - sZ * cX,
          cZ * cX + sZ * sY * sX,
          cY * sX,
          sZ * sX + cZ * sY * cX,
          -cZ * sX + sZ * sY * cX,
          cY * cX};
}

RotationKernel rotatedToNormal(const OrientParams& p) {
  const RotationKernel m = normalToRotated(p);
  // The inverse of a rotation is its transpose, so the entries are reordered and nothing is
  // inverted.
  return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]};
}

Angles axisAngles(double az, double ay, double ax) {
  // Only the diagonal of normalToRotated is needed: each entry is the cosine between an axis and
  // its rotated image.
  const double m00 = std::cos(ay) * std::cos(az);
  const double m11 = std::sin(az) * std::sin(ay) * std::sin(ax) + std::cos(ax) * std::cos(az);
  const double m22 = std::cos(ay) * std::cos(ax);
  Angles g{safeAcos(m22), safeAcos(m11), safeAcos(m00)};
  // acos loses the sign, so the z and x angles take that of ay and the y angle that of az. For az
  // = ax = 0 and ay = -0.1 the result is (-0.1, 0, -0.1).
  if (ay < 0) g.a = -g.a;
  if (az < 0) g.b = -g.b;
  if (ay < 0) g.c = -g.c;
  return g;
}

std::optional<RotationCandidates> rotationAngleCandidates(double g1, double g2, double g3) {
  const double a1 = std::cos(g1), a2 = std::cos(g2), a3 = std::cos(g3);
  // With t = cos² ay, eliminating az and ax from the three diagonal entries leaves t² + b·t + c =
  // 0. All angles zero give b = -2, c = 1 and the double root t = 1.
  const double b = a2 * a2 - a3 * a3 - a1 * a1 - 1;
  const double c = a3 * a3 + a1 * a1 + a3 * a3 * a1 * a1 - 2 * a1 * a2 * a3;
  double discriminant = b * b - 4 * c;
  // A double root comes out a little below zero, more so from angles printed to six places.
  if (discriminant < 0 && discriminant > -1e-6 * std::max(1.0, b * b)) discriminant = 0;
  if (discriminant < 0) return std::nullopt;
  RotationCandidates out{};
  out.t1 = (-b + std::sqrt(discriminant)) / 2;
  out.t2 = (-b - std::sqrt(discriminant)) / 2;
  for (int i = 0; i < 2; ++i) {
    // k is cos ay, taken as not negative. A root below zero counts as 0, since its square root
    // would be NaN.
    const double k = std::sqrt(std::max(i == 0 ? out.t1 : out.t2, 0.0));
    Angles& angles = i == 0 ? out.first : out.second;
    // The diagonal entries a3 = cos ay · cos az and a1 = cos ay · cos ax, divided by k, leave cos
    // az and cos ax. Here a, b, c hold az, ay, ax.
    angles.a = safeAcos(a3 / k);
    angles.b = safeAcos(k);
    angles.c = safeAcos(a1 / k);
    if (g3 < 0) angles.a = -angles.a;
    if (g1 < 0) angles.b = -angles.b;
    if (g1 < 0) angles.c = -angles.c;
  }
  return out;
}

std::optional<Angles> rotationAngles(double g1, double g2, double g3) {
  const auto candidates = rotationAngleCandidates(g1, g2, g3);
  if (!candidates) return std::nullopt;
  Angles angles = candidates->second;
  // axisAngles gives its y angle the sign of az, so g2 decides here and replaces the sign set from
  // g3.
  angles.a = std::copysign(angles.a, g2);
  // Of the two signs of Ax, the one whose axis angles are the given ones.
  const auto distance = [&](double ax) {
    const Angles back = axisAngles(angles.a, angles.b, ax);
    return std::abs(back.a - g1) + std::abs(back.b - g2) + std::abs(back.c - g3);
  };
  // The sign of ax matters only through sin az · sin ay · sin ax. If az or ay is 0 both distances
  // are equal, and the sign taken from g1 stays.
  if (distance(-angles.c) < distance(angles.c)) angles.c = -angles.c;
  return angles;
}

void referenceImagePosition(const OrientParams& p, double colc, double rowc, double col, double row,
                            double* outCol, double* outRow) {
  // Rows count downwards while y points up, hence rowc - row.
  const double x = (col - colc) * p.px, y = (rowc - row) * p.py;
  const Vector3 uvw = rotateVector(rotatedToNormal(p), {x, y, -p.f});
  // Without rotation uvw is (x, y, -f), f and px cancel, and u is scale · (col - colc). With scale
  // 2, a pixel 10 columns right of the centre lands 20 columns right of it.
  const double u = -p.scale * p.f * uvw[0] / (uvw[2] * p.px);
  const double v = -p.scale * p.f * uvw[1] / (uvw[2] * p.py);
  *outCol = colc + u;
  *outRow = rowc - v;
}

void projectPixel(const RotationKernel& kernel, const FrameCamera& camera, double col, double row, double z,
                  double* outCol, double* outRow) {
  const double x = (col - camera.colc) * camera.px, y = (camera.rowc - row) * camera.py;
  // At z = 0 this is the ray of referenceImagePosition. Unturned, with f = 8 and z = 4, the third
  // component is -4 instead of -8, so offsets from the centre double.
  const Vector3 uvw = rotateVector(kernel, {x, y, z - camera.f});
  *outCol = camera.colc - camera.scale * camera.f * uvw[0] / (uvw[2] * camera.px);
  *outRow = camera.rowc + camera.scale * camera.f * uvw[1] / (uvw[2] * camera.py);
}

}  // namespace vorn
