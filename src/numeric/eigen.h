// Eigen pairs of a packed symmetric matrix by power iteration with deflation, one pair at a
// time, as principal components are computed.
#pragma once

#include <span>
#include <vector>

namespace vorn {

struct EigenPair {
  double value = 0;
  std::vector<double> vector;  // unit length; its component of greatest magnitude is positive
};

// The dominant pair of the packed matrix A (n·(n + 1)/2 values), found from the unit vector
// `start` and at most `iterations` steps (at least one): converged when no component of v moves
// more than err and the estimate changes by at most err. A is deflated (A − λ·v·vᵀ). Whenever
// A·v vanishes (below `zero`), the search restarts from the next unit vector; false when every
// unit vector vanishes, with A unchanged.
bool dominantEigenPair(std::span<double> A, int n, double err, int iterations, double zero, EigenPair& pair);

// The `count` pairs of greatest value, in falling order. Pairs are drawn until `count` are kept
// and the remaining trace no longer exceeds the smallest kept value; once the rank is used up
// the remaining pairs get the value 0 and unit vectors orthogonal to all earlier ones.
std::vector<EigenPair> leadingEigenPairs(std::span<const double> packed, int n, int count, double err,
                                         int iterations);

}  // namespace vorn
