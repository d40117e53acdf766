/*
 * Carries ring vertices from image to view positions and makes them fit 16-bit storage. For each
 * ring, transformChain maps the vertices, has clipToShortRange cut the ring in double precision,
 * and passes the remainder to ringFromPoints. Cutting must come before the conversion to int:
 * clamping a far vertex on its own would change the slope of its edges inside the plane.
 */
#include "display/masks/polygons.h"

#include <algorithm>
#include <cmath>

namespace vorn {

// The port results are truncated before the turn, so a turned view gets whole positions as well.
// With rotate > 0, a view width of 100 and sy = 5, vx is 94.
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
  constexpr double kLow = -32768, kHigh = 32767;
  std::vector<std::pair<double, double>> points = ring;
  // Sutherland-Hodgman against the four sides of the 16-bit plane.
  for (int side = 0; side < 4 && !points.empty(); ++side) {
    auto inside = [&](const std::pair<double, double>& p) {
      switch (side) {
        case 0:
          return p.first >= kLow;
        case 1:
          return p.first <= kHigh;
        case 2:
          return p.second >= kLow;
        default:
          return p.second <= kHigh;
      }
    };
    // Called only when a and b lie on different sides of the edge, so the divisor is not zero.
    // From (0, 0) to (40000, 100) against 32767, t is about 0.819 and the crossing is near (32767,
    // 81.9).
    auto cross = [&](const std::pair<double, double>& a, const std::pair<double, double>& b) {
      const double edge = side == 0 ? kLow : side == 1 ? kHigh : side == 2 ? kLow : kHigh;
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
      // For i = 0 this is the last vertex, which makes the closing edge get clipped too.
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
    polygAddPt(ring, static_cast<int>(std::clamp(std::trunc(x), -32768.0, 32767.0)),
               static_cast<int>(std::clamp(std::trunc(y), -32768.0, 32767.0)));
  }
  return ring;
}

}  // namespace vorn
