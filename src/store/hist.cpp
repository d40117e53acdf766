// Hist records: creation, reset, accumulation of band-lines and completion of mean and deviation.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "store/accumulate.h"
#include "vorn/export.h"

using namespace vorn;

namespace {

// Keeps running statistics of samples and derives mean and deviation from them on demand. Records
// come from createHist already reset, the calc functions pass samples on to accumulate with a
// pixel type and bit order, and completeHist turns count, sum and sumSquares into mean and std.
// The getters run completeHist themselves, so they need no earlier call to it, while code that
// reads the fields directly does.
constexpr double kLargest = std::numeric_limits<double>::max();

void resetSums(Hist* hist) {
  hist->sum = 0;
  hist->sumSquares = 0;
  hist->count = 0;
  hist->mean = 0;
  hist->std = 0;
  // The extremes start inverted, so the first finite sample compared with them lies within both. A
  // record without samples keeps min above max.
  hist->min = kLargest;
  hist->max = -kLargest;
  hist->valid = 0;
}

// The order calcHist reads 1-bit (lowest bit first) and 4-bit data (high nibble first).
constexpr int kBitOrder = 0;
constexpr int kNibbleOrder = 1;

}  // namespace

extern "C" {

// Answers null for n below 1 or when memory runs out. A binCount of 0 or less gives records with
// null bins that still have their sums reset.
VORN_EXPORT Hist* createHist(int n, int binCount) {
  if (n < 1) return nullptr;
  auto* hists = static_cast<Hist*>(std::calloc(static_cast<size_t>(n), sizeof(Hist)));
  if (hists == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) {
    resetSums(&hists[i]);
    hists[i].binCount = binCount > 0 ? binCount : 0;
    if (binCount <= 0) continue;
    hists[i].bins = static_cast<long long*>(std::calloc(static_cast<size_t>(binCount), sizeof(long long)));
    if (hists[i].bins == nullptr) {
      // Record i got no bins, so passing i as the count frees the bins of records 0 to i - 1 and
      // then the array.
      deleteHist(hists, i);
      return nullptr;
    }
  }
  return hists;
}

// The count must be the one given to createHist, because the array does not store its length.
VORN_EXPORT void deleteHist(Hist* hists, int n) {
  if (hists == nullptr) return;
  for (int i = 0; i < n; ++i) std::free(hists[i].bins);
  std::free(hists);
}

VORN_EXPORT void initHist(Hist* hist) {
  resetSums(hist);
  if (hist->bins != nullptr)
    std::memset(hist->bins, 0, static_cast<size_t>(hist->binCount) * sizeof(long long));
}

// Clears only the mark; sums, extremes and bins keep their values, unlike after initHist.
VORN_EXPORT void invalidateHist(Hist* hist) {
  hist->valid = 0;
}

VORN_EXPORT void calcHist(Hist* hist, int pixelType, int n, int step, const unsigned char* samples) {
  const int order = pixelType == PIXEL_4BITS ? kNibbleOrder : kBitOrder;
  accumulate(hist, pixelType, order, n, step, samples);
}

VORN_EXPORT void calc1BitHist(Hist* hist, int n, int step, const unsigned char* samples) {
  accumulate(hist, PIXEL_1BIT, kBitOrder, n, step, samples);
}
VORN_EXPORT void calc4BitsHist(Hist* hist, int n, int step, const unsigned char* samples) {
  accumulate(hist, PIXEL_4BITS, kNibbleOrder, n, step, samples);
}
VORN_EXPORT void calcByteHist(Hist* hist, int n, int step, const unsigned char* samples) {
  accumulate(hist, PIXEL_BYTE, 0, n, step, samples);
}
VORN_EXPORT void calc16IntHist(Hist* hist, int n, int step, const unsigned char* samples) {
  accumulate(hist, PIXEL_SHORT, 0, n, step, samples);
}
VORN_EXPORT void calc32IntHist(Hist* hist, int n, int step, const unsigned char* samples) {
  accumulate(hist, PIXEL_LONG, 0, n, step, samples);
}
VORN_EXPORT void calc32FloatHist(Hist* hist, int n, int step, const unsigned char* samples) {
  accumulate(hist, PIXEL_FLOAT, 0, n, step, samples);
}
VORN_EXPORT void calc16UintHist(Hist* hist, int n, int step, const unsigned char* samples) {
  accumulate(hist, PIXEL_USHORT, 0, n, step, samples);
}

VORN_EXPORT void completeHist(Hist* hist) {
  if (hist->count <= 0) {
    hist->mean = 0;
    hist->std = 0;
    return;
  }
  hist->mean = hist->sum / hist->count;
  // Mean of the squares less the square of the mean: samples 1 and 3 give sum 4, sumSquares 10 and
  // mean 2, so 10 / 2 - 4 = 1 and std is 1.
  const double variance = hist->sumSquares / hist->count - hist->mean * hist->mean;
  // Rounding can leave a tiny negative variance for nearly equal samples, whose root would be NaN;
  // it counts as 0.
  hist->std = variance > 0 ? std::sqrt(variance) : 0;
}

VORN_EXPORT double getHistMean(Hist* hist) {
  completeHist(hist);
  return hist->mean;
}

VORN_EXPORT double getHistStd(Hist* hist) {
  completeHist(hist);
  return hist->std;
}

}  // extern "C"
