// Eigen pairs of packed symmetric matrices by power iteration with deflation, as the principal
// components of rimage egv and calc egv are computed.
#include "numeric/eigen.h"

#include <algorithm>
#include <cmath>

#include "numeric/matrix.h"

namespace vorn {
namespace {

// Below this share of the largest starting diagonal a product counts as vanished: deflation of
// a matrix whose rank is used up leaves rounding noise near 1e-16 of it.
constexpr double kZeroShare = 1e-10;

void multiply(std::span<const double> A, int n, std::span<const double> v, std::span<double> w) {
  for (int i = 0; i < n; ++i) {
    double sum = 0;
    for (int j = 0; j < n; ++j) sum += A[covIndex(i, j)] * v[j];
    w[i] = sum;
  }
}

// The component of greatest magnitude, with its sign; a later one wins only when strictly larger.
double dominantComponent(std::span<const double> w) {
  double best = 0;
  for (const double x : w)
    if (std::fabs(x) > std::fabs(best)) best = x;
  return best;
}

// Power iteration from v; false when A·v vanishes on the way.
bool iterate(std::span<const double> A, int n, double err, int iterations, double zero,
             std::vector<double>& v, double& lambda) {
  std::vector<double> w(n);
  double previous = 1000.0;
  for (int count = 0;;) {
    multiply(A, n, v, w);
    lambda = dominantComponent(w);
    if (!(std::fabs(lambda) > zero)) return false;
    double change = 0;
    for (int i = 0; i < n; ++i) {
      const double next = w[i] / lambda;
      change = std::max(change, std::fabs(next - v[i]));
      v[i] = next;
    }
    ++count;
    if ((change <= err && std::fabs(lambda - previous) <= err) || count >= iterations) return true;
    previous = lambda;
  }
}

// The first unit vector orthogonal to every earlier vector, by Gram–Schmidt.
std::vector<double> orthogonalUnit(const std::vector<EigenPair>& earlier, int n) {
  for (int s = 0; s < n; ++s) {
    std::vector<double> u(n, 0.0);
    u[s] = 1;
    for (int pass = 0; pass < 2; ++pass) {
      for (const EigenPair& p : earlier) {
        double dot = 0;
        for (int i = 0; i < n; ++i) dot += p.vector[i] * u[i];
        for (int i = 0; i < n; ++i) u[i] -= dot * p.vector[i];
      }
    }
    double norm = 0;
    for (const double x : u) norm += x * x;
    norm = std::sqrt(norm);
    if (norm > 1e-6) {
      for (double& x : u) x /= norm;
      if (dominantComponent(u) < 0)
        for (double& x : u) x = -x;
      return u;
    }
  }
  return std::vector<double>(n, 0.0);
}

double trace(std::span<const double> A, int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += A[covIndex(i, i)];
  return sum;
}

}  // namespace

bool dominantEigenPair(std::span<double> A, int n, double err, int iterations, double zero, EigenPair& pair) {
  std::vector<double> v(n);
  double lambda = 0;
  bool found = false;
  for (int s = 0; s < n && !found; ++s) {
    std::fill(v.begin(), v.end(), 0.0);
    v[s] = 1;
    found = iterate(A, n, err, std::max(iterations, 1), zero, v, lambda);
  }
  if (!found) return false;
  double norm = 0;
  for (const double x : v) norm += x * x;
  norm = std::sqrt(norm);
  for (double& x : v) x /= norm;
  for (int j = 0; j < n; ++j)
    for (int k = 0; k <= j; ++k) A[covIndex(j, k)] -= lambda * v[j] * v[k];
  pair.value = lambda;
  pair.vector = std::move(v);
  return true;
}

std::vector<EigenPair> leadingEigenPairs(std::span<const double> packed, int n, int count, double err,
                                         int iterations) {
  count = std::clamp(count, 0, n);
  std::vector<double> A(packed.begin(), packed.begin() + packedSize(n));
  double scale = 0;
  for (int i = 0; i < n; ++i) scale = std::max(scale, std::fabs(A[covIndex(i, i)]));
  const double zero = kZeroShare * scale;
  std::vector<EigenPair> pairs;
  while (static_cast<int>(pairs.size()) < n) {
    if (static_cast<int>(pairs.size()) >= count) {
      std::vector<double> values;
      values.reserve(pairs.size());
      for (const EigenPair& p : pairs) values.push_back(p.value);
      std::sort(values.begin(), values.end(), std::greater<>());
      if (count == 0 || trace(A, n) <= values[count - 1]) break;
    }
    EigenPair pair;
    if (!dominantEigenPair(A, n, err, iterations, zero, pair)) break;
    pairs.push_back(std::move(pair));
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const EigenPair& a, const EigenPair& b) { return a.value > b.value; });
  if (static_cast<int>(pairs.size()) > count) pairs.resize(count);
  while (static_cast<int>(pairs.size()) < count) pairs.push_back({0.0, orthogonalUnit(pairs, n)});
  return pairs;
}

}  // namespace vorn
