// The discriminants of supervised classification: the classes made from training statistics
// (with their inverted covariances where a rule needs them), and the plain and fast row loops,
// kept side by side so the tests can hold one against the other.
#include "analysis/classifiers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "apps/application.h"
#include "core/console.h"
#include "core/failure.h"
#include "features/stat.h"
#include "numeric/matrix.h"

namespace vorn {

namespace {

// The other two rules leave covs and logDets empty, so code that indexes those arrays must run for
// these two alone.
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
  // d is the caller's scratch of at least nb floats. The differences are complete before the
  // double loop, because each row of A needs all of them.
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
  // Bayes looks for the largest score, the other rules for the smallest, so the search starts at
  // the opposite end of the float range.
  float best = bayes ? -FLT_MAX : FLT_MAX;
  // The index one past the last class stands for unknown. It survives the loop when no score beats
  // the start value, for instance when NaN input makes every comparison false.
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
        // Turns the cost into a score where larger is better: a higher prior raises it, while a
        // larger log determinant or distance lowers it.
        if (bayes) e = c.priors[i] - e;
    }
    // The strict comparison gives a tie to the class with the lower index. The row kernels below
    // must keep the same test to agree with this function.
    if (bayes ? e > best : e < best) {
      best = e;
      chosen = i;
    }
  }
  bool unknown = false;
  switch (c.classifier) {
    case kEuclidean:
    case kParallelpipe:
      // The distance is averaged over the bands before the test, so one threshold serves different
      // band counts. With 4 bands and a best sum of 100 the mean is 25, and a threshold of 25
      // already makes the pixel unknown.
      unknown = best / static_cast<float>(nb) >= c.threshold;
      break;
    case kMahalanobis:
      // The whole score is compared, log determinant included, with no division by the band count.
      unknown = best >= c.threshold;
      break;
    default:
      // The sign is flipped back to a cost, so a high threshold is lenient here as in the other
      // rules.
      unknown = -best >= c.threshold;
  }
  // Unknown pixels add no hit, which keeps them out of the total that setPriors later divides by.
  if (unknown || chosen == c.count) return c.count;
  ++c.hits[chosen];
  return chosen;
}

// Builds the full square covariance of the selected bands from the class statistics, inverts it in
// place and stores the inverse and its log determinant in the slots of class i. Both c.covs and
// c.logDets must be sized beforehand.
void invertClass(Clusters& c, Feature& stat, int i, std::span<const int> positions) {
  const int nb = c.nb;
  const float* cov = getStatCov(stat, i);
  std::vector<double> A(static_cast<size_t>(nb) * nb);
  for (int k = 0; k < nb; ++k) {
    for (int j = 0; j < nb; ++j)
      A[static_cast<size_t>(k) * nb + j] = cov[covIndex(positions[k], positions[j])];
  }
  // The inversion runs in double precision and the result is narrowed to float afterwards. A
  // failed or negative inversion throws before anything of class i is stored.
  const Inversion inversion = invertInPlace(A, nb);
  if (!inversion.ok || inversion.negative) throw Failure(format("Error in inverting:%d\n", i));
  for (size_t t = 0; t < A.size(); ++t)
    c.covs[static_cast<size_t>(i) * nb * nb + t] = static_cast<float>(A[t]);
  c.logDets[i] = static_cast<float>(inversion.logDeterminant);
}

}  // namespace

// positions lists the bands to use as indexes into the statistics. Means and covariances are
// packed in that order, so pixels handed to the classifier must carry their bands in the same
// order.
Clusters buildClusters(Feature& stat, int classifier, float threshold, std::span<const int> positions) {
  Clusters c;
  c.classifier = classifier;
  c.count = stat.itemCount;
  c.nb = static_cast<int>(positions.size());
  c.threshold = threshold;
  const int nb = c.nb;
  c.means.resize(static_cast<size_t>(c.count) * nb);
  // With every prior at 0 the first Bayes pass favours no class; setPriors can replace them from
  // the hits of that pass.
  c.priors.assign(c.count, 0.0f);
  c.hits.assign(c.count, 0);
  if (needsInverse(classifier)) {
    c.covs.resize(static_cast<size_t>(c.count) * nb * nb);
    c.logDets.resize(c.count);
  }
  // A class that cannot be inverted is reported and counted, and the loop goes on, so one run
  // names every bad class before the throw below gives up the whole set.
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

// The reference path for one pixel. It allocates its scratch on each call, whereas classifyRow
// shares one buffer across the row. Hits are counted here too.
int classifyPixelPlain(Clusters& clusters, const float* x) {
  std::vector<float> scratch(static_cast<size_t>(clusters.nb));
  return choose(clusters, x, scratch.data());
}

namespace {

// The class of a pixel from its best score: the unknown index where the score passes the
// threshold, otherwise the chosen class, whose hit is counted.
template <int kind>
float settle(Clusters& c, int nb, float best, int chosen) {
  // Mirrors the closing tests of choose(), with the rule fixed at compile time. A change to a
  // threshold test has to be made in both places.
  bool unknown;
  if constexpr (kind == kEuclidean || kind == kParallelpipe) {
    unknown = best / static_cast<float>(nb) >= c.threshold;
  } else if constexpr (kind == kMahalanobis) {
    unknown = best >= c.threshold;
  } else {
    unknown = -best >= c.threshold;
  }
  if (unknown || chosen == c.count) return static_cast<float>(c.count);
  ++c.hits[chosen];
  return static_cast<float>(chosen);
}

// The row kernel: the discriminant and, for small counts, the band count are constants, so the
// class loop runs without branches on them; each pixel's operations are those of choose().
template <int kind, int NB>
void classifyPixels(Clusters& c, const float* pixels, int n, float* out, float* d) {
  // NB = 0 means the band count is known at run time only. Any other NB must equal c.nb, since it
  // also sets the stride through pixels, means and covariances.
  const int nb = NB > 0 ? NB : c.nb;
  const int count = c.count;
  const float* means = c.means.data();
  for (int p = 0; p < n; ++p) {
    const float* x = pixels + static_cast<size_t>(p) * nb;
    float best = kind == kBayes ? -FLT_MAX : FLT_MAX;
    int chosen = count;
    for (int i = 0; i < count; ++i) {
      const float* mean = means + static_cast<size_t>(i) * nb;
      float e = 0;
      // The two distance rules never touch c.covs or c.logDets, which are empty for them; the
      // branch is resolved at compile time.
      if constexpr (kind == kEuclidean || kind == kParallelpipe) {
        for (int k = 0; k < nb; ++k) {
          const float diff = x[k] - mean[k];
          e += kind == kParallelpipe ? std::fabs(diff) : diff * diff;
        }
      } else {
        const float* A = c.covs.data() + static_cast<size_t>(i) * nb * nb;
        for (int k = 0; k < nb; ++k) d[k] = x[k] - mean[k];
        e = c.logDets[i];
        for (int j = 0; j < nb; ++j) {
          float s = 0;
          for (int k = 0; k < nb; ++k) s += d[k] * A[static_cast<size_t>(j) * nb + k];
          e += d[j] * s;
        }
        if constexpr (kind == kBayes) e = c.priors[i] - e;
      }
      if (kind == kBayes ? e > best : e < best) {
        best = e;
        chosen = i;
      }
    }
    out[p] = settle<kind>(c, nb, best, chosen);
  }
}

// Eight pixels side by side, each in its own lane: every lane runs the operations of choose() in
// the same order, so a lane's score and choice are those of its pixel alone.
constexpr int kLanes = 8;

// Scores kLanes consecutive pixels against all classes without applying the threshold or counting
// hits, which is left to settle(). x holds kLanes · NB values, and the __restrict pointers must
// not overlap.
template <int NB>
[[gnu::always_inline]] inline void scoreLanesOf(const Clusters& c, bool bayes, const float* __restrict x,
                                                float* __restrict bestOut, int* __restrict chosenOut) {
  constexpr int nb = NB;
  const float* means = c.means.data();
  const float* covs = c.covs.data();
  const float* logDets = c.logDets.data();
  const float* priors = c.priors.data();
  const int count = c.count;
  // Differences are stored band first and lane second, so the inner loops run over adjacent floats
  // and suit vector instructions.
  float d[NB][kLanes];
  float best[kLanes];
  int chosen[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    best[l] = bayes ? -FLT_MAX : FLT_MAX;
    chosen[l] = count;
  }
  for (int i = 0; i < count; ++i) {
    const float* mean = means + static_cast<size_t>(i) * nb;
    const float* A = covs + static_cast<size_t>(i) * nb * nb;
    for (int k = 0; k < nb; ++k) {
      // Transposes the interleaved pixels: with 3 bands, band 1 of lane 2 is read from x[2 · 3 +
      // 1] = x[7].
      for (int l = 0; l < kLanes; ++l) d[k][l] = x[static_cast<size_t>(l) * nb + k] - mean[k];
    }
    float e[kLanes];
    for (int l = 0; l < kLanes; ++l) e[l] = logDets[i];
    for (int j = 0; j < nb; ++j) {
      float s[kLanes] = {};
      for (int k = 0; k < nb; ++k) {
        const float a = A[static_cast<size_t>(j) * nb + k];
        for (int l = 0; l < kLanes; ++l) s[l] += d[k][l] * a;
      }
      for (int l = 0; l < kLanes; ++l) e[l] += d[j][l] * s[l];
    }
    if (bayes) {
      for (int l = 0; l < kLanes; ++l) e[l] = priors[i] - e[l];
    }
    for (int l = 0; l < kLanes; ++l) {
      // Both updates are selections rather than jumps, so the eight lanes can move together even
      // when they prefer different classes. A NaN score is never better and leaves its lane
      // unchanged.
      const bool better = bayes ? e[l] > best[l] : e[l] < best[l];
      best[l] = better ? e[l] : best[l];
      chosen[l] = better ? i : chosen[l];
    }
  }
  for (int l = 0; l < kLanes; ++l) {
    bestOut[l] = best[l];
    chosenOut[l] = chosen[l];
  }
}

// One clone per instruction set; each inlines the kernel of its band count (2 to 8 bands).
[[gnu::target_clones("avx2", "default")]] void scoreLanes(const Clusters& c, bool bayes, const float* x,
                                                          float* best, int* chosen) {
  // c.nb must be 2 to 8: the default case treats whatever else arrives as 8 bands and would read
  // with the wrong stride.
  switch (c.nb) {
    case 2:
      return scoreLanesOf<2>(c, bayes, x, best, chosen);
    case 3:
      return scoreLanesOf<3>(c, bayes, x, best, chosen);
    case 4:
      return scoreLanesOf<4>(c, bayes, x, best, chosen);
    case 5:
      return scoreLanesOf<5>(c, bayes, x, best, chosen);
    case 6:
      return scoreLanesOf<6>(c, bayes, x, best, chosen);
    case 7:
      return scoreLanesOf<7>(c, bayes, x, best, chosen);
    default:
      return scoreLanesOf<8>(c, bayes, x, best, chosen);
  }
}

// Whole groups of eight pixels through the lanes, the rest one at a time.
template <int kind, int NB>
void classifyPixelsInLanes(Clusters& c, const float* pixels, int n, float* out, float* d) {
  // Rounds down to a multiple of eight: 21 pixels give 16 through the lanes and 5 through the loop
  // at the end. Below eight pixels everything takes that loop.
  const int whole = n / kLanes * kLanes;
  float best[kLanes];
  int chosen[kLanes];
  for (int p = 0; p < whole; p += kLanes) {
    scoreLanes(c, kind == kBayes, pixels + static_cast<size_t>(p) * NB, best, chosen);
    // Hits are counted one lane after another, since two lanes may have chosen the same class.
    for (int l = 0; l < kLanes; ++l) out[p + l] = settle<kind>(c, NB, best[l], chosen[l]);
  }
  classifyPixels<kind, NB>(c, pixels + static_cast<size_t>(whole) * NB, n - whole, out + whole, d);
}

// Sends the covariance rules with 2 to 8 bands through the lanes. One band stays with the plain
// loop because scoreLanes has no case for it, and so do the distance rules, whose covariance
// arrays are empty.
template <int kind, int NB>
void classifyPixelsBest(Clusters& c, const float* pixels, int n, float* out, float* d) {
  if constexpr ((kind == kMahalanobis || kind == kBayes) && NB > 1) {
    classifyPixelsInLanes<kind, NB>(c, pixels, n, out, d);
  } else {
    classifyPixels<kind, NB>(c, pixels, n, out, d);
  }
}

// Turns the run-time band count into a template constant, which keeps NB equal to c.nb in the
// kernels. Counts above 8 use the general loop with NB = 0.
template <int kind>
void classifyPixelsOf(Clusters& c, const float* pixels, int n, float* out, float* d) {
  switch (c.nb) {
    case 1:
      return classifyPixelsBest<kind, 1>(c, pixels, n, out, d);
    case 2:
      return classifyPixelsBest<kind, 2>(c, pixels, n, out, d);
    case 3:
      return classifyPixelsBest<kind, 3>(c, pixels, n, out, d);
    case 4:
      return classifyPixelsBest<kind, 4>(c, pixels, n, out, d);
    case 5:
      return classifyPixelsBest<kind, 5>(c, pixels, n, out, d);
    case 6:
      return classifyPixelsBest<kind, 6>(c, pixels, n, out, d);
    case 7:
      return classifyPixelsBest<kind, 7>(c, pixels, n, out, d);
    case 8:
      return classifyPixelsBest<kind, 8>(c, pixels, n, out, d);
    default:
      return classifyPixels<kind, 0>(c, pixels, n, out, d);
  }
}

}  // namespace

// pixels holds n · nb interleaved values and out receives n class indexes as floats, with
// clusters.count for unknown. Hits add up over successive rows until setPriors clears them, so
// calls sharing one Clusters must not run at the same time.
void classifyRow(Clusters& clusters, std::span<const float> pixels, int n, std::span<float> out) {
  std::vector<float> scratch(static_cast<size_t>(std::max(clusters.nb, 1)));
  switch (clusters.classifier) {
    case kEuclidean:
      return classifyPixelsOf<kEuclidean>(clusters, pixels.data(), n, out.data(), scratch.data());
    case kParallelpipe:
      return classifyPixelsOf<kParallelpipe>(clusters, pixels.data(), n, out.data(), scratch.data());
    case kMahalanobis:
      return classifyPixelsOf<kMahalanobis>(clusters, pixels.data(), n, out.data(), scratch.data());
    default:
      return classifyPixelsOf<kBayes>(clusters, pixels.data(), n, out.data(), scratch.data());
  }
}

// Turns the hits of a finished pass into priors for a following Bayes pass. The total is summed
// first because the second loop clears the hits as it goes.
void setPriors(Clusters& clusters) {
  int64_t total = 0;
  for (int64_t h : clusters.hits) total += h;
  for (int i = 0; i < clusters.count; ++i) {
    // A class without hits counts as one, which keeps the logarithm finite.
    const double hits = static_cast<double>(clusters.hits[i] > 0 ? clusters.hits[i] : 1);
    // The factor 2 fits the score, whose log determinant plus squared distance is twice a negative
    // log likelihood, up to a constant. Hits of 75 and 25 give 2 · ln 0.75 ≈ -0.58 and 2 · ln 0.25
    // ≈ -2.77. Without any hits all priors become 0, which favours no class.
    clusters.priors[i] =
        total == 0 ? 0.0f : static_cast<float>(2 * std::log(hits / static_cast<double>(total)));
    clusters.hits[i] = 0;
  }
}

}  // namespace vorn
