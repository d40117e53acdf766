/*
 * Checks the rotation kernels, nine doubles stored row by row, through both the global array
 * functions and the RotationKernel overloads. Kind 0 starts a kernel as the identity, kinds 2, 3
 * and 4 turn it about z, y and x, and kind 1 transposes what has been built so far, so the order
 * of calls decides the result.
 */
#include "numeric/rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "vorn/numeric.h"

namespace vorn {
namespace {

// The plain matrix of a turn about one axis, written out from its definition.
RotationKernel plainTurn(int axis, double a) {
  // Kinds 2 and 3 are picked out and any other value gives the x turn, so callers pass 4 for x.
  const double c = std::cos(a), s = std::sin(a);
  if (axis == 2) return {c, s, 0, -s, c, 0, 0, 0, 1};
  if (axis == 3) return {c, 0, -s, 0, 1, 0, s, 0, c};
  return {1, 0, 0, 0, c, s, 0, -s, c};
}

void expectNear(const RotationKernel& a, const RotationKernel& b) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], 1e-15) << "element " << i;
}

TEST(Rotation, QuarterTurnAboutZ) {
  // The array starts uninitialised; the call with kind 0 has to come before any turn.
  double m[9];
  ::rotateKernel(m, 0, 0);
  ::rotateKernel(m, 2, std::numbers::pi / 2);
  expectNear({m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]}, {0, 1, 0, -1, 0, 0, 0, 0, 1});
  // With c = 0 and s = 1 the second row is (-1, 0, 0), so the x axis maps to (0, -1, 0).
  const double v[3] = {1, 0, 0};
  double out[3];
  ::calcRotate(m, v, out);
  EXPECT_NEAR(out[0], 0, 1e-15);
  EXPECT_NEAR(out[1], -1, 1e-15);
  EXPECT_NEAR(out[2], 0, 1e-15);
}

TEST(Rotation, TransposeUndoesTheTurn) {
  RotationKernel k;
  rotateKernel(k, 0, 0);
  rotateKernel(k, 2, 0.3);
  // The angle of 99 must have no influence: transposing a turn by 0.3 gives the turn by -0.3.
  rotateKernel(k, 1, 99);
  RotationKernel back;
  rotateKernel(back, 0, 0);
  rotateKernel(back, 2, -0.3);
  expectNear(k, back);
}

TEST(Rotation, LaterTurnsGoInFront) {
  RotationKernel k;
  rotateKernel(k, 0, 0);
  rotateKernel(k, 2, 0.4);
  rotateKernel(k, 3, -1.1);
  rotateKernel(k, 4, 2.5);
  // Against the plain product Rx·Ry·Rz and the vector product written out.
  const RotationKernel expected =
      multiplyKernels(plainTurn(4, 2.5), multiplyKernels(plainTurn(3, -1.1), plainTurn(2, 0.4)));
  expectNear(k, expected);
  const Vector3 v{0.5, -2, 3};
  const Vector3 out = rotateVector(k, v);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(out[i], expected[3 * i] * v[0] + expected[3 * i + 1] * v[1] + expected[3 * i + 2] * v[2],
                1e-14);
}

TEST(Rotation, UnknownKindGivesZeros) {
  double m[9];
  ::rotateKernel(m, 0, 0);
  ::rotateKernel(m, 7, 1.0);
  for (double x : m) EXPECT_EQ(x, 0.0);
  const double v[3] = {1, 2, 3};
  // Starting from nines shows that the zeros are really written.
  double out[3] = {9, 9, 9};
  ::calcRotate(m, v, out);
  for (double x : out) EXPECT_EQ(x, 0.0);
}

TEST(Rotation, MatrixProductIsRowByColumn) {
  const double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // This permutation tells the operand order apart: a·b moves the columns and starts 3, 1, 2,
  // whereas b·a would move the rows and start 4, 5, 6.
  const double b[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
  double out[9];
  ::rotateMatrix(out, a, b);
  const double expected[9] = {3, 1, 2, 6, 4, 5, 9, 7, 8};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], expected[i]);
}

}  // namespace
}  // namespace vorn
