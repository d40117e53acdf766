// Image areas and the border tracing behind georectification: the rectangle of input pixels that
// an output tile needs, found by walking the tile's edges through the polynomial.
#include "numeric/area.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "numeric/geoparams.h"
#include "numeric/poly2d.h"

namespace vorn {
namespace {

// Positions traced along one edge at most; a frame with more cells is sampled evenly.
constexpr int64_t kMaxEdgeSamples = int64_t{1} << 24;

// Saturates at plus or minus INT_MAX, since converting an out-of-range double to an integer is
// undefined. A NaN would pass both comparisons, so callers have to filter it out first, as widen
// does.
int32_t toInt32(double v) {
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= -static_cast<double>(INT_MAX)) return -INT_MAX;
  return static_cast<int32_t>(v);
}

// Grows the area outward to whole pixels: row 10.2 gives firstRow 10 and lastRow 11. The four
// tests are independent because the first position must set both ends of a range that starts
// inverted.
void widen(ImageArea& area, const InputPosition& p) {
  if (!std::isfinite(p.row) || !std::isfinite(p.column)) return;
  if (p.row > area.lastRow) area.lastRow = toInt32(std::ceil(p.row));
  if (p.row < area.firstRow) area.firstRow = toInt32(std::floor(p.row));
  if (p.column > area.lastColumn) area.lastColumn = toInt32(std::ceil(p.column));
  if (p.column < area.firstColumn) area.firstColumn = toInt32(std::floor(p.column));
}

// Calls visit at a, a + step, … up to b (in either order), stepping by index so that rounding
// does not add up and a step of 0 still ends.
template <class Visit>
void walkEdge(double a, double b, double step, Visit visit) {
  if (!std::isfinite(a) || !std::isfinite(b)) return;
  const double lo = std::min(a, b), hi = std::max(a, b);
  step = std::fabs(step);
  // Written as a negation so that a NaN step also lands here; only the ends are visited then.
  if (!(step > 0) || !std::isfinite(step)) {
    visit(lo);
    if (hi > lo) visit(hi);
    return;
  }
  const double cells = (hi - lo) / step;
  // The small tolerance keeps the last position when the division falls just short: 0 to 0.3 in
  // steps of 0.1 divides to slightly under 3, yet all four positions are wanted.
  int64_t count = static_cast<int64_t>(std::min(std::floor(cells + 1e-9), double(kMaxEdgeSamples - 1))) + 1;
  // Past the limit the step is stretched so that the last sample still falls on hi.
  if (cells > double(kMaxEdgeSamples - 1)) step = (hi - lo) / double(count - 1);
  for (int64_t k = 0; k < count; ++k) visit(lo + double(k) * step);
}

// Holds the polynomial reduced to one variable along the current edge. Each edge overwrites pairs,
// so its walk has to finish before the next is derived. The degree must have passed usable before
// construction, since it sizes the span over the fixed storage.
struct Tracer {
  const GeoParams& params;
  std::array<CoefficientPair, kMaxGeoDegree + 2> storage{};
  std::span<CoefficientPair> pairs{storage.data(), size_t(pairCount(params.degree))};

  void horizontal(const MapArea& tile, ImageArea& out) {
    for (const double y : {tile.lastRowY, tile.firstRowY}) {
      // y is constant along the edge, so the reduction is done once and each position then costs
      // only an evaluation in x.
      derivePairsInX(geoCoefficients(params), params.degree, y - params.yOrigin, pairs);
      walkEdge(tile.firstColumnX, tile.lastColumnX, tile.cellWidth,
               [&](double x) { widen(out, evaluatePairs(pairs, x - params.xOrigin)); });
    }
  }
  void vertical(const MapArea& tile, ImageArea& out) {
    for (const double x : {tile.firstColumnX, tile.lastColumnX}) {
      derivePairsInY(geoCoefficients(params), params.degree, x - params.xOrigin, pairs);
      walkEdge(tile.firstRowY, tile.lastRowY, tile.cellHeight,
               [&](double y) { widen(out, evaluatePairs(pairs, y - params.yOrigin)); });
    }
  }
};

// Inverted limits: the first finite position replaces all four, and an untouched area counts as
// zero pixels in areaPixels.
constexpr ImageArea kEmptyTrace{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};

bool usable(const GeoParams& p) {
  return p.degree >= 0 && p.degree <= kMaxGeoDegree && p.nTerms == polynomialTermCount(p.degree);
}

}  // namespace

// Limits are inclusive: left 10 with 5 columns ends at 14. The sum is formed in 64 bits so that it
// cannot overflow before the cast.
ImageArea imageArea(const ImageHead& h) {
  return {h.left, h.top, static_cast<int32_t>(int64_t{h.left} + h.columns - 1),
          static_cast<int32_t>(int64_t{h.top} + h.rows - 1)};
}

MapArea mapFrame(const ImageHead& h) {
  MapArea m{};
  m.firstColumnX = h.x0;
  m.firstRowY = h.y0;
  m.cellWidth = h.dx;
  m.cellHeight = h.dy;
  m.lastColumnX = m.firstColumnX + (h.columns - 1) * m.cellWidth;
  // Map y falls as rows advance: y0 100, dy 10 and 3 rows end at 80.
  m.lastRowY = m.firstRowY - (h.rows - 1) * m.cellHeight;
  return m;
}

MapArea pixelFrame(const ImageHead& h) {
  MapArea m{};
  m.firstColumnX = h.left;
  m.firstRowY = h.top;
  m.lastColumnX = double(h.left) + h.columns - 1;
  m.lastRowY = double(h.top) + h.rows - 1;
  m.cellWidth = 1.0;
  // Negative because tileFrame subtracts rows times cellHeight; pixel rows thus increase downward
  // with the same formula.
  m.cellHeight = -1.0;
  return m;
}

// The start row and column are in outputArea's coordinates, not relative to the frame. With
// firstColumnX 500, cellWidth 2 and firstColumn 100, startColumn 110 gives 520, and 4 columns end
// at 526.
MapArea tileFrame(const MapArea& frame, const ImageArea& outputArea, int startRow, int startColumn, int rows,
                  int columns) {
  MapArea t{};
  t.firstColumnX = frame.firstColumnX + (double(startColumn) - outputArea.firstColumn) * frame.cellWidth;
  t.firstRowY = frame.firstRowY - (double(startRow) - outputArea.firstRow) * frame.cellHeight;
  t.lastColumnX = t.firstColumnX + (columns - 1.0) * frame.cellWidth;
  t.lastRowY = t.firstRowY - (rows - 1.0) * frame.cellHeight;
  t.cellWidth = frame.cellWidth;
  t.cellHeight = frame.cellHeight;
  return t;
}

ImageArea traceInputArea(const GeoParams& params, const MapArea& tile) {
  ImageArea out = kEmptyTrace;
  // Unusable parameters yield the inverted area, which callers see as zero pixels.
  if (!usable(params)) return out;
  Tracer tracer{params};
  tracer.horizontal(tile, out);
  tracer.vertical(tile, out);
  return out;
}

int64_t areaPixels(const ImageArea& a) {
  if (a.lastColumn < a.firstColumn || a.lastRow < a.firstRow) return 0;
  return (int64_t{a.lastColumn} - a.firstColumn + 1) * (int64_t{a.lastRow} - a.firstRow + 1);
}

// Areas that do not overlap give an inverted result, such as columns 20 to 9 from 0 to 9 and 20 to
// 29, which areaPixels counts as 0.
ImageArea clipArea(const ImageArea& a, const ImageArea& b) {
  return {std::max(a.firstColumn, b.firstColumn), std::max(a.firstRow, b.firstRow),
          std::min(a.lastColumn, b.lastColumn), std::min(a.lastRow, b.lastRow)};
}

}  // namespace vorn

extern "C" {

void GetImageIA(const ImageHead* head, ImageArea* out) {
  *out = vorn::imageArea(*head);
}
void GetImageMA(const ImageHead* head, MapArea* out) {
  *out = vorn::mapFrame(*head);
}
void GetImageOVA(const ImageHead* head, MapArea* out) {
  *out = vorn::pixelFrame(*head);
}

void findImgArea(const GeoParams* params, const MapArea* tile, ImageArea* out) {
  *out = vorn::traceInputArea(*params, *tile);
}

// The same rectangle, with the vertical edges traced first.
void findInputImgArea(const GeoParams* params, const MapArea* tile, ImageArea* out) {
  *out = vorn::traceInputArea(*params, *tile);
}

int GetInputArea(const GeoParams* params, MapArea* tile, ImageArea* input, const MapArea* outputFrame,
                 const ImageArea* outputArea, const ImageArea* inputImage, int startRow, int startColumn,
                 int rows, int columns, int clip) {
  *tile = vorn::tileFrame(*outputFrame, *outputArea, startRow, startColumn, rows, columns);
  *input = vorn::traceInputArea(*params, *tile);
  // Only the value 1 clips; with any other, the area may reach beyond the input image.
  if (clip == 1) *input = vorn::clipArea(*input, *inputImage);
  // The 64-bit pixel count saturates at INT_MAX instead of wrapping; 0 means there is no input to
  // read.
  return static_cast<int>(std::clamp<long long>(vorn::areaPixels(*input), INT_MIN, INT_MAX));
}

}  // extern "C"
