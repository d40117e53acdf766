// The classes of a supervised classification built from training statistics, and the four
// discriminants that choose a class for each pixel of a row.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "features/feature.h"

namespace vorn {

enum Classifier : int { kEuclidean = 1, kParallelpipe = 2, kMahalanobis = 3, kBayes = 4 };

struct Clusters {
  int classifier = kEuclidean;
  int count = 0;  // classes; also the unknown index
  int nb = 0;
  float threshold = 0;       // the square of the threshold for unknowns
  std::vector<float> means;  // count × nb
  std::vector<float> priors;
  std::vector<float> covs;  // count × nb × nb inverse covariances, row-major
  std::vector<float> logDets;
  std::vector<int64_t> hits;
};

// The classes of the used bands (positions in the statistic file's band list). Mahalanobis and
// Bayes invert each class's covariance; a class whose matrix is singular or not positive
// definite is named, and then the whole build fails with Failure.
Clusters buildClusters(Feature& stat, int classifier, float threshold, std::span<const int> positions);

// The classes of n pixel-interleaved pixels (nb floats each) into out, counting hits of the
// classes chosen. A pixel too far from every class gets the unknown index, count.
void classifyRow(Clusters& clusters, std::span<const float> pixels, int n, std::span<float> out);

// The same, one pixel at a time in the written order of operations (the plain twin).
int classifyPixelPlain(Clusters& clusters, const float* x);

// Bayes priors from the city-block hits: 2·ln(hits/N), a class without hits counting as one;
// all 0 when N is 0. The hits are cleared.
void setPriors(Clusters& clusters);

}  // namespace vorn
