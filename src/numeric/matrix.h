// Symmetric matrices packed as their lower triangle, and the in-place Gauss–Jordan inversion
// with diagonal pivots used for covariance matrices.
#pragma once

#include <span>
#include <vector>

namespace vorn {

// Index of element (i, j) of a packed symmetric matrix, in either order.
constexpr int covIndex(int i, int j) {
  return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i;
}
constexpr size_t packedSize(int n) {
  return static_cast<size_t>(n) * (n + 1) / 2;
}

std::vector<double> unpackSymmetric(std::span<const double> packed, int n);
void packSymmetric(std::span<const double> full, int n, std::span<double> packed);

// Pivots at or below this magnitude count as zero.
constexpr double kZeroPivot = 1e-38;

struct Inversion {
  bool ok = false;
  double determinant = 0;     // the product of the pivots (may overflow or underflow)
  double logDeterminant = 0;  // Σ log |pivot|, for determinants beyond the double range
  bool negative = false;      // an odd number of negative pivots
  int failedStep = 0;         // 1-based step whose pivot was zero
};

// Inverts the full n × n row-major matrix in place, each pivot being the largest remaining
// diagonal element (the last of equal ones); no rows are exchanged, so it suits symmetric
// matrices with a non-zero diagonal. On failure the matrix is left partly transformed.
Inversion invertInPlace(std::span<double> A, int n);

// The package's forms: the determinant, 0 after "Error in dgb - zero value of a main element:
// %d\n" (the step) on the console's standard error. dgt works on a packed matrix and packs the
// inverse back when the determinant is not negative.
double dgb(std::span<double> A, int n);
double dgt(std::span<double> packed, int n);

}  // namespace vorn
