// The exported C names of the normal-equation functions; sizes are the callers' promise.
#include <cstdlib>
#include <new>
#include <span>

#include "core/console.h"
#include "numeric/lsq.h"
#include "vorn/numeric.h"

namespace {

// A negative count becomes an empty span, because casting it straight to size_t would give an
// enormous length.
std::span<double> doubles(double* p, long long n) {
  return {p, static_cast<size_t>(n < 0 ? 0 : n)};
}
std::span<const double> doubles(const double* p, long long n) {
  return {p, static_cast<size_t>(n < 0 ? 0 : n)};
}
// Widened before the multiplication: n = 50000 gives 2 500 000 000, which no longer fits a 32-bit
// int.
long long square(int n) {
  return static_cast<long long>(n) * n;
}

}  // namespace

extern "C" {

int polynorm_extension_1(int n, double x, double* t) {
  return vorn::polynomialPowers(n, x, doubles(t, n + 1));
}

double* polynormial(double* t, int degree) {
  vorn::polynomialTerms(doubles(t, vorn::termCount(degree < 1 ? 0 : degree) + 3), degree);
  return t;
}

void accumulate_vector(const double* v, double* sums, int n) {
  vorn::accumulateVector(doubles(v, n), doubles(sums, n));
}

void calculate_partial_cov(int n, double* M, const double* v) {
  vorn::addOuterProduct(n, doubles(M, square(n)), doubles(v, n));
}

// For order 2 the observation is t = 1, x, x², y, so sums and t take 4 entries and M, which leaves
// out the constant, is 3 × 3.
void partial_normal_matrix(double x, double y, int order, double* M, double* sums, double* t) {
  vorn::addPolynomialObservation(x, y, order, doubles(M, square(order + 1)), doubles(sums, order + 2),
                                 doubles(t, order + 2));
}

void partial_normal_matrix_1(double u, double v, int n, double* M, double* sums, double* t) {
  vorn::addTwoResponseObservation(u, v, n, doubles(M, square(n)), doubles(sums, n + 1), doubles(t, n + 1));
}

void normal_matrix(int n, int count, double* M, double* means) {
  vorn::centreNormalMatrix(n, count, doubles(M, square(n)), doubles(means, n));
}

// With work given, nothing is allocated: it must hold n doubles of scratch followed by room for 2k
// ints. A null work makes the function allocate that block and call itself once. The result is 1
// after a sweep and 0 for a singular block or a failed allocation.
int resolve(double* M, int k, int n, double* work) {
  if (work == nullptr) {
    // k doubles past the first n are enough for the 2k pivot ints, as two 4-byte ints fill one
    // 8-byte double.
    auto* own = static_cast<double*>(std::malloc(sizeof(double) * (k + n)));
    if (own == nullptr) {
      vorn::printError("Error in resolve: gmemAlloc.\n");
      return 0;
    }
    const int solved = resolve(M, k, n, own);
    std::free(own);
    return solved;
  }
  // The pivot rows take the first k ints behind the scratch doubles and the pivot columns the next
  // k, so the three areas never overlap.
  int* pivots = reinterpret_cast<int*>(work + n);
  return vorn::sweep(doubles(M, square(n)), k, n, false, doubles(work, n), {pivots, size_t(k)},
                     {pivots + k, size_t(k)});
}

// Unlike resolve, this sweeps with the sign change, so the leading k × k block ends as the
// inverse. extra counts the dependent variables behind that block and must be at least 1, since
// the sweep needs k < n.
int dgauss(double* M, int k, int extra) {
  const int n = k + extra;
  try {
    return vorn::sweep(doubles(M, square(n)), k, n, true);
  } catch (const std::bad_alloc&) {
    vorn::printError("Error in dgauss: gmemAlloc.\n");
    return 0;
  }
}

double* get_reg_coef(double* coef, const double* M, double* sums, int n) {
  vorn::regressionCoefficients(doubles(coef, n), doubles(M, square(n)), doubles(sums, n + 1), n);
  return coef;
}

// Both coefficient arrays are filled, n − 1 entries each, but the pointer returned is second.
double* get_coeficient(double* first, double* second, const double* M, double* sums, int n) {
  vorn::twoRegressions(doubles(first, n - 1), doubles(second, n - 1), doubles(M, square(n)),
                       doubles(sums, n + 1), n);
  return second;
}

// 0 stands for a singular system as well as for a failed allocation; the handler below prints its
// message for the latter.
int solve_equation(double* first, double* second, double* M, double* sums, int n) {
  try {
    return vorn::solveTwoRegressions(doubles(first, n - 1), doubles(second, n - 1), doubles(M, square(n)),
                                     doubles(sums, n + 1), n);
  } catch (const std::bad_alloc&) {
    vorn::printError("Error in dgauss: gmemAlloc.\n");
    return 0;
  }
}

int get_residual(const double* M, int k, int n, double* out) {
  return vorn::residualVariances(doubles(M, square(n)), k, n, doubles(out, n - k));
}

double vector_product(const double* a, const double* b, int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

int initial_vector(unsigned char* bytes, int n) {
  for (int i = 0; i < n; ++i) bytes[i] = 0;
  return n;
}

void polynorm_extension_0(double x, double y, double* out) {
  out[0] = 1;
  out[1] = x;
  out[2] = y;
  out[3] = x * y;
}

// Writes (d + 1)(d + 2)/2 products, grouped by the power of x: for d = 2 they are 1, y, y², x, xy,
// x². This is not the term order of polynomialTerms. The return value is d + 1, not the number of
// products.
int polynorm_extension_2(int d, double* out, const double* xPowers, const double* yPowers) {
  int next = 0;
  for (int i = 0; i <= d; ++i)
    for (int j = 0; j <= d - i; ++j) out[next++] = xPowers[i] * yPowers[j];
  return d + 1;
}

// The power arrays need d + 1 entries each and are filled first, because the products in t are
// built from them.
void form_partial_normal_matrix(double x, double y, double u, double v, int d, double* M, double* sums,
                                double* t, double* xPowers, double* yPowers) {
  polynorm_extension_1(d, x, xPowers);
  polynorm_extension_1(d, y, yPowers);
  polynorm_extension_2(d, t, xPowers, yPowers);
  // Index of the last product in t: d = 2 gives 5, so u goes to t[6] and v to t[7], sums has 8
  // entries and M is 7 × 7.
  const int last = d * (d + 3) / 2;
  t[last + 1] = u;
  t[last + 2] = v;
  accumulate_vector(t, sums, last + 3);
  // Starting at t + 1 keeps the constant out of M; its running total in sums[0] is the observation
  // count.
  calculate_partial_cov(last + 2, M, t + 1);
}

}  // extern "C"
