// Scan conversion of polygon rings into segment lists, their even-odd combination, and the
// painting of segments into bit masks.
#include <cmath>

#include "region/storage.h"
#include "vorn/region.h"

namespace vorn {

namespace {

bool samePoint(const PolygPoint& a, const PolygPoint& b) {
  return a.x == b.x && a.y == b.y;
}

// Column of the edge from s to e on row j, rounded half away from zero (s.y != e.y).
int crossing(const PolygPoint& s, const PolygPoint& e, int j) {
  const double x = e.x + static_cast<double>(j - e.y) * (s.x - e.x) / static_cast<double>(s.y - e.y);
  return static_cast<int>(std::round(x));
}

// The crossings of the edge from s to e, given the rise of the edge before it: every row
// strictly between its end rows once, and s itself when the outline passes through s in one
// vertical direction.
void addEdgeCrossings(Polyg& out, const PolygPoint& s, const PolygPoint& e, int previousRise) {
  const int rise = s.y - e.y;
  if (rise >= 0) {
    if (previousRise > 0) polygAddPt(&out, s.x, s.y);
    for (int j = s.y - 1; j > e.y; --j) polygAddPt(&out, crossing(s, e, j), j);
  } else {
    if (previousRise <= 0) polygAddPt(&out, s.x, s.y);
    for (int j = s.y + 1; j < e.y; ++j) polygAddPt(&out, crossing(s, e, j), j);
  }
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" {

VORN_EXPORT Polyg* polygPolySeg(const Polyg* p) {
  Polyg* out = polygCreate(kPointStep);
  if (out == nullptr) return nullptr;
  out->count = 0;
  const int n = p == nullptr ? 0 : p->count;
  if (n < 2) return out;
  const PolygPoint* v = p->points;
  // A last vertex equal to the first closes the ring itself; its closing edge is not taken.
  const int c = samePoint(v[n - 1], v[0]) ? 1 : 0;
  int previousRise = v[n - 2].y - v[n - 1].y;
  const PolygPoint* s = &v[n - 1];
  for (int i = c; i < n; ++i) {
    addEdgeCrossings(*out, *s, v[i], previousRise);
    previousRise = s->y - v[i].y;
    s = &v[i];
  }
  sortPolySeg(out);
  return out;
}

VORN_EXPORT Polyg* polygPolySeg0(const Polyg* p) {
  return polygPolySeg(p);
}

VORN_EXPORT Polyg* polygComb(const Polyg* p) {
  if (p == nullptr) return polygPolySeg(nullptr);
  Polyg* out = polygPolySeg(p);
  if (out == nullptr) return nullptr;
  for (const Polyg* ring = p->next; ring != nullptr; ring = ring->next) {
    Polyg* list = polygPolySeg(ring);
    if (list == nullptr) continue;
    for (int i = 0; i + 1 < list->count; i += 2) segAdd(out, list->points[i], list->points[i + 1]);
    polygDelete(list);
  }
  sortPolySeg(out);
  segRemoveDup(out);
  return out;
}

VORN_EXPORT Polyg* polygMerge(const Polyg* p) {
  Polyg* result = polygPolySeg(p);
  if (result == nullptr || p == nullptr) return result;
  for (const Polyg* ring = p->next; ring != nullptr; ring = ring->next) {
    Polyg* list = polygPolySeg(ring);
    Polyg* merged = segXor(result, list);
    polygDelete(list);
    if (merged == nullptr) return result;
    polygDelete(result);
    result = merged;
  }
  return result;
}

VORN_EXPORT void segMask(const Polyg* list, BitMask* mask) {
  if (list == nullptr) return;
  for (int i = 0; i + 1 < list->count; i += 2) {
    const PolygPoint& start = list->points[i];
    maskTurnOnSeg(mask, start.y, start.x, list->points[i + 1].x);
  }
}

VORN_EXPORT void polygMask0(const Polyg* p, BitMask* mask) {
  for (const Polyg* ring = p; ring != nullptr; ring = ring->next) {
    Polyg* list = polygPolySeg(ring);
    segMask(list, mask);
    polygDelete(list);
  }
}

VORN_EXPORT void polygMask(const Polyg* p, BitMask* mask, int xorFlag) {
  if (xorFlag == 0) {
    polygMask0(p, mask);
    return;
  }
  Polyg* list = polygComb(p);
  segMask(list, mask);
  polygDelete(list);
}

}  // extern "C"
