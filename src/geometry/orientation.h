// Orientation geometry of a frame camera: rotation by three angles about z, y and x, the axis
// angles between a rotated and the normal frame, and the projection of pixels through a camera.
#pragma once

#include <optional>

#include "numeric/rotation.h"

namespace vorn {

// The angles Az, Ay, Ax with the camera constants: focal length f, pixel size px × py, scale.
struct OrientParams {
  double cosZ, sinZ, cosY, sinY, cosX, sinX;
  double f, px, py, scale;
};

OrientParams makeOrientParams(double az, double ay, double ax, double f, double px, double py, double scale);
// Rx(Ax)·Ry(Ay)·Rz(Az): from the normal to the rotated frame; its transpose the reverse.
RotationKernel normalToRotated(const OrientParams& p);
RotationKernel rotatedToNormal(const OrientParams& p);

struct Angles {
  double a, b, c;
};

// The axis angles (g1 for z, g2 for y, g3 for x) of the rotation angles Az, Ay, Ax.
Angles axisAngles(double az, double ay, double ax);
// The rotation angles of axis angles: the two candidates (cos² Ay is a root of a quadratic),
// first and second root; none when the quadratic has no real root.
struct RotationCandidates {
  double t1, t2;
  Angles first, second;
};
std::optional<RotationCandidates> rotationAngleCandidates(double g1, double g2, double g3);
// The rotation angles whose axis angles are (g1, g2, g3): the second root, with Az the sign of g2
// and Ax the sign that gives the axis angles back.
std::optional<Angles> rotationAngles(double g1, double g2, double g3);

// The position in the unrotated reference image of pixel (col, row) of a rotated frame.
struct FrameCamera {
  double f = 8.0, scale = 1000.0, px = 0.01, py = 0.01, colc = 640.0, rowc = 512.0;
};
void referenceImagePosition(const OrientParams& p, double colc, double rowc, double col, double row,
                            double* outCol, double* outRow);
// The projection of pixel (col, row) at height z through a camera turned by kernel.
void projectPixel(const RotationKernel& kernel, const FrameCamera& camera, double col, double row, double z,
                  double* outCol, double* outRow);

}  // namespace vorn
