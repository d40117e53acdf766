// Polygons of a view: rings moved from image to view positions in double precision and cut to
// the 16-bit plane a ring stores, so that no vertex ever wraps.
#pragma once

#include <utility>
#include <vector>

#include "display/master.h"

namespace vorn {

// A chain of rings mapped vertex by vertex (in double precision) and cut to the 16-bit range a
// ring stores; never wraps. Null when memory is short.
template <class Map>
Polyg* transformChain(const Polyg* chain, Map&& map);

// The view position of image point (x, y) by the view's ports and rotation, in double precision.
void imageToView(const GimgMaster* master, double x, double y, double* vx, double* vy);

// One ring clipped to the 16-bit plane: the vertices after clipping.
std::vector<std::pair<double, double>> clipToShortRange(const std::vector<std::pair<double, double>>& ring);

Polyg* ringFromPoints(const std::vector<std::pair<double, double>>& points);

template <class Map>
Polyg* transformChain(const Polyg* chain, Map&& map) {
  Polyg* head = nullptr;
  Polyg** tail = &head;
  for (const Polyg* ring = chain; ring != nullptr; ring = ring->next) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < ring->count; ++i) {
      double x, y;
      map(double(ring->points[i].x), double(ring->points[i].y), &x, &y);
      points.emplace_back(x, y);
    }
    Polyg* out = ringFromPoints(clipToShortRange(points));
    if (out == nullptr) {
      polygDelete(head);
      return nullptr;
    }
    *tail = out;
    tail = &out->next;
  }
  return head;
}

}  // namespace vorn
