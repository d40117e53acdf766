// The Polyg record: point storage, copies, chains and the order of points.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/console.h"
#include "region/storage.h"
#include "vorn/region.h"

namespace vorn {

bool growPoints(Polyg& p, int needed) {
  if (needed <= p.capacity) return p.capacity > 0;
  // Grow geometrically, never by less than one step, so long appends stay linear.
  int capacity = p.capacity + (p.capacity > kPointStep ? p.capacity : kPointStep);
  if (capacity < needed) capacity = needed;
  return polygAllocPt(&p, capacity) != nullptr;
}

short toCoordinate(int value) {
  return static_cast<short>(std::clamp(value, static_cast<int>(SHRT_MIN), static_cast<int>(SHRT_MAX)));
}

void shrinkPoints(Polyg& p) {
  if (p.count < p.capacity && p.count > 0) polygAllocPt(&p, p.count);
}

}  // namespace vorn

using namespace vorn;

extern "C" {

VORN_EXPORT int cmpPoint(const PolygPoint* a, const PolygPoint* b) {
  if (a->y != b->y) return a->y < b->y ? -1 : 1;
  if (a->x != b->x) return a->x < b->x ? -1 : 1;
  return 0;
}

VORN_EXPORT Polyg* polygInit(Polyg* p) {
  p->capacity = 0;
  p->count = 0;
  p->points = nullptr;
  p->next = nullptr;
  return p;
}

VORN_EXPORT PolygPoint* polygAllocPt(Polyg* p, int n) {
  if (n <= 0) {
    polygFreePt(p);
    return nullptr;
  }
  auto* points =
      static_cast<PolygPoint*>(std::realloc(p->points, sizeof(PolygPoint) * static_cast<size_t>(n)));
  if (points == nullptr) {
    polygFreePt(p);
    printError("Error in polyAllocPt: fail to allocate memory.\n");
    return nullptr;
  }
  if (n > p->capacity) std::memset(points + p->capacity, 0, sizeof(PolygPoint) * (n - p->capacity));
  p->points = points;
  p->capacity = n;
  if (p->count > n) p->count = n;
  return points;
}

VORN_EXPORT Polyg* polygAddPt(Polyg* p, int x, int y) {
  if (!growPoints(*p, p->count + 1)) return p;
  p->points[p->count++] = PolygPoint{toCoordinate(x), toCoordinate(y)};
  return p;
}

VORN_EXPORT void polygFreePt(Polyg* p) {
  std::free(p->points);
  p->points = nullptr;
  p->capacity = 0;
  p->count = 0;
}

VORN_EXPORT Polyg* polygCreate(int n) {
  auto* p = static_cast<Polyg*>(std::malloc(sizeof(Polyg)));
  if (p == nullptr) return nullptr;
  polygInit(p);
  if (n > 0) {
    if (polygAllocPt(p, n) == nullptr) {
      std::free(p);
      return nullptr;
    }
    p->count = n;
  }
  return p;
}

VORN_EXPORT Polyg* polygCopy(const Polyg* p) {
  if (p == nullptr) return nullptr;
  Polyg* copy = polygCreate(p->capacity);
  if (copy == nullptr) return nullptr;
  if (p->count > 0) std::memcpy(copy->points, p->points, sizeof(PolygPoint) * p->count);
  copy->count = p->count;
  return copy;
}

VORN_EXPORT void polygDelete(Polyg* p) {
  while (p != nullptr) {
    Polyg* next = p->next;
    std::free(p->points);
    std::free(p);
    p = next;
  }
}

}  // extern "C"
