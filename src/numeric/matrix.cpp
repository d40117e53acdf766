// Packed symmetric matrices and their in-place inversion, as the classifiers and the statistics
// invert covariance matrices.
#include "numeric/matrix.h"

#include <cmath>

#include "core/console.h"

namespace vorn {
namespace {

size_t at(int n, int i, int j) {
  return static_cast<size_t>(i) * n + j;
}

// Starting from 0 and comparing with >= lets a zero diagonal be chosen and gives ties to the later
// index: 4, 9, 9 yields 2. A NaN never passes the comparison, so −1 comes back when no unused
// element compares.
int chooseDiagonal(std::span<const double> A, int n, const std::vector<char>& used) {
  int choice = -1;
  double best = 0;
  for (int i = 0; i < n; ++i) {
    if (used[i]) continue;
    if (std::fabs(A[at(n, i, i)]) >= best) {
      best = std::fabs(A[at(n, i, i)]);
      choice = i;
    }
  }
  return choice;
}

// One Gauss–Jordan exchange on diagonal c. For rows (2, 1) and (1, 1) with c = 0 the result is
// (0.5, 0.5) and (−0.5, 0.5); a second exchange with c = 1 gives the inverse, (1, −1) and (−1, 2).
void exchange(std::span<double> A, int n, int c) {
  // Saved first, since the division of row c overwrites the pivot that the later steps still need.
  const double p = A[at(n, c, c)];
  for (int k = 0; k < n; ++k) A[at(n, c, k)] /= p;
  for (int j = 0; j < n; ++j) {
    if (j == c) continue;
    const double factor = A[at(n, j, c)];
    for (int k = 0; k < n; ++k)
      if (k != c) A[at(n, j, k)] -= factor * A[at(n, c, k)];
  }
  // Column c is changed last because the loop above takes its factors from the old values.
  for (int j = 0; j < n; ++j)
    if (j != c) A[at(n, j, c)] /= -p;
  A[at(n, c, c)] = 1 / p;
}

}  // namespace

std::vector<double> unpackSymmetric(std::span<const double> packed, int n) {
  std::vector<double> full(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) full[at(n, i, j)] = packed[covIndex(i, j)];
  return full;
}

void packSymmetric(std::span<const double> full, int n, std::span<double> packed) {
  for (int k = 0; k < n; ++k)
    for (int l = 0; l <= k; ++l) packed[covIndex(k, l)] = full[at(n, k, l)];
}

Inversion invertInPlace(std::span<double> A, int n) {
  Inversion result;
  result.determinant = 1.0;
  std::vector<char> used(n, 0);
  for (int step = 0; step < n; ++step) {
    const int c = chooseDiagonal(A, n, used);
    const double p = c < 0 ? 0 : A[at(n, c, c)];
    // Written as a negated comparison so that a NaN pivot fails too, along with the 0 that stands
    // for no choice.
    if (!(std::fabs(p) > kZeroPivot)) {
      result.failedStep = step + 1;
      result.determinant = 0;
      return result;
    }
    used[c] = 1;
    exchange(A, n, c);
    result.determinant *= p;
    result.logDeterminant += std::log(std::fabs(p));
    if (p < 0) result.negative = !result.negative;
  }
  result.ok = true;
  return result;
}

double dgb(std::span<double> A, int n) {
  const Inversion inversion = invertInPlace(A, n);
  if (!inversion.ok) printError("Error in dgb - zero value of a main element: %d\n", inversion.failedStep);
  return inversion.determinant;
}

double dgt(std::span<double> packed, int n) {
  std::vector<double> full = unpackSymmetric(packed, n);
  const double determinant = dgb(full, n);
  // The inversion ran on a full copy, so a negative determinant leaves packed as the caller gave
  // it.
  if (determinant >= 0) packSymmetric(full, n, packed);
  return determinant;
}

}  // namespace vorn
