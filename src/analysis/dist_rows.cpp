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
