// The per-row pass of the distance image: a lower envelope of parabolas turns each column's
// vertical distance into the distance to the nearest selected pixel of the whole image.
#include "analysis/dist_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vorn {

void rowDistances(std::span<const int32_t> v, std::span<uint8_t> d, float blur) {
  const int w = static_cast<int>(d.size());
  for (int i = 0; i < w; ++i) {
    const int32_t start = std::min<int32_t>(d[i], v[i]);
    int32_t a = start * start;
    for (int j = i + 1; j < w; ++j) {
      const int32_t h = (j - i) * (j - i);
      if (h >= a) break;
      a = std::min(a, h + v[j] * v[j]);
    }
    for (int j = i - 1; j >= 0; --j) {
      const int32_t h = (j - i) * (j - i);
      if (h >= a) break;
      a = std::min(a, h + v[j] * v[j]);
    }
    const double noise = blur != 0 ? static_cast<double>(::random()) * blur / 2147483648.0 : 0.0;
    const double value = std::sqrt(static_cast<double>(a)) + 0.5 + noise;
    d[i] = static_cast<uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
  }
}

}  // namespace vorn

namespace vorn {

void rowDistancesFast(std::span<const int32_t> v, std::span<uint8_t> d, std::vector<double>& bounds,
                      std::vector<int32_t>& sites) {
  const int w = static_cast<int>(d.size());
  if (w == 0) return;
  sites.resize(w);
  bounds.resize(static_cast<size_t>(w) + 1);
  const auto g = [&](int p) { return static_cast<double>(v[p]) * v[p]; };
  // The envelope: parabola sites[k] is lowest from bounds[k] to bounds[k + 1].
  const auto meet = [&](int q, int p) {
    return ((g(q) + static_cast<double>(q) * q) - (g(p) + static_cast<double>(p) * p)) / (2.0 * (q - p));
  };
  int k = 0;
  sites[0] = 0;
  bounds[0] = -1e300;
  bounds[1] = 1e300;
  for (int q = 1; q < w; ++q) {
    double s = meet(q, sites[k]);
    while (s <= bounds[k]) s = meet(q, sites[--k]);
    ++k;
    sites[k] = q;
    bounds[k] = s;
    bounds[k + 1] = 1e300;
  }
  k = 0;
  for (int q = 0; q < w; ++q) {
    while (bounds[k + 1] < q) ++k;
    const int p = sites[k];
    const int64_t f = static_cast<int64_t>(q - p) * (q - p) + static_cast<int64_t>(v[p]) * v[p];
    const int rounded = static_cast<int>(std::sqrt(static_cast<double>(f)) + 0.5);
    d[q] = static_cast<uint8_t>(std::min<int>(d[q], std::min(rounded, 255)));
  }
}

}  // namespace vorn
