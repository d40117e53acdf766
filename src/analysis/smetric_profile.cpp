// The profiles of radiometric calibration: sums per column, row or radius smoothed into a
// correction against their own average, and the table that matches one histogram to another.
#include "analysis/smetric_profile.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Turns sums and counts into corrections, and a pair of histograms into a lookup table. boxSmooth
// has to run before makeProfile on the same two vectors, because makeProfile divides one by the
// other and the smoothing is meant for the parts, not the quotient. matchHistograms stands apart
// and compares cumulative counts over 256 bins.
constexpr double kTinyMean = 1e-32;
constexpr int kBins = 256;

std::vector<double> cumulative(std::span<const double> bins) {
  std::vector<double> h(kBins, 0.0);
  double running = 0;
  for (int i = 0; i < kBins; ++i) {
    running += i < static_cast<int>(bins.size()) ? bins[i] : 0.0;
    h[i] = running;
  }
  return h;
}

int firstAbove(const std::vector<double>& h, double level) {
  for (int i = 0; i < kBins; ++i) {
    if (h[i] > level) return i;
  }
  return kBins - 1;
}

int firstReaching(const std::vector<double>& h) {
  for (int i = 0; i < kBins; ++i) {
    if (h[i] >= h[kBins - 1]) return i;
  }
  return kBins - 1;
}

}  // namespace

// The box is not centred: w = 4 covers k − 1 … k + 2, and w = 3 covers k … k + 2.
void boxSmooth(std::vector<double>& sum, std::vector<double>& count, int w) {
  if (w <= 1 || sum.empty()) return;
  const int n = static_cast<int>(sum.size());
  std::vector<double> s(n, 0.0), c(n, 0.0);
  for (int k = 0; k < n; ++k) {
    for (int q = k - w / 2 + 1; q <= k - w / 2 + w; ++q) {
      const int at = std::clamp(q, 0, n - 1);
      s[k] += sum[at];
      c[k] += count[at];
    }
  }
  sum.swap(s);
  count.swap(c);
}

int makeProfile(const std::vector<double>& sum, const std::vector<double>& count, double dark, int model,
                bool singleMeans, std::vector<double>& profile) {
  const int n = static_cast<int>(sum.size());
  std::vector<double> mean(n);
  double total = 0;
  for (int k = 0; k < n; ++k) {
    if (count[k] == 0) return k;
    double m = sum[k] / count[k];
    if (singleMeans) m = static_cast<float>(m);
    mean[k] = m - dark;
    if (mean[k] == 0) mean[k] = kTinyMean;
    total += mean[k];
  }
  const double avg = n > 0 ? total / n : 1;
  profile.resize(n);
  for (int k = 0; k < n; ++k) {
    if (model == kAdditive) {
      profile[k] = mean[k] - avg;
    } else {
      // Each ratio builds on the one before and comes to mean[k] / avg: means 80, 100, 120 give
      // 0.8, 1, 1.2, where ADD gives −20, 0, 20. A mean of 0 would break the chain, hence
      // kTinyMean.
      profile[k] = k == 0 ? mean[0] / avg : profile[k - 1] * mean[k] / mean[k - 1];
    }
  }
  return -1;
}

std::array<uint8_t, 256> matchHistograms(std::span<const double> input, std::span<const double> reference) {
  const std::vector<double> hin = cumulative(input), hout = cumulative(reference);
  std::array<uint8_t, 256> lut{};
  const int i0 = firstAbove(hin, 0), o0 = firstAbove(hout, 0);
  for (int i = 0; i < i0; ++i) {
    // i0 is above 0 here, so the division is safe.
    lut[i] = static_cast<uint8_t>(std::clamp(static_cast<int>((i0 + 1.0) * o0 / i0 - 0.5), 0, 255));
  }
  int s = o0 > 0 ? o0 - 1 : 0;
  for (int i = i0; i < kBins; ++i) {
    // Starting at the last match keeps these entries from falling as i grows; a tie keeps the
    // lower value.
    int best = s;
    for (int j = s; j < kBins; ++j) {
      if (std::fabs(hout[j] - hin[i]) < std::fabs(hout[best] - hin[i])) best = j;
    }
    lut[i] = static_cast<uint8_t>(best);
    s = best;
  }
  const int jT = firstReaching(hin), kT = firstReaching(hout);
  // From the bin where the input's count is complete, entries are spread over the range from kT
  // up: jT = 200 and kT = 228 send 210 to 233. At 255 the formula reaches 256, hence the clamp.
  for (int l = jT; l < kBins; ++l) {
    const double v = std::floor((l - jT) * static_cast<double>(kBins - kT) / (kBins - jT) + 0.5 + kT);
    lut[l] = static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
  }
  return lut;
}

}  // namespace vorn
