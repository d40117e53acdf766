// Raster drawing of one byte value into one band: straight lines, polylines and filled polygons.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/boundary.h"
#include "vorn/image.h"
#include "vorn/region.h"

namespace {

bool inside(const RAMImage* image, long long x, long long y) {
  return x >= 0 && y >= 0 && x < image->imageHead.columns && y < image->imageHead.rows;
}

}  // namespace

extern "C" {

// Answers the number of pixels written: both end points belong to the line, and points outside the
// image are skipped without being counted.
VORN_EXPORT int rimgDrawLine(RAMImage* image, int band, int value, int x0, int y0, int x1, int y1) {
  const unsigned char byte = static_cast<unsigned char>(value);
  // A single point is handled apart because both differences would be zero and the step below
  // would divide 0 by 0.
  if (x0 == x1 && y0 == y1) {
    if (!inside(image, x0, y0)) return 0;
    putByteBILData(image, y0, x0, 1, band, &byte);
    return 1;
  }
  // Subtracting in double keeps far-apart int coordinates from overflowing.
  const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
  const bool alongX = std::fabs(dx) > std::fabs(dy);
  const long long steps = static_cast<long long>(alongX ? std::fabs(dx) : std::fabs(dy));
  // The longer axis moves by one whole pixel a step and the other by a fraction, so the line has
  // no gaps: (0,0) to (4,2) takes sx 1 and sy 0.5, giving rows 0, 1, 1, 2, 2.
  const double sx = alongX ? (dx > 0 ? 1 : -1) : dx / std::fabs(dy);
  const double sy = alongX ? dy / std::fabs(dx) : (dy > 0 ? 1 : -1);
  int written = 0;
  for (long long k = 0; k <= steps; ++k) {
    // Truncation toward zero, so -0.5 gives column 0.
    const long long x = static_cast<long long>(x0 + k * sx + 0.5);
    const long long y = static_cast<long long>(y0 + k * sy + 0.5);
    if (!inside(image, x, y)) continue;
    putByteBILData(image, static_cast<int>(y), static_cast<int>(x), 1, band, &byte);
    ++written;
  }
  return written;
}

// The line is not closed, and the answer counts segments, including those wholly outside the
// image.
VORN_EXPORT int rimgDrawPolyLine(RAMImage* image, int band, int value, const Polyg* points) {
  if (points == nullptr || points->count < 2) return 0;
  for (int i = 1; i < points->count; ++i) {
    const PolygPoint& a = points->points[i - 1];
    const PolygPoint& b = points->points[i];
    rimgDrawLine(image, band, value, a.x, a.y, b.x, b.y);
  }
  return points->count - 1;
}

VORN_EXPORT int rimgDrawPolygon(RAMImage* image, int band, int value, const Polyg* points) {
  if (points == nullptr) return 0;
  Polyg* segments = polygPolySeg(points);
  if (segments == nullptr) return 0;
  const int columns = image->imageHead.columns;
  std::vector<unsigned char> row;
  // A row that cannot be allocated draws nothing.
  const bool allocated = vorn::cBoundary(false, [&] {
    // One row of the value, as wide as the image, serves every clipped run.
    row.assign(static_cast<size_t>(std::max(columns, 1)), static_cast<unsigned char>(value));
    return true;
  });
  if (!allocated) {
    polygDelete(segments);
    return 0;
  }
  // Points come in pairs, the start and end of a run on the row s.y.
  for (int i = 0; i + 1 < segments->count; i += 2) {
    const PolygPoint& s = segments->points[i];
    const PolygPoint& e = segments->points[i + 1];
    if (s.y < 0 || s.y >= image->imageHead.rows) continue;
    // The end column is exclusive: 2 to 5 fills columns 2, 3 and 4.
    const int start = std::max<int>(s.x, 0), end = std::min<int>(e.x, columns);
    if (end > start) putByteBILData(image, s.y, start, end - start, band, row.data());
  }
  // The count is of segment points, not pixels, and must be read before the list is released.
  const int count = segments->count;
  polygDelete(segments);
  return count;
}

}  // extern "C"
