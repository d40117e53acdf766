// Accumulators of training statistics: sums of samples and of their products over blocks of
// pixels, pooled into means and mean products, and the pooling of a statistic into an item.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "features/feature.h"

namespace vorn {

struct StatAccumulator {
  explicit StatAccumulator(int bands);

  // Adds n pixel-interleaved pixels: sums[k] += x[k], products[covIndex(k, l)] += x[l]·x[k].
  void add(std::span<const float> pixels, int n);
  // Folds a block of raw sums into this pooled accumulator (means and mean products, weight
  // N/(N + n)) and empties the block.
  void merge(StatAccumulator& block);
  // Of a pooled accumulator: mean products less the products of the means; variances held at 0.
  std::vector<double> covariance() const;

  int nb;
  int64_t count = 0;
  std::vector<double> sums;      // raw sums of a block, or the pooled means
  std::vector<double> products;  // packed; raw of a block, or the pooled mean products
};

// The plain form of StatAccumulator::add, one pixel and one product at a time.
void addPlain(std::vector<double>& sums, std::vector<double>& products, int nb, std::span<const float> pixels,
              int n);

// Pools a statistic of n pixels into item i of a "STATFTUR" feature: the exact population
// statistic of both pixel sets. Variances are held at 0. Failure when the count would not fit.
void mergeStatToFeature(Feature& f, int i, std::span<const double> cov, std::span<const double> means,
                        int64_t n);

}  // namespace vorn
