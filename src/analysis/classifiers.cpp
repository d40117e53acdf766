#include "analysis/classifiers.h"

#include <cfloat>
#include <cmath>

#include "apps/application.h"
#include "core/console.h"
#include "core/failure.h"
#include "features/stat.h"
#include "numeric/matrix.h"

namespace vorn {

namespace {

bool needsInverse(int classifier) {
  return classifier == kMahalanobis || classifier == kBayes;
}

// Σ_k (x_k − μ_k)² or Σ_k |x_k − μ_k| in single precision, each difference rounded to a float.
template <bool cityBlock>
float distance(const float* x, const float* mean, int nb) {
  float e = 0;
  for (int k = 0; k < nb; ++k) {
    const float d = x[k] - mean[k];
    e += cityBlock ? std::fabs(d) : d * d;
  }
  return e;
}

// logDet + Σ_j d_j·(Σ_k d_k·A[j][k]) with d = x − μ.
float mahalanobis(const float* x, const float* mean, const float* A, float logDet, int nb, float* d) {
  for (int k = 0; k < nb; ++k) d[k] = x[k] - mean[k];
  float e = logDet;
  for (int j = 0; j < nb; ++j) {
    float s = 0;
    for (int k = 0; k < nb; ++k) s += d[k] * A[static_cast<size_t>(j) * nb + k];
    e += d[j] * s;
  }
  return e;
}

// The search keeps the first class strictly better than all before it.
int choose(Clusters& c, const float* x, float* scratch) {
  const int nb = c.nb;
  const bool bayes = c.classifier == kBayes;
  float best = bayes ? -FLT_MAX : FLT_MAX;
  int chosen = c.count;
  for (int i = 0; i < c.count; ++i) {
    const float* mean = c.means.data() + static_cast<size_t>(i) * nb;
    float e = 0;
    switch (c.classifier) {
      case kEuclidean:
        e = distance<false>(x, mean, nb);
        break;
      case kParallelpipe:
        e = distance<true>(x, mean, nb);
        break;
      default:
        e = mahalanobis(x, mean, c.covs.data() + static_cast<size_t>(i) * nb * nb, c.logDets[i], nb, scratch);
        if (bayes) e = c.priors[i] - e;
    }
    if (bayes ? e > best : e < best) {
      best = e;
      chosen = i;
    }
  }
  bool unknown = false;
  switch (c.classifier) {
    case kEuclidean:
    case kParallelpipe:
      unknown = best / static_cast<float>(nb) >= c.threshold;
      break;
    case kMahalanobis:
      unknown = best >= c.threshold;
      break;
    default:
      unknown = -best >= c.threshold;
  }
  if (unknown || chosen == c.count) return c.count;
  ++c.hits[chosen];
  return chosen;
}

void invertClass(Clusters& c, Feature& stat, int i, std::span<const int> positions) {
  const int nb = c.nb;
  const float* cov = getStatCov(stat, i);
  std::vector<double> A(static_cast<size_t>(nb) * nb);
  for (int k = 0; k < nb; ++k) {
    for (int j = 0; j < nb; ++j)
      A[static_cast<size_t>(k) * nb + j] = cov[covIndex(positions[k], positions[j])];
  }
  const Inversion inversion = invertInPlace(A, nb);
  if (!inversion.ok || inversion.negative) throw Failure(format("Error in inverting:%d\n", i));
  for (size_t t = 0; t < A.size(); ++t)
    c.covs[static_cast<size_t>(i) * nb * nb + t] = static_cast<float>(A[t]);
  c.logDets[i] = static_cast<float>(inversion.logDeterminant);
}

}  // namespace

Clusters buildClusters(Feature& stat, int classifier, float threshold, std::span<const int> positions) {
  Clusters c;
  c.classifier = classifier;
  c.count = stat.itemCount;
  c.nb = static_cast<int>(positions.size());
  c.threshold = threshold;
  const int nb = c.nb;
  c.means.resize(static_cast<size_t>(c.count) * nb);
  c.priors.assign(c.count, 0.0f);
  c.hits.assign(c.count, 0);
  if (needsInverse(classifier)) {
    c.covs.resize(static_cast<size_t>(c.count) * nb * nb);
    c.logDets.resize(c.count);
  }
  int errors = 0;
  for (int i = 0; i < c.count; ++i) {
    const float* mean = getStatMean(stat, i);
    for (int k = 0; k < nb; ++k) c.means[static_cast<size_t>(i) * nb + k] = mean[positions[k]];
    if (!needsInverse(classifier)) continue;
    try {
      invertClass(c, stat, i, positions);
    } catch (const Failure& failure) {
      printError("%s", failure.what());
      ++errors;
    }
  }
  if (errors > 0) {
    printError("Total Errors in invertStateItem:%d\n", errors);
    throw Failure("Error in gmemAlloc - createClusters.\n");
  }
  return c;
}

void classifyRow(Clusters& clusters, std::span<const float> pixels, int n, std::span<float> out) {
  std::vector<float> scratch(static_cast<size_t>(clusters.nb));
  for (int i = 0; i < n; ++i) {
    out[i] = static_cast<float>(
        choose(clusters, pixels.data() + static_cast<size_t>(i) * clusters.nb, scratch.data()));
  }
}

int classifyPixelPlain(Clusters& clusters, const float* x) {
  std::vector<float> scratch(static_cast<size_t>(clusters.nb));
  return choose(clusters, x, scratch.data());
}

void setPriors(Clusters& clusters) {
  int64_t total = 0;
  for (int64_t h : clusters.hits) total += h;
  for (int i = 0; i < clusters.count; ++i) {
    const double hits = static_cast<double>(clusters.hits[i] > 0 ? clusters.hits[i] : 1);
    clusters.priors[i] =
        total == 0 ? 0.0f : static_cast<float>(2 * std::log(hits / static_cast<double>(total)));
    clusters.hits[i] = 0;
  }
}

}  // namespace vorn
