// Drawing of the display driver: pen moves, lines, boxes, dots, filled polygons and rasters in
// the current colour, into band 0 of the target image.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "grass/driver.h"
#include "vorn/grass.h"
#include "vorn/region.h"

namespace vorn::grass {

namespace {

// Positions are doubles so that clipped ends keep their fractions until they are rounded for
// drawing.
struct Point {
  double x, y;
};

// The box drawing is clipped to: one pixel beyond the image on every side, so that clipped
// ends step exactly like the unclipped line inside it.
struct Box {
  double left, top, right, bottom;
};

// For 100 columns the box runs from -1 to 100, while the pixels are 0 to 99.
Box clipBox(const RAMImage* image) {
  return {-1.0, -1.0, static_cast<double>(image->imageHead.columns),
          static_cast<double>(image->imageHead.rows)};
}

// Liang-Barsky: cuts the segment to the box; false when nothing of it lies inside.
bool clipSegment(const Box& box, Point& a, Point& b) {
  // The part of the segment still kept runs from t0 to t1, where 0 is a and 1 is b. Each side can
  // only shorten it.
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  // One entry per side: left, right, top, bottom. Negative p means the segment runs inwards across
  // that side, positive p outwards. q is the distance of a from the side, negative when a is
  // outside.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      // Parallel to this side: the segment is wholly outside it, or the side does not cut it at
      // all.
      if (q[i] < 0) return false;
      continue;
    }
    // A level segment from x = -11 to x = 9 against left = -1 has p = -20 and q = -10. So t is 0.5
    // and the kept part starts at x = -1.
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  // The new start is held aside because the line for b still needs the old a.
  const Point start{a.x + t0 * dx, a.y + t0 * dy};
  b = {a.x + t1 * dx, a.y + t1 * dy};
  a = start;
  return true;
}

// lround takes halves away from zero: 2.5 becomes 3 and -0.5 becomes -1.
int rounded(double v) {
  return static_cast<int>(std::lround(v));
}

// A position moved by an offset; a move past the range of int stops at its end (a double holds
// the sum of two ints exactly).
int moved(int position, int offset) {
  return toPixel(static_cast<double>(position) + offset);
}

void drawLine(DisplayDriverState& s, int x0, int y0, int x1, int y1) {
  Point a{static_cast<double>(x0), static_cast<double>(y0)},
      b{static_cast<double>(x1), static_cast<double>(y1)};
  const Box box = clipBox(s.image);
  const auto inside = [&](const Point& p) {
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
  };
  // A line with both ends in the box goes on unchanged; the others are cut, or dropped if they
  // miss the box.
  if (!inside(a) || !inside(b)) {
    if (!clipSegment(box, a, b)) return;
  }
  // The ends may lie one pixel outside the image, at -1 or at the column or row count, so
  // rimgDrawLine has to accept such positions.
  rimgDrawLine(s.image, 0, s.colour, rounded(a.x), rounded(a.y), rounded(b.x), rounded(b.y));
}

void drawDot(DisplayDriverState& s, int x, int y) {
  const ImageHead& head = s.image->imageHead;
  // Tested against the image itself and not the wider clip box, because the byte is written
  // straight into the pixel data.
  if (x < 0 || y < 0 || x >= head.columns || y >= head.rows) return;
  const unsigned char byte = static_cast<unsigned char>(s.colour);
  putByteBILData(s.image, y, x, 1, 0, &byte);
}

// Sutherland-Hodgman against one side of the box.
template <class Inside, class Cut>
std::vector<Point> clipSide(const std::vector<Point>& ring, Inside inside, Cut cut) {
  std::vector<Point> out;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Point& a = ring[i];
    // The modulo joins the last vertex to the first, so callers need not repeat the first one.
    const Point& b = ring[(i + 1) % ring.size()];
    if (inside(a)) out.push_back(a);
    // An edge that crosses the side adds its crossing point. An edge going out thus gives a and
    // the cut, one coming in only the cut, since b is added in its own turn.
    if (inside(a) != inside(b)) out.push_back(cut(a, b));
  }
  return out;
}

std::vector<Point> clipRing(std::vector<Point> ring, const Box& box) {
  const auto atX = [](const Point& a, const Point& b, double x) {
    // Called only for a and b on opposite sides of x, so the divisor is not zero. From (-11, 0) to
    // (9, 10) with x = -1 the cut is at y = 5.
    return Point{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
  };
  const auto atY = [](const Point& a, const Point& b, double y) {
    return Point{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
  };
  // Each pass works on the ring left by the one before, so after four passes every vertex lies in
  // the box. An empty ring passes through unchanged.
  ring = clipSide(
      ring, [&](const Point& p) { return p.x >= box.left; },
      [&](const Point& a, const Point& b) { return atX(a, b, box.left); });
  ring = clipSide(
      ring, [&](const Point& p) { return p.x <= box.right; },
      [&](const Point& a, const Point& b) { return atX(a, b, box.right); });
  ring = clipSide(
      ring, [&](const Point& p) { return p.y >= box.top; },
      [&](const Point& a, const Point& b) { return atY(a, b, box.top); });
  return clipSide(
      ring, [&](const Point& p) { return p.y <= box.bottom; },
      [&](const Point& a, const Point& b) { return atY(a, b, box.bottom); });
}

void fillPolygon(DisplayDriverState& s, const std::vector<Point>& vertices) {
  // Clipping must come before the casts to short below: a vertex at 100000 is first cut back to
  // the edge of the box.
  const std::vector<Point> ring = clipRing(vertices, clipBox(s.image));
  if (ring.empty()) return;
  // The deleter frees the polygon on every way out of the function.
  std::unique_ptr<Polyg, decltype(&polygDelete)> polygon(polygCreate(static_cast<int>(ring.size())),
                                                         polygDelete);
  if (!polygon) return;
  for (size_t i = 0; i < ring.size(); ++i) {
    polygon->points[i] = {static_cast<short>(rounded(ring[i].x)), static_cast<short>(rounded(ring[i].y))};
  }
  rimgDrawPolygon(s.image, 0, s.colour, polygon.get());
}

// Writes one raster row from the pen: runs of values that are written, split at skipped zeros.
template <class Value>
void rasterRow(DisplayDriverState& s, int row, int n, bool withZeros, Value value) {
  const ImageHead& head = s.image->imageHead;
  if (row < 0 || row >= head.rows) return;
  std::vector<unsigned char> run;
  int runStart = 0;
  // Writes the collected run in one call and empties it; with nothing collected it does nothing,
  // so it can be called at every gap.
  const auto flush = [&] {
    if (!run.empty()) putByteBILData(s.image, row, runStart, static_cast<int>(run.size()), 0, run.data());
    run.clear();
  };
  for (int i = 0; i < n; ++i) {
    // Added as long long, since penX + i can exceed the range of int when the pen is far to the
    // right.
    const long long column = static_cast<long long>(s.penX) + i;
    int v = value(i);
    // With withZeros a zero is drawn as 1 instead of being skipped. Values 5, 0, 7 from column 10
    // then make one run 5, 1, 7; otherwise there are two runs, at columns 10 and 12, and column 11
    // keeps its old pixel.
    if (v == 0 && withZeros) v = 1;
    if (column < 0 || column >= head.columns || v == 0) {
      flush();
      continue;
    }
    if (run.empty()) runStart = static_cast<int>(column);
    run.push_back(static_cast<unsigned char>(v));
  }
  // Writes the run that reaches the end of the row, which no gap has flushed.
  flush();
}

}  // namespace

}  // namespace vorn::grass

using namespace vorn::grass;

extern "C" {

// The pen may be put outside the image; clipping happens only when something is drawn.
VORN_EXPORT int R_move_abs(int x, int y) {
  DisplayDriverState* s = openDriver();
  if (s == nullptr) return 0;
  s->penX = x;
  s->penY = y;
  return 1;
}

VORN_EXPORT int R_move_rel(int dx, int dy) {
  DisplayDriverState* s = openDriver();
  return s == nullptr ? 0 : R_move_abs(moved(s->penX, dx), moved(s->penY, dy));
}

VORN_EXPORT int R_cont_abs(int x, int y) {
  DisplayDriverState* s = openDriver();
  if (s == nullptr) return 0;
  drawLine(*s, s->penX, s->penY, x, y);
  // The pen goes to the requested point and not to the clipped end, so the next line starts in the
  // true place and keeps its slope.
  return R_move_abs(x, y);
}

VORN_EXPORT int R_cont_rel(int dx, int dy) {
  DisplayDriverState* s = openDriver();
  return s == nullptr ? 0 : R_cont_abs(moved(s->penX, dx), moved(s->penY, dy));
}

VORN_EXPORT int R_box_abs(int x1, int y1, int x2, int y2) {
  if (openDriver() == nullptr) return 0;
  // Starts at the second corner and goes round through the other three, so the pen ends at (x2,
  // y2).
  R_move_abs(x2, y2);
  R_cont_abs(x2, y1);
  R_cont_abs(x1, y1);
  R_cont_abs(x1, y2);
  return R_cont_abs(x2, y2);
}

VORN_EXPORT int R_box_rel(int dx, int dy) {
  DisplayDriverState* s = openDriver();
  // The pen is one corner. Both corners are worked out before R_box_abs moves the pen, which ends
  // at the opposite one.
  return s == nullptr ? 0 : R_box_abs(s->penX, s->penY, moved(s->penX, dx), moved(s->penY, dy));
}

VORN_EXPORT int R_curx(void) {
  DisplayDriverState* s = openDriver();
  return s == nullptr ? 0 : s->penX;
}

VORN_EXPORT int R_cury(void) {
  DisplayDriverState* s = openDriver();
  return s == nullptr ? 0 : s->penY;
}

VORN_EXPORT int R_polydots_abs(const int* x, const int* y, int n) {
  DisplayDriverState* s = openDriver();
  // The test of n also guards x[n - 1] and y[n - 1] below; the pen stays where it was if there are
  // no points.
  if (s == nullptr || n <= 0) return 0;
  for (int i = 0; i < n; ++i) drawDot(*s, x[i], y[i]);
  return R_move_abs(x[n - 1], y[n - 1]);
}

VORN_EXPORT int R_polydots_rel(const int* x, const int* y, int n) {
  DisplayDriverState* s = openDriver();
  if (s == nullptr || n <= 0) return 0;
  for (int i = 0; i < n; ++i) {
    // Each offset counts from the previous dot: from pen x 10, offsets 2 and 3 give dots at 12 and
    // 15. The pen moves even when a dot falls outside the image.
    s->penX = moved(s->penX, x[i]);
    s->penY = moved(s->penY, y[i]);
    drawDot(*s, s->penX, s->penY);
  }
  // Returns the number of points, unlike R_polydots_abs, which returns 1.
  return n;
}

VORN_EXPORT int R_polygon_abs(const int* x, const int* y, int n) {
  DisplayDriverState* s = openDriver();
  if (s == nullptr || n <= 0) return 0;
  std::vector<Point> ring;
  ring.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) ring.push_back({static_cast<double>(x[i]), static_cast<double>(y[i])});
  fillPolygon(*s, ring);
  return R_move_abs(x[n - 1], y[n - 1]);
}

VORN_EXPORT int R_polygon_rel(const int* x, const int* y, int n) {
  DisplayDriverState* s = openDriver();
  if (s == nullptr || n <= 0) return 0;
  std::vector<Point> ring;
  // The vertices are summed in local copies. The pen itself is no vertex, unless the offsets lead
  // back to it, and it moves to the last vertex after filling.
  int px = s->penX, py = s->penY;
  for (int i = 0; i < n; ++i) {
    px = moved(px, x[i]);
    py = moved(py, y[i]);
    ring.push_back({static_cast<double>(px), static_cast<double>(py)});
  }
  fillPolygon(*s, ring);
  return R_move_abs(px, py);
}

VORN_EXPORT int R_polyline_abs(const int* x, const int* y, int n) {
  DisplayDriverState* s = openDriver();
  if (s == nullptr || n <= 0) return 0;
  // Starts at the first point whatever the pen position. A single point draws nothing and just
  // moves the pen.
  for (int i = 1; i < n; ++i) drawLine(*s, x[i - 1], y[i - 1], x[i], y[i]);
  return R_move_abs(x[n - 1], y[n - 1]);
}

VORN_EXPORT int R_polyline_rel(const int* x, const int* y, int n) {
  DisplayDriverState* s = openDriver();
  if (s == nullptr || n <= 0) return 0;
  // The first offset only places the start; no line is drawn from the pen to it.
  int px = moved(s->penX, x[0]), py = moved(s->penY, y[0]);
  for (int i = 1; i < n; ++i) {
    const int nx = moved(px, x[i]), ny = moved(py, y[i]);
    drawLine(*s, px, py, nx, ny);
    px = nx;
    py = ny;
  }
  return R_move_abs(px, py);
}

VORN_EXPORT int R_raster(int n, int rows, int withZeros, const int* data) {
  DisplayDriverState* s = openDriver();
  if (s == nullptr) return 0;
  for (int r = 0; r < rows; ++r) {
    // Each row repeats the same n values, one pixel lower each time. The pen is read but not
    // moved.
    rasterRow(*s, moved(s->penY, r), n, withZeros != 0, [&](int i) { return data[i]; });
  }
  return rows;
}

VORN_EXPORT int R_RGB_raster(int n, int rows, const unsigned char* red, const unsigned char* green,
                             const unsigned char* blue, int withZeros) {
  DisplayDriverState* s = openDriver();
  if (s == nullptr) return 0;
  const auto value = [&](int i) {
    // The three channel entries are added into one pixel value and wrapped to a byte: 200 + 40 +
    // 30 = 270 gives 14. A sum that wraps to 0 counts as a zero for withZeros.
    return (s->table[red[i]][0] + s->table[green[i]][1] + s->table[blue[i]][2]) % 256;
  };
  for (int r = 0; r < rows; ++r) rasterRow(*s, moved(s->penY, r), n, withZeros != 0, value);
  return rows;
}

}  // extern "C"
