// Rotation kernels built from elementary turns about the axes, shared by the camera geometry and
// the central-perspective projection.
#include "numeric/rotation.h"

#include <algorithm>
#include <cmath>

#include "vorn/numeric.h"

namespace vorn {

// The signs turn the coordinate axes rather than the vector: about Z by 90° the vector (1, 0, 0)
// becomes (0, −1, 0). The transpose kind has no matrix of its own and falls to the zero matrix
// with the unknown kinds.
RotationKernel elementaryRotation(int kind, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  switch (static_cast<RotationKind>(kind)) {
    case RotationKind::identity:
      return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    case RotationKind::aboutZ:
      return {c, s, 0, -s, c, 0, 0, 0, 1};
    case RotationKind::aboutY:
      return {c, 0, -s, 0, 1, 0, s, 0, c};
    case RotationKind::aboutX:
      return {1, 0, 0, 0, c, s, 0, -s, c};
    default:
      return {};
  }
}

RotationKernel multiplyKernels(const RotationKernel& a, const RotationKernel& b) {
  RotationKernel out{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += a[3 * i + k] * b[3 * k + j];
      out[3 * i + j] = sum;
    }
  }
  return out;
}

// Kind 0 discards the kernel and starts again from the identity; kind 1 transposes it, which
// undoes a pure rotation. Both ignore the angle. A further turn is multiplied from the left, so it
// acts after the turns already in the kernel. An unknown kind leaves a zero kernel.
void rotateKernel(RotationKernel& kernel, int kind, double angle) {
  if (kind == static_cast<int>(RotationKind::identity)) {
    kernel = elementaryRotation(kind, angle);
  } else if (kind == static_cast<int>(RotationKind::transpose)) {
    // The copy is needed because transposing in place would read elements already overwritten.
    const RotationKernel old = kernel;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) kernel[3 * i + j] = old[3 * j + i];
  } else {
    kernel = multiplyKernels(elementaryRotation(kind, angle), kernel);
  }
}

Vector3 rotateVector(const RotationKernel& kernel, const Vector3& v) {
  Vector3 out{};
  for (int i = 0; i < 3; ++i) {
    double sum = 0;
    for (int j = 0; j < 3; ++j) sum += kernel[3 * i + j] * v[j];
    out[i] = sum;
  }
  return out;
}

}  // namespace vorn

using vorn::RotationKernel;

extern "C" {

// m is nine row-major doubles, both input and result; the pointer is returned so that calls can be
// nested.
double* rotateKernel(double* m, int kind, double angle) {
  RotationKernel kernel;
  std::copy(m, m + 9, kernel.begin());
  vorn::rotateKernel(kernel, kind, angle);
  std::copy(kernel.begin(), kernel.end(), m);
  return m;
}

// Both factors are copied before anything is written, so out may be the same array as a or b. The
// order matters: the product applies b first, then a.
double* rotateMatrix(double* out, const double* a, const double* b) {
  RotationKernel ka, kb;
  std::copy(a, a + 9, ka.begin());
  std::copy(b, b + 9, kb.begin());
  const RotationKernel product = vorn::multiplyKernels(ka, kb);
  std::copy(product.begin(), product.end(), out);
  return out;
}

// The result is complete before it is copied out, so out may be v itself.
void calcRotate(const double* m, const double* v, double* out) {
  RotationKernel kernel;
  std::copy(m, m + 9, kernel.begin());
  const vorn::Vector3 result = vorn::rotateVector(kernel, {v[0], v[1], v[2]});
  std::copy(result.begin(), result.end(), out);
}

}  // extern "C"
