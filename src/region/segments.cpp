// Segment lists: appends that merge, and the set operations as single merges over sorted runs.
#include <algorithm>
#include <cstdlib>

#include "region/storage.h"
#include "vorn/region.h"

namespace vorn {

namespace {

// An empty result list with room for the first step of points; null when out of memory.
Polyg* newList(int capacity) {
  // segNot passes 0 for a null or empty list, and kPointStep then gives the appends a first block.
  // The count is zeroed because appends write at count.
  Polyg* list = polygCreate(capacity > 0 ? capacity : kPointStep);
  if (list != nullptr) list->count = 0;
  return list;
}

int segmentCount(const Polyg* list) {
  // Halving ignores an unpaired last point, so startOf and endOf stay within the list for every
  // index below this count.
  return list == nullptr ? 0 : list->count / 2;
}

const PolygPoint& startOf(const Polyg* list, int i) {
  return list->points[2 * i];
}
const PolygPoint& endOf(const Polyg* list, int i) {
  return list->points[2 * i + 1];
}

// True when segment i of a comes before segment j of b (a first on a tie).
bool aComesFirst(const Polyg* a, int i, const Polyg* b, int j) {
  const PolygPoint& sa = startOf(a, i);
  const PolygPoint& sb = startOf(b, j);
  return sa.y < sb.y || (sa.y == sb.y && sa.x <= sb.x);
}

Polyg* finish(Polyg* list) {
  shrinkPoints(*list);
  return list;
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" {

VORN_EXPORT void segAdd(Polyg* list, PolygPoint start, PolygPoint end) {
  // When growing fails the segment is dropped whole and count stays as it was, which is how segNot
  // notices the failure.
  if (!growPoints(*list, list->count + 2)) return;
  list->points[list->count++] = start;
  list->points[list->count++] = end;
}

VORN_EXPORT void segAppendOr(Polyg* list, PolygPoint start, PolygPoint end) {
  if (list->count > 0) {
    PolygPoint& last = list->points[list->count - 1];
    // Only the last segment is compared, so callers must append in order of row and start. After
    // 3..8 on a row, 8..12 extends it to 3..12, while 4..6 changes nothing.
    if (last.y == start.y && last.x >= start.x) {
      if (end.x > last.x) last.x = end.x;
      return;
    }
  }
  segAdd(list, start, end);
}

VORN_EXPORT void segAppendXor(Polyg* list, PolygPoint point) {
  // Each point toggles between outside and inside, so two equal ones in succession cancel: 2..5
  // and 5..9 arrive as 2, 5, 5, 9 and leave 2..9.
  if (list->count > 0 && cmpPoint(&list->points[list->count - 1], &point) == 0) {
    --list->count;
    return;
  }
  if (!growPoints(*list, list->count + 1)) return;
  list->points[list->count++] = point;
}

VORN_EXPORT Polyg* segOr(const Polyg* a, const Polyg* b) {
  Polyg* out = newList(kPointStep);
  if (out == nullptr) return nullptr;
  const int na = segmentCount(a), nb = segmentCount(b);
  int i = 0, j = 0;
  while (i < na && j < nb) {
    // Taking the earlier start from either list keeps the order segAppendOr relies on; both inputs
    // must already be sorted.
    if (aComesFirst(a, i, b, j)) {
      segAppendOr(out, startOf(a, i), endOf(a, i));
      ++i;
    } else {
      segAppendOr(out, startOf(b, j), endOf(b, j));
      ++j;
    }
  }
  for (; i < na; ++i) segAppendOr(out, startOf(a, i), endOf(a, i));
  for (; j < nb; ++j) segAppendOr(out, startOf(b, j), endOf(b, j));
  return finish(out);
}

VORN_EXPORT Polyg* segAnd(const Polyg* a, const Polyg* b) {
  Polyg* out = newList(kPointStep);
  if (out == nullptr) return nullptr;
  const int na = segmentCount(a), nb = segmentCount(b);
  int i = 0, j = 0;
  while (i < na && j < nb) {
    const PolygPoint& sa = startOf(a, i);
    const PolygPoint& sb = startOf(b, j);
    if (sa.y < sb.y) {
      ++i;
    } else if (sb.y < sa.y) {
      ++j;
    } else {
      // On a shared row the overlap runs from the later start to the earlier end: 2..8 and 5..11
      // give 5..8.
      const bool aStartsFirst = sa.x <= sb.x;
      const PolygPoint start = aStartsFirst ? sb : sa;
      const PolygPoint& ea = endOf(a, i);
      const PolygPoint& eb = endOf(b, j);
      const PolygPoint end = ea.x <= eb.x ? ea : eb;
      // The segment that ends first is used up, while the other may still meet the next one. On
      // equal ends the one that starts later is passed.
      if (ea.x < eb.x || (ea.x == eb.x && !aStartsFirst)) {
        ++i;
      } else {
        ++j;
      }
      // Segments that lie apart or only touch add nothing: 2..5 and 5..9 give start 5 and end 5.
      if (start.x < end.x) segAdd(out, start, end);
    }
  }
  return finish(out);
}

VORN_EXPORT Polyg* segXor(const Polyg* a, const Polyg* b) {
  Polyg* out = newList(kPointStep);
  if (out == nullptr) return nullptr;
  // The merge takes single boundary points, not pairs: 2..8 and 5..11 become 2, 5, 8, 11, which
  // reads as 2..5 and 8..11. A null list counts as empty.
  const int na = a == nullptr ? 0 : a->count, nb = b == nullptr ? 0 : b->count;
  int i = 0, j = 0;
  // The first point is taken as it is; equal boundary points after it cancel.
  if (i < na && (j >= nb || cmpPoint(&a->points[0], &b->points[0]) <= 0)) {
    out->points[out->count++] = a->points[i++];
  } else if (j < nb) {
    out->points[out->count++] = b->points[j++];
  }
  while (i < na && j < nb) {
    if (cmpPoint(&a->points[i], &b->points[j]) <= 0) {
      segAppendXor(out, a->points[i++]);
    } else {
      segAppendXor(out, b->points[j++]);
    }
  }
  for (; i < na; ++i) segAppendXor(out, a->points[i]);
  for (; j < nb; ++j) segAppendXor(out, b->points[j]);
  return finish(out);
}

VORN_EXPORT Polyg* segNot(const Polyg* list, int x0, int y0, int x1, int y1) {
  const int n = segmentCount(list);
  Polyg* out = newList(list == nullptr ? 0 : list->count);
  if (out == nullptr) return nullptr;
  // A gap that is empty after clipping counts as success; false means only that segAdd could not
  // store it.
  auto addGap = [&](int from, int to, int row) {
    from = std::max(from, x0);
    to = std::min(to, x1);
    if (from >= to) return true;
    const int before = out->count;
    segAdd(out, PolygPoint{static_cast<short>(from), static_cast<short>(row)},
           PolygPoint{static_cast<short>(to), static_cast<short>(row)});
    return out->count == before + 2;
  };
  int i = 0;
  while (i < n && startOf(list, i).y < y0) ++i;
  // Only rows that hold a segment are visited. With x0 = 0 and x1 = 10, a row of 2..4 and 6..8
  // gives 0..2, 4..6 and 8..10.
  while (i < n && startOf(list, i).y <= y1) {
    const int row = startOf(list, i).y;
    bool ok = addGap(x0, startOf(list, i).x, row);
    for (; ok && i < n && startOf(list, i).y == row; ++i) {
      const bool last = i + 1 >= n || startOf(list, i + 1).y != row;
      ok = addGap(endOf(list, i).x, last ? x1 : startOf(list, i + 1).x, row);
    }
    if (!ok) {
      // A partial complement is freed, so a failed append yields null and not a shortened list.
      polygDelete(out);
      return nullptr;
    }
  }
  return finish(out);
}

VORN_EXPORT void sortPolySeg(Polyg* list) {
  // Points are sorted, not segments, so pairs form anew from neighbours. This gives polygComb its
  // even-odd rule: 2..8 with 5..11 becomes 2..5 and 8..11.
  std::sort(list->points, list->points + list->count,
            [](const PolygPoint& a, const PolygPoint& b) { return cmpPoint(&a, &b) < 0; });
}

VORN_EXPORT void segRemoveDup(Polyg* list) {
  // Compaction is in place: kept never passes i, so no pair is overwritten before it is read.
  int kept = 0;
  for (int i = 0; i + 1 < list->count; i += 2) {
    const PolygPoint& start = list->points[i];
    const PolygPoint& end = list->points[i + 1];
    if (cmpPoint(&start, &end) == 0) continue;
    list->points[kept++] = start;
    list->points[kept++] = end;
  }
  list->count = kept;
  shrinkPoints(*list);
}

}  // extern "C"
