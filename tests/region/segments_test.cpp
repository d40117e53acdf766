// Segment lists: storage, the set operations against pixel sets, and duplicate removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "vorn/region.h"

namespace {

using Pixel = std::pair<int, int>;
using Runs = std::vector<std::vector<int>>;  // row, start, end

PolygPoint pt(int x, int y) {
  // The coordinates are shorts, and the cast does not clamp, so the tests pass values within that
  // range.
  return PolygPoint{static_cast<short>(x), static_cast<short>(y)};
}

Polyg* list(const Runs& runs) {
  Polyg* p = polygCreate(0);
  // Each run becomes two points on its row. Touching runs stay separate, and the caller deletes
  // the list.
  for (const auto& r : runs) segAdd(p, pt(r[1], r[0]), pt(r[2], r[0]));
  return p;
}

Runs runsOf(const Polyg* p) {
  Runs out;
  for (int i = 0; i + 1 < p->count; i += 2)
    out.push_back({p->points[i].y, p->points[i].x, p->points[i + 1].x});
  return out;
}

std::set<Pixel> pixelsOf(const Polyg* p) {
  // The end column is exclusive, so a run from 2 to 5 yields three pixels.
  std::set<Pixel> pixels;
  for (const auto& r : runsOf(p))
    for (int x = r[1]; x < r[2]; ++x) pixels.insert({r[0], x});
  return pixels;
}

TEST(PolygStorage, GrowsCopiesAndFrees) {
  Polyg p;
  polygInit(&p);
  // Adds enough points to an empty list that storage has to grow along the way; the last point
  // shows that nothing was lost.
  for (int i = 0; i < 700; ++i) polygAddPt(&p, i, -i);
  EXPECT_EQ(p.count, 700);
  EXPECT_GE(p.capacity, 700);
  EXPECT_EQ(p.points[699].x, 699);
  EXPECT_EQ(p.points[699].y, -699);
  Polyg* copy = polygCopy(&p);
  EXPECT_EQ(copy->count, 700);
  EXPECT_EQ(copy->points[345].x, 345);
  EXPECT_EQ(copy->next, nullptr);
  polygDelete(copy);
  // Sets both count and capacity to exactly 10, whatever the list held before.
  polygAllocPt(&p, 10);
  EXPECT_EQ(p.count, 10);
  EXPECT_EQ(p.capacity, 10);
  // The structure itself is on the stack, so only its points are released.
  polygFreePt(&p);
  EXPECT_EQ(p.points, nullptr);
  EXPECT_EQ(p.capacity, 0);
  EXPECT_EQ(polygCopy(nullptr), nullptr);
  polygDelete(nullptr);

  Polyg* far = polygCreate(0);
  polygAddPt(far, 40000, -40000);
  // Values outside the short range are clamped; a plain conversion would turn 40000 into -25536.
  EXPECT_EQ(far->points[0].x, 32767);
  EXPECT_EQ(far->points[0].y, -32768);
  polygDelete(far);

  // A nonzero size gives points that already count, whereas the lists made with 0 start empty.
  Polyg* zeroed = polygCreate(5);
  EXPECT_EQ(zeroed->count, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(zeroed->points[i].x + zeroed->points[i].y, 0);
  polygDelete(zeroed);
}

struct SetCase {
  char op;
  Runs a, b, expected;
};

TEST(SegmentLists, SetOperations) {
  // Ends are exclusive, so 0..4 and 4..8 share no pixel and their intersection is empty, while a
  // union joins them. In the exclusive or, 0..5 and 3..8 lose the common columns 3 and 4 and leave
  // 0..3 and 5..8.
  const std::vector<SetCase> cases = {
      {'|', {{0, 2, 5}}, {{0, 5, 9}}, {{0, 2, 9}}},
      {'|', {{0, 0, 3}}, {{0, 5, 8}}, {{0, 0, 3}, {0, 5, 8}}},
      {'|', {{0, 5, 8}}, {{0, 0, 3}}, {{0, 0, 3}, {0, 5, 8}}},
      {'|', {}, {{1, 0, 2}, {1, 2, 4}}, {{1, 0, 4}}},
      {'|', {}, {}, {}},
      {'&', {{0, 0, 10}}, {{0, 4, 6}}, {{0, 4, 6}}},
      {'&', {{0, 0, 4}}, {{0, 4, 8}}, {}},
      {'&', {}, {{0, 4, 8}}, {}},
      {'&', {{0, 0, 4}, {1, 0, 9}}, {{1, 2, 3}, {1, 5, 12}, {2, 0, 5}}, {{1, 2, 3}, {1, 5, 9}}},
      {'^', {{0, 0, 5}}, {{0, 3, 8}}, {{0, 0, 3}, {0, 5, 8}}},
      {'^', {{0, 0, 5}}, {{0, 0, 5}}, {}},
      {'^', {{0, 0, 5}}, {{0, 0, 3}}, {{0, 3, 5}}},
      {'^', {{0, 0, 5}}, {{0, 5, 7}}, {{0, 0, 7}}},
      {'^', {}, {{2, 1, 3}}, {{2, 1, 3}}},
  };
  for (const SetCase& c : cases) {
    Polyg* a = list(c.a);
    Polyg* b = list(c.b);
    // Any operator other than | and & is taken as the exclusive or.
    Polyg* r = c.op == '|' ? segOr(a, b) : c.op == '&' ? segAnd(a, b) : segXor(a, b);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(runsOf(r), c.expected) << c.op;
    EXPECT_EQ(runsOf(a), c.a);  // operands unchanged
    EXPECT_EQ(runsOf(b), c.b);
    polygDelete(r);
    polygDelete(a);
    polygDelete(b);
  }
}

// A sorted list of disjoint, possibly touching runs on a few rows.
Runs randomRuns(std::mt19937& random) {
  Runs runs;
  // A gap of 0 lets runs touch, a length of at least 1 rules out empty ones, and a count of 0
  // leaves rows without runs.
  std::uniform_int_distribution<int> gap(0, 3), length(1, 5), count(0, 4);
  for (int row = 0; row < 4; ++row) {
    int x = gap(random) - 2;
    for (int n = count(random); n > 0; --n) {
      const int start = x + gap(random);
      const int end = start + length(random);
      runs.push_back({row, start, end});
      // The next run starts at or after this end, which keeps the row sorted and free of overlap.
      x = end;
    }
  }
  return runs;
}

TEST(SegmentLists, RandomOperationsAgreeWithPixelSets) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; ++trial) {
    Polyg* a = list(randomRuns(random));
    Polyg* b = list(randomRuns(random));
    const auto pa = pixelsOf(a), pb = pixelsOf(b);
    std::set<Pixel> u, i, x;
    // The standard algorithms need sorted input, which the sets provide by iterating in order.
    std::set_union(pa.begin(), pa.end(), pb.begin(), pb.end(), std::inserter(u, u.end()));
    std::set_intersection(pa.begin(), pa.end(), pb.begin(), pb.end(), std::inserter(i, i.end()));
    std::set_symmetric_difference(pa.begin(), pa.end(), pb.begin(), pb.end(), std::inserter(x, x.end()));
    Polyg* ru = segOr(a, b);
    Polyg* ri = segAnd(a, b);
    Polyg* rx = segXor(a, b);
    EXPECT_EQ(pixelsOf(ru), u) << trial;
    EXPECT_EQ(pixelsOf(ri), i) << trial;
    EXPECT_EQ(pixelsOf(rx), x) << trial;
    // The union merges touching runs: no two runs of a row meet.
    const Runs r = runsOf(ru);
    for (size_t k = 1; k < r.size(); ++k)
      if (r[k][0] == r[k - 1][0]) {
        // Strictly less, because equal columns would mean two touching runs that should have been
        // one.
        EXPECT_LT(r[k - 1][2], r[k][1]);
      }
    for (Polyg* p : {a, b, ru, ri, rx}) polygDelete(p);
  }
}

TEST(SegmentLists, ComplementFillsTheGapsOfRowsWithSegments) {
  Polyg* a = list({{0, 2, 4}, {0, 6, 8}, {1, -3, 1}, {3, 0, 12}, {5, 1, 2}});
  // The window covers columns 0 to 9 and rows 0 to 3. Row 1 is clipped at the left and leaves
  // 1..10, row 2 has no segment and gives nothing, row 3 is fully covered, and row 5 lies outside.
  Polyg* gaps = segNot(a, 0, 0, 10, 4);
  ASSERT_NE(gaps, nullptr);
  EXPECT_EQ(runsOf(gaps), (Runs{{0, 0, 2}, {0, 4, 6}, {0, 8, 10}, {1, 1, 10}}));
  polygDelete(gaps);
  polygDelete(a);
}

TEST(SegmentLists, RemoveDupDropsEmptyRuns) {
  Polyg* a = list({{0, 1, 3}, {0, 7, 7}, {2, 4, 5}});
  segRemoveDup(a);
  EXPECT_EQ(runsOf(a), (Runs{{0, 1, 3}, {2, 4, 5}}));
  // The storage shrinks with the list, to the four points of the two runs left.
  EXPECT_EQ(a->capacity, a->count);
  polygDelete(a);
}

TEST(SegmentLists, AppendsMergeAndCancel) {
  Polyg* a = polygCreate(0);
  // The appends change the list in place and are fed in row order. The run 0..4 grows to 0..6, and
  // the new row starts a run of its own.
  segAppendOr(a, pt(0, 1), pt(4, 1));
  segAppendOr(a, pt(2, 1), pt(3, 1));  // inside: nothing changes
  segAppendOr(a, pt(4, 1), pt(6, 1));  // touching: extends
  segAppendOr(a, pt(0, 2), pt(1, 2));
  EXPECT_EQ(runsOf(a), (Runs{{1, 0, 6}, {2, 0, 1}}));
  // This takes a single point. It equals the last one, the end of the run on row 2, so the two
  // cancel and four points become three.
  segAppendXor(a, pt(1, 2));
  EXPECT_EQ(a->count, 3);
  polygDelete(a);
}

}  // namespace
