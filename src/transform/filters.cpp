// The frequency-domain filters of rimage gfftrans and the exported table fltrSuite, and the words
// that choose one.
#include "transform/filters.h"
#include "vorn/export.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Multiplies complex samples in place by a real gain that depends on their distance from a centre.
// There are three shapes, bell, high and notch, each in a two-dimensional form and in forms along
// x or y only. The filters take a block with its first column and row, so a large array can be
// filtered in pieces: gains come from absolute positions, while data is indexed from the block's
// start. parseFilter turns a text into the FilterParams they read, and filterForm chooses the form
// from the transform type.
constexpr double kPi = 3.141592653589793;
constexpr double kUnderflow = -708.39;  // below this exp() is not evaluated

// 1 − amp·exp(−t) for high and notch, with its value on underflow.
double highValue(double amp, double exponent) {
  // With amp 1 the gain is 0 at the centre, where the exponent is 0, and rises towards 1 far away;
  // amp 0.5 leaves half at the centre.
  return exponent < kUnderflow ? 1.0 : 1.0 - amp * std::exp(exponent);
}

// Gain 1 at the centre, about 0.37 at exponent −1, and 0 once the exponent passes the underflow
// limit.
double bellValue(double exponent) {
  return exponent < kUnderflow ? 0.0 : std::exp(exponent);
}

// Both components take the same factor, so a positive gain changes the magnitude of a (re, im)
// sample and keeps its phase.
void scale(float* sample, double h) {
  sample[0] = static_cast<float>(sample[0] * h);
  sample[1] = static_cast<float>(sample[1] * h);
}

// ρ of the rotated ellipse around (cx, cy) for the sample at column j, row i.
struct Ellipse {
  double c, s, rx, ry;
  explicit Ellipse(const FilterParams& p, double angle)
      : c(std::cos(angle * kPi / 180)), s(std::sin(angle * kPi / 180)), rx(p.rx), ry(p.ry) {}
  // The result is a squared distance, 1 on the ellipse itself: with rx 10, ry 5 and angle 0, the
  // offset (10, 0) gives 1 and (10, 5) gives 2. The radii are divisors, which is why parseFilter
  // refuses zero.
  double rho(double dx, double dy) const {
    const double u = (c * dx + s * dy) / rx;
    const double v = (c * dy - s * dx) / ry;
    return u * u + v * v;
  }
};

// Value maps the exponent −ρⁿ to a gain. At twice the radius ρ is 4, so with n = 1 the exponent is
// −4 and a bell keeps about 0.018 of the sample.
template <class Value>
void filter2D(const FilterParams* p, float* data, int firstCol, int nCols, int firstRow, int nRows,
              Value value) {
  const Ellipse e(*p, p->angle);
  for (int i = 0; i < nRows; ++i) {
    const double dy = (firstRow + i) - static_cast<double>(p->cy);
    float* row = data + static_cast<size_t>(i) * nCols * 2;
    for (int j = 0; j < nCols; ++j) {
      const double dx = (firstCol + j) - static_cast<double>(p->cx);
      scale(row + 2 * j, value(-std::pow(e.rho(dx, dy), static_cast<double>(p->n))));
    }
  }
}

// The one-dimensional exponent −((k − centre)² / r²)ⁿ.
double exponent1D(const FilterParams* p, double k, double centre) {
  const double d = k - centre;
  const double r = p->r;
  // Squaring the distance gives both sides of the centre the same gain and keeps a negative base
  // out of pow. With r 10, n 2 and a distance of 20 the result is −16.
  return -std::pow(d * d / (r * r), static_cast<double>(p->n));
}

void scaleColumn(float* data, int nCols, int nRows, int j, double h) {
  for (int i = 0; i < nRows; ++i) scale(data + (static_cast<size_t>(i) * nCols + j) * 2, h);
}

void scaleRow(float* data, int nCols, int i, double h) {
  float* row = data + static_cast<size_t>(i) * nCols * 2;
  for (int j = 0; j < nCols; ++j) scale(row + 2 * j, h);
}

// The value per position k of [first, first + count) along one axis, applied by apply(index, h).
template <class Value, class Apply>
void filter1D(const FilterParams* p, double centre, int first, int count, Value value, Apply apply) {
  // The gain uses the absolute position first + k, but apply gets the block index k. It is
  // computed once per column or row, not per sample.
  for (int k = 0; k < count; ++k) apply(k, value(exponent1D(p, first + k, centre)));
}

// The notch passes along one axis of size `size`: around a = centre and a = size − centre − 1,
// each covering the positions on its side of size/2.
template <class Apply>
void notch1D(const FilterParams* p, double centre, int size, int first, int count, Apply apply) {
  const int half = size / 2;
  // The mirror image of position 200 in a size of 512 is 311. Fractional centres are cut to whole
  // positions.
  const int centres[] = {static_cast<int>(centre), static_cast<int>(size - centre - 1)};
  for (const int a : centres) {
    const int lo = a < half ? 0 : half, hi = a < half ? half : size;
    // Clipping to the block keeps k − first within [0, count); a block wholly on the other side of
    // the middle gives an empty loop.
    for (int k = std::max(lo, first); k < std::min(hi, first + count); ++k) {
      const double d = static_cast<double>(k) - a;
      // Beyond the radius samples stay untouched. The gain has not reached 1 at the edge: there
      // the exponent is −1, so amp 1 gives about 0.63 and the notch ends in a step.
      if (d * d > static_cast<double>(p->r) * p->r) continue;
      apply(k - first, highValue(p->amp, exponent1D(p, k, a)));
    }
  }
}

// The angle is a parameter so that notch0 can force 0 whatever p->angle holds.
void notchWithAngle(const FilterParams* p, float* data, int firstCol, int nCols, int firstRow, int nRows,
                    double angle) {
  const Ellipse e(*p, angle);
  const double mx = p->cols - static_cast<double>(p->cx) - 1, my = p->rows - static_cast<double>(p->cy) - 1;
  for (int i = 0; i < nRows; ++i) {
    const double y = firstRow + i;
    float* row = data + static_cast<size_t>(i) * nCols * 2;
    for (int j = 0; j < nCols; ++j) {
      const double x = firstCol + j;
      // Taking the nearer of the two centres means one gain per sample, so a sample inside both
      // ellipses is not attenuated twice.
      const double rho = std::min(e.rho(x - p->cx, y - p->cy), e.rho(x - mx, y - my));
      if (rho > 1) continue;
      scale(row + 2 * j, highValue(p->amp, -std::pow(rho, static_cast<double>(p->n))));
    }
  }
}

}  // namespace

extern "C" {

VORN_EXPORT void fbell(const FilterParams* p, float* data, int firstCol, int nCols, int firstRow, int nRows) {
  filter2D(p, data, firstCol, nCols, firstRow, nRows, bellValue);
}

VORN_EXPORT void high(const FilterParams* p, float* data, int firstCol, int nCols, int firstRow, int nRows) {
  filter2D(p, data, firstCol, nCols, firstRow, nRows, [p](double t) { return highValue(p->amp, t); });
}

VORN_EXPORT void notch(const FilterParams* p, float* data, int firstCol, int nCols, int firstRow, int nRows) {
  notchWithAngle(p, data, firstCol, nCols, firstRow, nRows, p->angle);
}

VORN_EXPORT void notch0(const FilterParams* p, float* data, int firstCol, int nCols, int firstRow,
                        int nRows) {
  notchWithAngle(p, data, firstCol, nCols, firstRow, nRows, 0.0);
}

// The row position goes unnamed because the gain depends on the column alone; the one-dimensional
// forms use p->r and ignore the angle.
VORN_EXPORT void xfbell(const FilterParams* p, float* data, int firstCol, int nCols, int, int nRows) {
  filter1D(p, p->cx, firstCol, nCols, bellValue,
           [&](int j, double h) { scaleColumn(data, nCols, nRows, j, h); });
}

VORN_EXPORT void yfbell(const FilterParams* p, float* data, int, int nCols, int firstRow, int nRows) {
  filter1D(p, p->cy, firstRow, nRows, bellValue, [&](int i, double h) { scaleRow(data, nCols, i, h); });
}

VORN_EXPORT void xhigh(const FilterParams* p, float* data, int firstCol, int nCols, int, int nRows) {
  filter1D(
      p, p->cx, firstCol, nCols, [p](double t) { return highValue(p->amp, t); },
      [&](int j, double h) { scaleColumn(data, nCols, nRows, j, h); });
}

VORN_EXPORT void yhigh(const FilterParams* p, float* data, int, int nCols, int firstRow, int nRows) {
  filter1D(
      p, p->cy, firstRow, nRows, [p](double t) { return highValue(p->amp, t); },
      [&](int i, double h) { scaleRow(data, nCols, i, h); });
}

VORN_EXPORT void xnotch(const FilterParams* p, float* data, int firstCol, int nCols, int, int nRows) {
  notch1D(p, p->cx, p->cols, firstCol, nCols,
          [&](int j, double h) { scaleColumn(data, nCols, nRows, j, h); });
}

VORN_EXPORT void ynotch(const FilterParams* p, float* data, int, int nCols, int firstRow, int nRows) {
  notch1D(p, p->cy, p->rows, firstRow, nRows, [&](int i, double h) { scaleRow(data, nCols, i, h); });
}

// Grouped by shape, and within a shape ordered as 2D, x, y, so entry 7 is xnotch. notch0 is not in
// the table.
const FilterFunction fltrSuite[9] = {fbell, xfbell, yfbell, high, xhigh, yhigh, notch, xnotch, ynotch};

}  // extern "C"

namespace vorn {

namespace {

// Up to six ",number" items after the name, as the C conversion ",%f" reads them.
int readNumbers(const char* at, float* values) {
  int count = 0;
  while (count < 6 && *at == ',') {
    char* end = nullptr;
    const float v = std::strtof(at + 1, &end);
    // A comma with no number after it ends the list and is not counted.
    if (end == at + 1) break;
    values[count++] = v;
    at = end;
  }
  return count;
}

}  // namespace

std::optional<FilterChoice> parseFilter(std::string_view text, int rows, int cols, float angle) {
  // strtof needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  size_t length = 0;
  while (length < copy.size() && length < 63 && copy[length] >= 'A' && copy[length] <= 'z') ++length;
  if (length == 0) return std::nullopt;
  const std::string name = copy.substr(0, length);
  float v[6] = {};
  // Counts the name as an item too: "bell,10,2" has 3.
  const int items = 1 + readNumbers(copy.c_str() + length, v);
  FilterChoice choice;
  FilterParams& p = choice.params;
  p.rows = rows;
  p.cols = cols;
  p.angle = angle;
  // Default centre, by integer division: 513 columns give 256. Only a notch replaces it, with its
  // own cx and cy.
  p.cx = static_cast<float>(cols / 2);
  p.cy = static_cast<float>(rows / 2);
  int used = 0;  // values before the radii's followers
  if (name == "bell" && (items == 3 || items == 4)) {
    choice.kind = kBell;
    used = items - 1;
  } else if (name == "high" && (items == 4 || items == 5)) {
    choice.kind = kHigh;
    used = items - 2;
  } else if (name == "notch" && (items == 6 || items == 7)) {
    choice.kind = kNotch;
    // The count takes off amp, cx and cy as well as the name. For "notch,8,1,0.5,200,128" items is
    // 6 and used is 2, so n = 1, amp = 0.5 and the centre is (200, 128).
    used = items - 4;
  } else {
    return std::nullopt;
  }
  // used is 2 with one radius (r, n) and 3 with two (rx, ry, n).
  const bool two = used == 3;
  p.rx = v[0];
  p.ry = two ? v[1] : v[0];
  // The one-dimensional filters have a single radius, so two given radii are averaged for them.
  p.r = two ? (v[0] + v[1]) / 2 : v[0];
  const float* rest = v + used;  // after n
  p.n = rest[-1];
  if (choice.kind != kBell) p.amp = rest[0];
  if (choice.kind == kNotch) {
    p.cx = rest[1];
    p.cy = rest[2];
  }
  // Each radius is a divisor later. Testing r as well catches pairs such as 10 and −10, whose mean
  // is 0.
  if (p.rx == 0 || p.ry == 0 || p.r == 0) return std::nullopt;
  return choice;
}

std::optional<int> filterForm(int fftType, bool rowsOnly, bool columnsOnly) {
  switch (fftType) {
    case 1:
    case 2:
      return kForm2D;
    case 5:
    case 7:
      return kFormRows;
    case 6:
    case 8:
      return kFormColumns;
    case 3:
    case 4:
      // Only types 3 and 4 look at the flags, and rowsOnly wins when both are set.
      return rowsOnly ? kFormRows : columnsOnly ? kFormColumns : kForm2D;
    default:
      return std::nullopt;
  }
}

}  // namespace vorn
