// 3 × 3 rotation kernels built from elementary turns about the coordinate axes, for camera
// orientation and central-perspective projection.
#pragma once

#include <array>

namespace vorn {

// Row-major: element (i, j) at 3i + j. Angles in radians.
using RotationKernel = std::array<double, 9>;
using Vector3 = std::array<double, 3>;

enum class RotationKind : int { identity = 0, transpose = 1, aboutZ = 2, aboutY = 3, aboutX = 4 };

// The elementary matrix R of a kind; any other kind gives the zero matrix.
RotationKernel elementaryRotation(int kind, double angle);
// Kinds 0 and 1 set the kernel to R; every other kind puts R in front: kernel ← R·kernel.
void rotateKernel(RotationKernel& kernel, int kind, double angle);
RotationKernel multiplyKernels(const RotationKernel& a, const RotationKernel& b);
Vector3 rotateVector(const RotationKernel& kernel, const Vector3& v);

}  // namespace vorn
