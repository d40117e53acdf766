// The record of the ground-control-point calculator and its fit: the polynomial pair of a
// georectification fitted to the selected points, residuals and root-mean-square errors.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/boundary.h"
#include "core/console.h"
#include "core/text.h"
#include "vorn/geocalc.h"
#include "vorn/numeric.h"

namespace vorn {

namespace {

// Fits X2 and Y2 as two polynomials in X1 and Y1 by least squares, and offers the calculator's
// record to C callers. Inputs and outputs are taken relative to the means of the selected points,
// so a prediction needs the coefficients, the degree and the four means of the same fit. Records
// are initialised, filled with points, fitted, and then read, saved or used for prediction. The
// coefficient arrays belong to the record and are released by geoCalcFree, which a new fit calls
// before installing its own.
constexpr int kMaxDegree = 14;  // the parameter file holds the terms of degree 14 at most

// Degrees 1, 2 and 3 give 3, 6 and 10 terms, and 14 gives 14 * 17 / 2 + 1 = 120. Degree 0 is a
// special case with four terms, one more than degree 1.
int termCount(int degree) {
  return degree == 0 ? 4 : degree * (degree + 3) / 2 + 1;
}

// The term vector of (x1 − meanX1, y1 − meanY1) at the record's degree, into t (nTerms + 2).
void termsOf(const GeoCalc& g, double x1, double y1, double* t) {
  // The first three terms must be set before polynormial is called on them. Offsets from the mean
  // keep the powers small: 500100 with a mean of 500000 enters as 100, whose square is 10000
  // instead of about 2.5e11.
  t[0] = 1;
  t[1] = x1 - g.meanX1;
  t[2] = y1 - g.meanY1;
  polynormial(t, g.degree);
}

// The sum is relative to the output mean; a caller that wants a position adds meanX2 or meanY2.
double predicted(const double* coef, const double* t, int n) {
  double sum = 0;
  for (int k = 0; k < n; ++k) sum += coef[k] * t[k];
  return sum;
}

// Writes first in place of coef[0], because the callers have added the output mean to it. The
// caller's buffer must hold the whole text and its closing null, which the copy includes.
void appendCoefficients(char* buffer, const char* format, double first, const double* coef, int n) {
  std::string text = vorn::format(format, first);
  for (int k = 1; k < n; ++k) text += " " + vorn::format(format, coef[k]);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
}

}  // namespace

// The fit into fresh arrays; the record takes them, with the degree and means, only when it
// succeeds, so a failed fit leaves the earlier one.
bool fitControlPoints(GeoCalc& g, int degree) {
  // A degree out of range gets the same message as too few points.
  if (degree < 0 || degree > kMaxDegree) {
    print("Not enough GCPs !");
    return false;
  }
  const int nTerms = termCount(degree);
  double mx1 = 0, my1 = 0, mx2 = 0, my2 = 0;
  int n = 0;
  for (int i = 0; i < g.count; ++i) {
    const ControlPoint& p = g.points[i];
    if (!p.selected) continue;
    mx1 += p.x1, my1 += p.y1, mx2 += p.x2, my2 += p.y2;
    ++n;
  }
  // Fewer points than terms cannot determine the coefficients. As nTerms is at least 3, passing
  // this test also keeps the divisions by n below from dividing by zero.
  if (n < nTerms) {
    print("Not enough GCPs !");
    return false;
  }
  mx1 /= n, my1 /= n, mx2 /= n, my2 /= n;
  auto* colCoef = static_cast<double*>(memAlloc(sizeof(double) * nTerms, "Jcoef"));
  auto* rowCoef = static_cast<double*>(memAlloc(sizeof(double) * nTerms, "Icoef"));
  auto* terms = static_cast<double*>(memAlloc(sizeof(double) * (nTerms + 2), "xy"));
  std::vector<double> sums, matrix;
  try {
    sums.assign(static_cast<size_t>(nTerms) + 2, 0.0);
    matrix.assign(static_cast<size_t>(nTerms + 1) * (nTerms + 1), 0.0);
  } catch (const std::bad_alloc&) {
    // If the first assign threw, sums is still empty, which tells which of the two failed. Either
    // way matrix stays empty, and the test below turns that into a failed fit.
    print("Error in memAlloc: %s\n", sums.empty() ? "sumptr" : "covptr");
  }
  bool solved = colCoef != nullptr && rowCoef != nullptr && terms != nullptr && !matrix.empty();
  if (solved) {
    // The copy carries the new degree and means to termsOf while g still describes its earlier
    // fit. Its array pointers are shared with g and must not be freed through it.
    GeoCalc trial = g;
    trial.degree = degree;
    trial.meanX1 = mx1, trial.meanY1 = my1;
    for (int i = 0; i < g.count; ++i) {
      const ControlPoint& p = g.points[i];
      if (!p.selected) continue;
      termsOf(trial, p.x1, p.y1, terms);
      partial_normal_matrix_1(p.x2 - mx2, p.y2 - my2, nTerms + 1, matrix.data(), sums.data(), terms);
    }
    solved = solve_equation(colCoef, rowCoef, matrix.data(), sums.data(), nTerms + 1) == 1;
    // A nearly singular system can be reported as solved and still give infinities or NaN, so
    // every coefficient is checked before the fit is accepted.
    for (int k = 0; solved && k < nTerms; ++k)
      solved = std::isfinite(colCoef[k]) && std::isfinite(rowCoef[k]);
    if (!solved) print("Not enough GCPs !");
  }
  if (!solved) {
    std::free(colCoef);
    std::free(rowCoef);
    std::free(terms);
    return false;
  }
  // From here nothing can fail, so the earlier arrays can go.
  geoCalcFree(&g);
  g.colCoef = colCoef, g.rowCoef = rowCoef, g.terms = terms;
  g.nTerms = nTerms, g.degree = degree;
  g.meanX1 = mx1, g.meanY1 = my1, g.meanX2 = mx2, g.meanY2 = my2;
  double ssj = 0, ssi = 0;
  // Each point gets residuals, selected or not, so points left out can be judged against the fit;
  // only selected ones enter the sums.
  for (int i = 0; i < g.count; ++i) {
    ControlPoint& p = g.points[i];
    termsOf(g, p.x1, p.y1, terms);
    p.dx = static_cast<float>((p.x2 - mx2) - predicted(colCoef, terms, nTerms));
    p.dy = static_cast<float>((p.y2 - my2) - predicted(rowCoef, terms, nTerms));
    if (p.selected) ssj += p.dx * static_cast<double>(p.dx), ssi += p.dy * static_cast<double>(p.dy);
  }
  // With four points, ssj = 36 and ssi = 64 give msrj = 3, msri = 4 and msr = sqrt(100 / 4) = 5.
  g.msrj = std::sqrt(ssj / n);
  g.msri = std::sqrt(ssi / n);
  g.msr = std::sqrt((ssj + ssi) / n);
  return true;
}

// Uses its own term array, leaving g.terms alone. The record must hold a fit.
void predictPoint(const GeoCalc& g, double x1, double y1, double* x2, double* y2) {
  std::vector<double> t(static_cast<size_t>(g.nTerms) + 2);
  termsOf(g, x1, y1, t.data());
  *x2 = g.meanX2 + predicted(g.colCoef, t.data(), g.nTerms);
  *y2 = g.meanY2 + predicted(g.rowCoef, t.data(), g.nTerms);
}

}  // namespace vorn

using namespace vorn;

extern "C" {

VORN_EXPORT void* memAlloc(unsigned long size, const char* label) {
  void* block = std::calloc(1, size);
  if (block == nullptr) print("Error in memAlloc: %s\n", label);
  return block;
}

// Expects zeroed memory, since the means, the degree and the point coordinates are not set here.
// It clears the array pointers without freeing them, so a record that holds a fit needs
// geoCalcFree first.
VORN_EXPORT GeoCalc* geoCalcInit(GeoCalc* g) {
  g->count = g->listPosition = g->nTerms = g->lineLength = g->wordCount = 0;
  g->running = 1;
  g->rowCoef = g->colCoef = g->terms = nullptr;
  std::strcpy(g->helpName, "geocalc.hlp");
  for (ControlPoint& p : g->points) p.selected = 0;
  return g;
}

VORN_EXPORT GeoCalc* geoCalcCreate(void) {
  auto* g = static_cast<GeoCalc*>(std::calloc(1, sizeof(GeoCalc)));
  return g != nullptr ? geoCalcInit(g) : nullptr;
}

// Clearing the pointers makes a second call harmless. nTerms and degree keep their values, so
// callers that go on using the record set them anew.
VORN_EXPORT GeoCalc* geoCalcFree(GeoCalc* g) {
  std::free(g->rowCoef);
  std::free(g->colCoef);
  std::free(g->terms);
  g->rowCoef = g->colCoef = g->terms = nullptr;
  return g;
}

// Only for records from geoCalcCreate, as the structure itself is returned with std::free. Null is
// accepted.
VORN_EXPORT void geoCalcDestroy(GeoCalc* g) {
  if (g == nullptr) return;
  geoCalcFree(g);
  std::free(g);
}

// Returns the new number of points, or 0 on failure. The text "1 7 10 20 30 40" gives a selected
// point with ID 7, (X1, Y1) = (10, 20) and (X2, Y2) = (30, 40).
VORN_EXPORT int geoCalcAddRec(GeoCalc* g, const char* text) {
  if (g->count >= GEOCALC_MAX_POINTS) {
    print("GCP number overflow.\n");
    return 0;
  }
  ControlPoint p{};
  if (std::sscanf(text, "%d %d %lf %lf %lf %lf", &p.selected, &p.id, &p.x1, &p.y1, &p.x2, &p.y2) != 6) {
    print("Invalid record:\n%s", text);
    return 0;
  }
  g->points[g->count++] = p;
  return g->count;
}

VORN_EXPORT int geoCalcGetRec(GeoCalc* g, int i, char* buffer) {
  if (i < 0 || i >= g->count) return 0;
  const ControlPoint& p = g->points[i];
  std::sprintf(buffer, "%d %.3f %.3f %.3f %.3f %.3f %.3f", p.id, p.x1, p.y1, p.x2, p.y2, p.dx, p.dy);
  return 1;
}

VORN_EXPORT int geoCalcGetErr(GeoCalc* g, int i, char* buffer) {
  if (i < 0 || i >= g->count) return 0;
  const ControlPoint& p = g->points[i];
  std::sprintf(buffer, "%d %.3f %.3f", p.id, p.dx, p.dy);
  return 1;
}

// The constant has the output mean folded in: meanX2 = 500 and coef[0] = 0.25 print 500.25. The
// means of X1 and Y1 must still be subtracted before the coefficients are applied.
VORN_EXPORT void geoCalcGetX(GeoCalc* g, const char* format, char* buffer) {
  appendCoefficients(buffer, format, g->meanX2 + g->colCoef[0], g->colCoef, g->nTerms);
}

VORN_EXPORT void geoCalcGetY(GeoCalc* g, const char* format, char* buffer) {
  appendCoefficients(buffer, format, g->meanY2 + g->rowCoef[0], g->rowCoef, g->nTerms);
}

// No separator is put between the three errors, so the format has to bring its own: "%8.3f" keeps
// 3.000, 4.000 and 5.000 apart by padding.
VORN_EXPORT void geoCalcGetMSR(GeoCalc* g, const char* format, char* buffer) {
  const std::string text =
      vorn::format(format, g->msrj) + vorn::format(format, g->msri) + vorn::format(format, g->msr);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
}

VORN_EXPORT int geoCalcPutFunc(GeoCalc* g, const char* path) {
  return putGeoParams(path, g->meanX1, g->meanY1, g->meanX2, g->meanY2, g->nTerms, g->degree, g->rowCoef,
                      g->colCoef);
}

VORN_EXPORT int geoCalcEquation(GeoCalc* g, int degree) {
  // Normal equations that cannot be allocated leave the fit undone, as a singular one does.
  return cBoundary(0, [&] { return fitControlPoints(*g, degree) ? 1 : 0; });
}

VORN_EXPORT void geoCalcRotate(GeoCalc* g, double angle, double x2, double y2, double shiftX, double shiftY) {
  auto* col = static_cast<double*>(memAlloc(sizeof(double) * 3, "Jcoef"));
  auto* row = static_cast<double*>(memAlloc(sizeof(double) * 3, "Icoef"));
  auto* terms = static_cast<double*>(memAlloc(sizeof(double) * 5, "xy"));
  // Allocation is settled before the record is touched, so a failure keeps the earlier fit.
  if (col == nullptr || row == nullptr || terms == nullptr) {
    std::free(col), std::free(row), std::free(terms);
    return;
  }
  geoCalcFree(g);
  const double theta = angle * 3.141592653589793 / 180.0;
  col[0] = 1.0, col[1] = std::cos(theta), col[2] = std::sin(theta);
  row[0] = 1.0, row[1] = -std::sin(theta), row[2] = std::cos(theta);
  g->colCoef = col, g->rowCoef = row, g->terms = terms;
  g->degree = 1, g->nTerms = 3;
  g->meanX1 = x2 + shiftX, g->meanY1 = y2 + shiftY, g->meanX2 = x2, g->meanY2 = y2;
}

}  // extern "C"
