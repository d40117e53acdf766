// The training-statistic accumulator: sums and cross products in double precision, gathered
// block by block so that long runs keep their precision, then pooled into a statistic item.
#include "analysis/gstat_accu.h"

#include <algorithm>
#include <limits>

#include "core/failure.h"
#include "features/stat.h"
#include "numeric/matrix.h"

namespace vorn {

// Sums pixel values and their products, and turns them into a mean and population covariance. An
// accumulator plays one of two parts: a block takes raw sums through add, and a pooled one takes
// blocks through merge, after which its sums and products are means. The parts must not be mixed,
// so add is not for a pooled accumulator and covariance is not for a block. mergeStatToFeature
// then combines the result with what an item already holds.
StatAccumulator::StatAccumulator(int bands) : nb(bands), sums(bands, 0.0), products(packedSize(bands), 0.0) {}

namespace {

// Rows of the packed triangle are contiguous: row k holds (k, 0) … (k, k), so each is one
// vectorisable run over l. A free function, since not every compiler clones members.
[[gnu::target_clones("avx2", "default")]] void accumulateProducts(const float* pixels, int n, int nb,
                                                                  double* s, double* p) {
  for (int i = 0; i < n; ++i) {
    const float* x = pixels + static_cast<size_t>(i) * nb;
    for (int k = 0; k < nb; ++k) {
      const double xk = x[k];
      s[k] += xk;
      // Row k starts after 1 + 2 + … + k entries, so row 2 starts at 3. This layout must agree
      // with covIndex, through which covariance reads the products.
      double* row = p + static_cast<size_t>(k) * (k + 1) / 2;
      for (int l = 0; l <= k; ++l) row[l] += static_cast<double>(x[l]) * xk;
    }
  }
}

}  // namespace

void StatAccumulator::add(std::span<const float> pixels, int n) {
  accumulateProducts(pixels.data(), n, nb, sums.data(), products.data());
  count += n;
}

// Leaves the pixel count to the caller, unlike add.
void addPlain(std::vector<double>& sums, std::vector<double>& products, int nb, std::span<const float> pixels,
              int n) {
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < nb; ++k) {
      const double xk = pixels[static_cast<size_t>(i) * nb + k];
      sums[k] += xk;
      for (int l = 0; l <= k; ++l) {
        products[covIndex(k, l)] += static_cast<double>(pixels[static_cast<size_t>(i) * nb + l]) * xk;
      }
    }
  }
}

void StatAccumulator::merge(StatAccumulator& block) {
  const double n = static_cast<double>(block.count);
  // Needs a block with pixels. An empty pool gives w = 0 and takes the block's means as they are.
  // A mean of 10 over 30 pixels and a block sum of 200 over 10 give 0.75 · 10 + 0.25 · 20 = 12.5.
  const double w = static_cast<double>(count) / (static_cast<double>(count) + n);
  for (int k = 0; k < nb; ++k) sums[k] = w * sums[k] + (1 - w) * block.sums[k] / n;
  for (size_t t = 0; t < products.size(); ++t)
    products[t] = w * products[t] + (1 - w) * block.products[t] / n;
  count += block.count;
  block.count = 0;
  std::fill(block.sums.begin(), block.sums.end(), 0.0);
  std::fill(block.products.begin(), block.products.end(), 0.0);
}

std::vector<double> StatAccumulator::covariance() const {
  std::vector<double> cov(products);
  for (int j = 0; j < nb; ++j) {
    for (int k = 0; k <= j; ++k) cov[covIndex(j, k)] -= sums[j] * sums[k];
    // Rounding can leave the variance of a nearly constant band slightly below 0.
    cov[covIndex(j, j)] = std::max(0.0, cov[covIndex(j, j)]);
  }
  return cov;
}

void mergeStatToFeature(Feature& f, int i, std::span<const double> cov, std::span<const double> means,
                        int64_t n) {
  uint8_t* item = getStat(f, i);
  if (item == nullptr) return;
  const int nb = f.nBands;
  const int64_t old = statCount(item);
  // Tested before the first store, so a failure leaves the item unchanged.
  if (old + n > std::numeric_limits<int32_t>::max()) throw Failure("Too many pixels in the statistics.\n");
  float* m = getStatMean(f, i);
  float* v = getStatCov(f, i);
  const double d = static_cast<double>(n) / static_cast<double>(old + n);
  const double e = 1 - d;
  for (int j = 0; j < nb; ++j) {
    for (int k = 0; k <= j; ++k) {
      const double mj = e * m[j] + d * means[j], mk = e * m[k] + d * means[k];
      // Covariance plus product of means gives the mean product of each set; these are mixed by
      // weight and the new means' product is taken off. One pixel of 0 and one of 2 give 0.5 · 0 +
      // 0.5 · 4 - 1 · 1 = 1.
      double value = e * (static_cast<double>(m[j]) * m[k] + v[covIndex(j, k)]) +
                     d * (means[j] * means[k] + cov[covIndex(j, k)]) - mj * mk;
      if (j == k) value = std::max(0.0, value);
      v[covIndex(j, k)] = static_cast<float>(value);
    }
  }
  // The means change last, because the covariance loop above needs the old ones.
  for (int j = 0; j < nb; ++j) m[j] = static_cast<float>(e * m[j] + d * means[j]);
  setStatCount(item, static_cast<int32_t>(old + n));
}

}  // namespace vorn
