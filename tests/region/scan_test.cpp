// Scan conversion against a slow point-in-polygon twin, the combination of rings and painting.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "vorn/region.h"

namespace {

using Pixel = std::pair<int, int>;                  // row, column
using Vertices = std::vector<std::pair<int, int>>;  // x, y

// The caller deletes the result. The last vertex need not repeat the first, because the closing
// edge is implied.
Polyg* ring(const Vertices& vertices) {
  Polyg* p = polygCreate(0);
  for (auto [x, y] : vertices) polygAddPt(p, x, y);
  return p;
}

std::set<Pixel> pixelsOf(const Polyg* list) {
  // Points come in pairs, a start and an exclusive end on one row, so an empty run adds no pixels.
  // A set also hides overlapping runs, which is why expectWellFormed checks the order separately.
  std::set<Pixel> pixels;
  for (int i = 0; i + 1 < list->count; i += 2)
    for (int x = list->points[i].x; x < list->points[i + 1].x; ++x) pixels.insert({list->points[i].y, x});
  return pixels;
}

// The plain twin: a pixel is covered when an odd number of edges cross its row at or left of it.
// An edge crosses the rows from its upper end to just above its lower end, at its column on that
// row rounded half away from zero.
bool inside(const Vertices& v, int column, int row) {
  bool in = false;
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    // Each vertex is joined to the one before it and the first to the last, which closes the ring.
    const auto [sx, sy] = v[i == 0 ? n - 1 : i - 1];
    const auto [ex, ey] = v[i];
    // Skipping horizontal edges avoids a division by zero. Leaving out the lower end makes a
    // vertex shared by two descending edges count once instead of twice.
    if (sy == ey || row < std::min(sy, ey) || row >= std::max(sy, ey)) continue;
    // For the edge from (0, 0) to (4, 2) on row 1 this gives 4 + (-1)(-4) / (-2) = 2. With the
    // left side of that triangle at column 0, the row covers columns 0 and 1.
    const double x = ex + static_cast<double>(row - ey) * (sx - ex) / static_cast<double>(sy - ey);
    if (std::round(x) <= column) in = !in;
  }
  return in;
}

std::set<Pixel> twinPixels(const Vertices& v, int lo, int hi) {
  // Both limits are inclusive. The window has to enclose the whole ring, or the scan list would
  // hold pixels that the twin never visits.
  std::set<Pixel> pixels;
  for (int row = lo; row <= hi; ++row)
    for (int column = lo; column <= hi; ++column)
      if (inside(v, column, row)) pixels.insert({row, column});
  return pixels;
}

void expectWellFormed(const Polyg* list) {
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  ASSERT_EQ(list->count % 2, 0);
  for (int i = 0; i + 1 < list->count; i += 2) {
    EXPECT_EQ(list->points[i].y, list->points[i + 1].y);
    // Equal ends are allowed, since a scan list may contain empty runs.
    EXPECT_LE(list->points[i].x, list->points[i + 1].x);
    if (i > 0) {
      // The end of one run may equal the start of the next but not come after it, so runs are
      // sorted and do not overlap.
      EXPECT_LE(cmpPoint(&list->points[i - 1], &list->points[i]), 0);
    }
  }
}

// Unlike pixelsOf, this keeps empty runs, so the exact list can be compared.
std::vector<std::vector<int>> runs(const Polyg* list) {
  std::vector<std::vector<int>> out;
  for (int i = 0; i + 1 < list->count; i += 2)
    out.push_back({list->points[i].y, list->points[i].x, list->points[i + 1].x});
  return out;
}

struct ShapeCase {
  const char* name;
  Vertices vertices;
  std::vector<std::vector<int>> expected;  // row, start, end; empty runs included
};

TEST(ScanConversion, GivenShapes) {
  const std::vector<ShapeCase> cases = {
      {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}}},
      {"closed square",
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}},
       {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}}},
      {"apex on top", {{5, 0}, {10, 10}, {0, 10}}, {}},
      {"base on top", {{0, 0}, {10, 0}, {5, 10}}, {}},
      {"right vertex", {{0, 0}, {4, 2}, {0, 4}}, {{1, 0, 2}, {2, 0, 4}, {3, 0, 2}}},
  };
  for (const ShapeCase& c : cases) {
    Polyg* p = ring(c.vertices);
    Polyg* list = polygPolySeg(p);
    ASSERT_NE(list, nullptr);
    expectWellFormed(list);
    // An empty expectation means that only the twin judges the shape.
    if (!c.expected.empty()) {
      EXPECT_EQ(runs(list), c.expected) << c.name;
    }
    EXPECT_EQ(pixelsOf(list), twinPixels(c.vertices, -2, 12)) << c.name;
    EXPECT_EQ(list->next, nullptr);
    polygDelete(list);
    polygDelete(p);
  }
}

TEST(ScanConversion, TrianglesCoverTopEdgesNotBottomOnes) {
  Polyg* apex = ring({{5, 0}, {10, 10}, {0, 10}});
  Polyg* list = polygPolySeg(apex);
  std::set<int> rows;
  for (auto [row, column] : pixelsOf(list)) rows.insert(row);
  // Both sloping edges meet at column 5 on row 0, so the run there is empty. Row 10 is the lower
  // end of both edges and is not covered either.
  EXPECT_EQ(rows.count(0), 0u);
  EXPECT_EQ(rows.count(10), 0u);
  // Row 1 is the narrowest: its edges at 4.5 and 5.5 round to 5 and 6, which leaves one pixel.
  for (int r = 1; r <= 9; ++r) EXPECT_EQ(rows.count(r), 1u) << r;
  polygDelete(list);
  polygDelete(apex);

  Polyg* base = ring({{0, 0}, {10, 0}, {5, 10}});
  list = polygPolySeg(base);
  // Has to stop the test here, because the next line reads the first run.
  ASSERT_GE(list->count, 2);
  // The horizontal base adds no crossing of its own; the two sloping edges start at columns 0 and
  // 10 on this row.
  EXPECT_EQ(runs(list)[0], (std::vector<int>{0, 0, 10}));
  for (auto [row, column] : pixelsOf(list)) EXPECT_LT(row, 10);
  polygDelete(list);
  polygDelete(base);
}

TEST(ScanConversion, HardShapesAgreeWithTheTwin) {
  const std::vector<Vertices> shapes = {
      {{0, 0}, {8, 0}, {8, 8}, {4, 3}, {0, 8}},                          // concave notch from below
      {{0, 0}, {4, 4}, {8, 0}, {8, 8}, {0, 8}},                          // concave notch from above
      {{0, 0}, {4, 4}, {0, 8}, {8, 8}, {4, 4}, {8, 0}},                  // two triangles touching at a vertex
      {{0, 0}, {6, 0}, {6, 3}, {3, 3}, {3, 6}, {6, 6}, {6, 9}, {0, 9}},  // steps, collinear top
      {{0, 0}, {3, 0}, {6, 0}, {6, 5}, {3, 5}, {0, 5}},                  // collinear vertices on both sides
      {{0, 0}, {8, 8}, {8, 0}, {0, 8}},                                  // bow tie, self-crossing
      {{2, 2}, {2, 2}, {2, 2}},                                          // a point
      {{1, 1}, {9, 1}},                                                  // a horizontal line
      {{3, 0}, {3, 9}},                                                  // a vertical line
      {{0, 0}, {5, 5}, {5, 5}, {0, 9}},                                  // repeated vertex
      {{-4, -3}, {12, -3}, {12, 13}, {-4, 13}},                          // beyond every edge
      {{0, 0}, {9, 1}, {1, 9}, {9, 9}, {0, 5}},                          // star-like, crossing itself
  };
  for (size_t i = 0; i < shapes.size(); ++i) {
    Polyg* p = ring(shapes[i]);
    Polyg* list = polygPolySeg(p);
    expectWellFormed(list);
    // The window from -6 to 15 leaves a margin around the largest shape, which spans -4 to 13, so
    // stray pixels next to it are caught.
    EXPECT_EQ(pixelsOf(list), twinPixels(shapes[i], -6, 15)) << "shape " << i;
    polygDelete(list);
    polygDelete(p);
  }
}

TEST(ScanConversion, RandomRingsAgreeWithTheTwin) {
  // The fixed seed makes a failing trial repeatable by its number.
  std::mt19937 random(12345);
  // The range stays one inside the twin's window of -4 to 23 on every side.
  std::uniform_int_distribution<int> coordinate(-3, 22);
  std::uniform_int_distribution<int> size(2, 9);
  for (int trial = 0; trial < 400; ++trial) {
    Vertices v(size(random));
    // The comma operator draws x before y, which keeps the sequence of coordinates defined.
    for (auto& [x, y] : v) x = coordinate(random), y = coordinate(random);
    Polyg* p = ring(v);
    Polyg* list = polygPolySeg(p);
    expectWellFormed(list);
    // Stops at the first mismatch instead of printing the pixel sets of many trials.
    ASSERT_EQ(pixelsOf(list), twinPixels(v, -4, 23)) << "trial " << trial;
    polygDelete(list);
    polygDelete(p);
  }
}

TEST(ScanConversion, FewerThanTwoVerticesGiveAnEmptyList) {
  Polyg* p = ring({{3, 3}});
  // Even without an edge the result is a real list that has to be deleted, not null.
  Polyg* list = polygPolySeg(p);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 0);
  polygDelete(list);
  polygDelete(p);
}

TEST(ScanConversion, MaskPaintingClipsAtEveryEdge) {
  // A ring sticking out of the mask on all four sides, with widths around a byte boundary.
  const Vertices v = {{-3, 4}, {10, -5}, {30, 9}, {12, 25}, {-6, 15}};
  // These widths take 2, 2 and 3 bytes a row, with 1, 0 and 7 spare bits.
  for (int width : {15, 16, 17}) {
    BitMask* m = maskCreate(width, 19, 0);
    Polyg* p = ring(v);
    polygMask(p, m, 0);
    for (int row = 0; row < m->height; ++row)
      for (int column = 0; column < m->bytesPerLine * 8; ++column) {
        const bool set =
            (m->data[row * m->bytesPerLine + column / 8] & bitMask[m->bitOrder][column % 8]) != 0;
        // The loop runs over the spare bits too, and the width test demands that they stay clear
        // even where the ring covers them.
        EXPECT_EQ(set, column < width && inside(v, column, row)) << width << ": " << row << "," << column;
      }
    polygDelete(p);
    maskDelete(m);
  }
}

TEST(RingChains, EvenOddCombinationCutsHoles) {
  Polyg* outer = ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // The inner ring is linked behind the outer one, so deleting the outer ring frees both.
  outer->next = ring({{3, 3}, {6, 3}, {6, 6}, {3, 6}});
  std::set<Pixel> expected;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c)
      if (!(r >= 3 && r < 6 && c >= 3 && c < 6)) expected.insert({r, c});
  // Both functions must give the same pixels and leave the chain as it was, since it is used again
  // below.
  for (Polyg* (*combine)(const Polyg*) : {polygComb, polygMerge}) {
    Polyg* list = combine(outer);
    expectWellFormed(list);
    EXPECT_EQ(pixelsOf(list), expected);
    EXPECT_EQ(list->next, nullptr);
    polygDelete(list);
  }

  BitMask* union_ = maskCreate(12, 12, 0);
  // Painting ring by ring gives the union, so the inner square stays filled; polygMask with a last
  // argument of 1 cuts it out.
  polygMask0(outer, union_);
  BitMask* holes = maskCreate(12, 12, 0);
  polygMask(outer, holes, 1);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 12; ++c) {
      // Twelve columns take two bytes, hence the row stride of 2.
      const bool u = (union_->data[r * 2 + c / 8] & bitMask[union_->bitOrder][c % 8]) != 0;
      const bool h = (holes->data[r * 2 + c / 8] & bitMask[holes->bitOrder][c % 8]) != 0;
      EXPECT_EQ(u, r < 10 && c < 10);
      EXPECT_EQ(h, expected.count({r, c}) == 1);
    }
  maskDelete(union_);
  maskDelete(holes);
  polygDelete(outer);  // the whole chain
}

}  // namespace
