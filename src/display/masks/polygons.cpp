// Rings of a view moved from image to view positions and clipped to the 16-bit plane.
#include "display/masks/polygons.h"

#include <algorithm>
#include <cmath>

namespace vorn {

void imageToView(const GimgMaster* m, double x, double y, double* vx, double* vy) {
  const double sx = std::trunc(dpScreen(&m->columnPort, x)), sy = std::trunc(dpScreen(&m->rowPort, y));
  if (m->rotate > 0) {
    *vx = m->viewPort.width - sy - 1;
    *vy = sx;
  } else if (m->rotate < 0) {
    *vx = sy;
    *vy = m->viewPort.height - sx - 1;
  } else {
    *vx = sx;
    *vy = sy;
  }
}

std::vector<std::pair<double, double>> clipToShortRange(const std::vector<std::pair<double, double>>& ring) {
  std::vector<std::pair<double, double>> points = ring;
  // Sutherland-Hodgman against the four sides of the 16-bit plane.
  for (int side = 0; side < 4 && !points.empty(); ++side) {
    auto inside = [&](const std::pair<double, double>& p) {
      switch (side) {
        case 0:
          return p.first >= kShortLow;
        case 1:
          return p.first <= kShortHigh;
        case 2:
          return p.second >= kShortLow;
        default:
          return p.second <= kShortHigh;
      }
    };
    auto cross = [&](const std::pair<double, double>& a, const std::pair<double, double>& b) {
      const double edge = side == 0 ? kShortLow : side == 1 ? kShortHigh : side == 2 ? kShortLow : kShortHigh;
      if (side < 2) {
        const double t = (edge - a.first) / (b.first - a.first);
        return std::pair<double, double>(edge, a.second + t * (b.second - a.second));
      }
      const double t = (edge - a.second) / (b.second - a.second);
      return std::pair<double, double>(a.first + t * (b.first - a.first), edge);
    };
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i < points.size(); ++i) {
      const auto& cur = points[i];
      const auto& prev = points[(i + points.size() - 1) % points.size()];
      if (inside(cur)) {
        if (!inside(prev)) out.push_back(cross(prev, cur));
        out.push_back(cur);
      } else if (inside(prev)) {
        out.push_back(cross(prev, cur));
      }
    }
    points.swap(out);
  }
  return points;
}

Polyg* ringFromPoints(const std::vector<std::pair<double, double>>& points) {
  Polyg* ring = polygCreate(0);
  if (ring == nullptr) return nullptr;
  for (const auto& [x, y] : points) {
    polygAddPt(ring, static_cast<int>(std::clamp(std::trunc(x), kShortLow, kShortHigh)),
               static_cast<int>(std::clamp(std::trunc(y), kShortLow, kShortHigh)));
  }
  return ring;
}

}  // namespace vorn
