// The reports of "EIGENID" features, as rimage egv and rimage statinfo print them: the private
// area, the eigen values and, on request, the vectors, five numbers to a line.
#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/egv.h"
#include "core/bytes.h"
#include "core/console.h"
#include "core/meter.h"
#include "features/stat.h"
#include "numeric/eigen.h"
#include "numeric/matrix.h"
#include "vorn/core.h"

namespace vorn {

namespace {

// Fills and prints eigen-vector features, whose byte layout egvCalc and the reports share: an item
// holds id, value, percentage and vector from offsets 0, 4, 8 and 12; the private area holds the
// source text, the flag at 512, and pairs of variance and mean from 516. An offset has to change
// in the writer and the readers together. printEV and printEVPrivate list their numbers through
// printFive, which breaks the line after every fifth number and once more at the end, so ten
// numbers leave an empty line.
void printFive(std::span<const float> values) {
  for (size_t i = 0; i < values.size(); ++i) {
    print("%15.6e", static_cast<double>(values[i]));
    if ((i + 1) % 5 == 0) print("\n");
  }
  print("\n");
}

}  // namespace

// With normalize set, normStat runs on the caller's own statistic, so a caller that needs the
// covariances afterwards must keep a copy.
FeaturePtr egvCalc(Feature& stat, int i, int pairs, bool normalize, double err, int iterations,
                   const std::string& source) {
  const int nb = stat.nBands;
  pairs = std::clamp(pairs, 0, nb);
  std::vector<uint8_t> info(static_cast<size_t>(evPSize(nb)), 0);
  // One byte less than the field, in a zeroed buffer, so the text keeps a terminating zero even
  // when it is cut to 511 bytes.
  std::memcpy(info.data(), source.data(), std::min(source.size(), kEvSourceBytes - 1));
  storeHost<int32_t>(info.data() + kEvSourceBytes, normalize ? 1 : 0);
  const float* mean = getStatMean(stat, i);
  const float* cov = getStatCov(stat, i);
  // The variances have to be taken before normStat runs; after it they would come from the
  // correlation matrix.
  for (int k = 0; k < nb; ++k) {
    storeHost<float>(info.data() + 516 + 8 * k, cov[covIndex(k, k)]);
    storeHost<float>(info.data() + 520 + 8 * k, mean[k]);
  }
  FeaturePtr f =
      makeFeature(kindBytes(kEigenFeature), featureBands(stat), evSize(nb), pairs, info.data(), evPSize(nb));
  if (normalize) normStat(stat, i);
  std::vector<double> A(packedSize(nb));
  float trace = 0;
  // cov was fetched before normStat and is read again here, so the copy holds the correlation
  // matrix when normalize is set.
  for (size_t t = 0; t < A.size(); ++t) A[t] = cov[t];
  // The trace is the whole of which the percentages are shares, so they add up to less than 100
  // when pairs with a positive value are left out.
  for (int k = 0; k < nb; ++k) trace += static_cast<float>(A[covIndex(k, k)]);
  const std::vector<EigenPair> found = leadingEigenPairs(A, nb, pairs, err, iterations);
  for (int j = 0; j < pairs; ++j) {
    uint8_t* item = featureItem(*f, j).data();
    const auto value = static_cast<float>(found[j].value);
    // Stored 0-based; printEV adds 1 when it shows the id.
    storeHost<int32_t>(item, j);
    storeHost<float>(item + 4, value);
    // A statistic without variance has no share to give.
    storeHost<float>(item + 8, trace != 0 ? value / trace * 100.0f : 0.0f);
    for (int k = 0; k < nb; ++k) storeHost<float>(item + 12 + 4 * k, static_cast<float>(found[j].vector[k]));
    meterSet("egv", static_cast<float>(j + 1) / static_cast<float>(pairs));
  }
  meterReset();
  return f;
}

void printEVPrivate(Feature& f) {
  const std::span<uint8_t> info = featurePrivate(f);
  const int nb = f.nBands;
  if (info.size() < static_cast<size_t>(evPSize(nb))) {
    print("No Private EVINFO.\n");
    return;
  }
  const char* source = reinterpret_cast<const char*>(info.data());
  // strnlen and the precision keep the read inside the field when the text has no terminating
  // zero.
  print("EVINFO Source  : %.*s\n", static_cast<int>(strnlen(source, kEvSourceBytes)), source);
  print(loadHost<int32_t>(info.data() + kEvSourceBytes) ? "EVINFO Note    : Normalized\n"
                                                        : "EVINFO Note    : Non Normalized\n");
  std::vector<float> variances(nb), means(nb);
  for (int k = 0; k < nb; ++k) {
    variances[k] = loadHost<float>(info.data() + 516 + 8 * k);
    means[k] = loadHost<float>(info.data() + 520 + 8 * k);
  }
  print("EVINFO SQSTD   :\n");
  printFive(variances);
  print("EVINFO MEAN    :\n");
  printFive(means);
}

void printEVInfo(Feature& f, bool withVectors) {
  const int n = f.itemCount, nb = f.nBands;
  // Runs on across the blocks of five: with 7 pairs, the first APct of the second block already
  // includes pairs 1 to 5.
  double running = 0;
  for (int g = 0; g < n; g += 5) {
    const int end = std::min(g + 5, n);
    print("\n\nEigen Vector Information\n");
    print("ID    :");
    for (int j = g; j < end; ++j) print("%7d      ", j + 1);
    print("\nValue :");
    for (int j = g; j < end; ++j)
      print("%13.6e", static_cast<double>(loadHost<float>(featureItem(f, j).data() + 4)));
    print("\nPct   :");
    for (int j = g; j < end; ++j)
      print("%13.6f", static_cast<double>(loadHost<float>(featureItem(f, j).data() + 8)));
    print("\nAPct  :");
    for (int j = g; j < end; ++j) {
      running += loadHost<float>(featureItem(f, j).data() + 8);
      print("%13.6f", running);
    }
    print("\n");
    if (!withVectors) continue;
    print("Vector:\n");
    // One line per band and one column per pair, so each vector reads downwards; the band numbers
    // are stored 0-based.
    for (int k = 0; k < nb; ++k) {
      print("ch%4d:", featureBands(f)[k] + 1);
      for (int j = g; j < end; ++j) {
        print("%13.7f", static_cast<double>(loadHost<float>(featureItem(f, j).data() + 12 + 4 * k)));
      }
      print("\n");
    }
  }
  print("\n");
}

void printEV(Feature& f, int i) {
  if (i < 0 || i >= f.itemCount) return;
  const uint8_t* item = featureItem(f, i).data();
  print("\nEVID: %ld  Value: %15.6e  Percent: %8.3f\n", static_cast<long>(loadHost<int32_t>(item)) + 1,
        static_cast<double>(loadHost<float>(item + 4)), static_cast<double>(loadHost<float>(item + 8)));
  std::vector<float> vector(f.nBands);
  for (int k = 0; k < f.nBands; ++k) vector[k] = loadHost<float>(item + 12 + 4 * k);
  printFive(vector);
}

}  // namespace vorn
