// The geometry of central perspective for rimage gtop: clipping, the viewing rotation, projection
// into the image plane and back, and the segment writers.
#include "transform/perspective.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

#include "vorn/numeric.h"

namespace {

// Projects ground points into the image plane and back, with the eye above the origin at height
// zc, so ground x and y are passed relative to the eye. The plane goes through a target point and
// is spanned by the first two columns of a rotation matrix; both directions solve the same ray
// equation. A point without a solution comes out as NaN, which the centre search skips. Clipping
// moves segment ends in place, and filling runs two edges across successive lines.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Clip against one bound of one coordinate; `below` keeps values at or above the bound.
int clipAxis(double* a1, double* b1, double* a2, double* b2, double bound, bool keepAbove) {
  const bool out1 = keepAbove ? *a1 < bound : *a1 > bound;
  const bool out2 = keepAbove ? *a2 < bound : *a2 > bound;
  if (out1 && out2) return 0;
  // The other coordinate is computed before the clipped one is overwritten, because interpo needs
  // both old ends: a from 0 to 10, b from 0 to 20 and a lower bound of 4 give b1 = 8, then a1 = 4.
  if (out1) {
    *b1 = interpo(*a1, *a2, bound, *b1, *b2);
    *a1 = bound;
  } else if (out2) {
    *b2 = interpo(*a1, *a2, bound, *b1, *b2);
    *a2 = bound;
  }
  return 1;
}

// The sample of band j of a segment between two edges at row i.
float segmentValue(const float* first, const float* second, int j, float i, float c, float e, int mode) {
  // Mode 1 takes the nearer edge's sample, with the midpoint going to `second`. Otherwise the
  // edges are blended: c = 2, e = 6, i = 3 weighs `first` by 0.75 and `second` by 0.25.
  if (mode == 1) return i < (c + e) / 2 ? first[j] : second[j];
  const float s = 1.0f / (e - c);
  const float w = (i - c) * s;
  return (1 - w) * first[j] + w * second[j];
}

template <bool Columns>
int writeSegments(RAMImage* img, int a, int b, double c, double dc, double e, double de, const float* first,
                  const float* second, int n, const int* bands, int mode) {
  if (mode != 1 && mode != 2) return mode;
  // The edges are ordered once, at line a. Slopes and sample pointers swap along, so each edge
  // keeps its own values on later lines.
  if (c > e) {
    std::swap(c, e);
    std::swap(dc, de);
    std::swap(first, second);
  }
  const int step = a <= b ? 1 : -1;
  const int across = Columns ? img->imageHead.columns : img->imageHead.rows;
  const int along = Columns ? img->imageHead.rows : img->imageHead.columns;
  for (int k = a;; k += step) {
    // A line off the image or with a non-finite edge draws nothing, yet the advance below still
    // runs, which keeps edges and samples in step with k.
    if (k >= 0 && k < across && std::isfinite(c) && std::isfinite(e)) {
      const double lo = std::max(std::trunc(c + 0.5), 0.0), hi = std::min(std::floor(e), along - 1.0);
      for (int i = static_cast<int>(lo); i <= hi; ++i) {
        for (int j = 0; j < n; ++j) {
          const float value = segmentValue(first, second, j, static_cast<float>(i), static_cast<float>(c),
                                           static_cast<float>(e), mode);
          if (Columns) {
            putFloatBILData(img, i, k, 1, bands[j], &value);
          } else {
            putFloatBILData(img, k, i, 1, bands[j], &value);
          }
        }
      }
    }
    c += dc;
    e += de;
    first += n;
    second += n;
    // Tested after drawing, so line b is included and both sample arrays must hold n floats for
    // each of |b - a| + 1 lines.
    if (k == b) break;
  }
  return step;
}

}  // namespace

extern "C" {

VORN_EXPORT double interpo(double a, double b, double c, double d, double e) {
  const double f = (c - a) / (b - a);
  return (1 - f) * d + f * e;
}

VORN_EXPORT int lineTop(double* x1, double* y1, double* x2, double* y2, double top) {
  return clipAxis(y1, x1, y2, x2, top, true);
}

VORN_EXPORT int lineBottom(double* x1, double* y1, double* x2, double* y2, double bottom) {
  return clipAxis(y1, x1, y2, x2, bottom, false);
}

VORN_EXPORT int lineLeft(double* x1, double* y1, double* x2, double* y2, double left) {
  return clipAxis(x1, y1, x2, y2, left, true);
}

VORN_EXPORT int lineRight(double* x1, double* y1, double* x2, double* y2, double right) {
  return clipAxis(x1, y1, x2, y2, right, false);
}

VORN_EXPORT int winClip(double* x1, double* y1, double* x2, double* y2, double top, double bottom,
                        double left, double right) {
  // Each clip works on the ends left by the one before. The first to find the segment wholly
  // outside stops the chain, and ends already moved stay moved.
  return lineTop(x1, y1, x2, y2, top) && lineBottom(x1, y1, x2, y2, bottom) &&
         lineLeft(x1, y1, x2, y2, left) && lineRight(x1, y1, x2, y2, right);
}

VORN_EXPORT double rotateConfig(double* m, double vx, double vy, double h, double* e, double* f) {
  const double R = std::sqrt(vx * vx + vy * vy + h * h);
  *e = 0;
  *f = 0;
  if (vx != 0 || vy != 0) {
    // The arcsine spans only half a turn, so the sign of vy settles the signs of both angles: (3,
    // 4, 12) gives R = 13, f = -asin(0.6) and e = acos(12/13).
    const double s = std::asin(std::clamp(vx / std::sqrt(vx * vx + vy * vy), -1.0, 1.0));
    const double c = std::acos(std::clamp(h / R, -1.0, 1.0));
    if (vy > 0) {
      *f = -s;
      *e = c;
    } else {
      *f = s;
      *e = -c;
    }
  }
  rotateKernel(m, 0, 0);
  rotateKernel(m, 2, *f);
  rotateKernel(m, 4, *e);
  return R;
}

VORN_EXPORT void centralProject(const double* K, double zc, double X, double Y, double Z, double vx,
                                double vy, double tz, double* u, double* v) {
  // Requiring the eye's ray to pass through (X, Y, Z) gives two linear equations in u and v,
  // solved by Cramer's rule. With K the identity, zc = 100, Z = 50 and vx, vy, tz all 0, point
  // (10, 20) gives u = 20, v = 40.
  const float k = static_cast<float>(zc - Z);
  const float x = static_cast<float>(X), y = static_cast<float>(Y);
  const float a00 = k * static_cast<float>(K[0]) + x * static_cast<float>(K[6]);
  const float a01 = k * static_cast<float>(K[1]) + x * static_cast<float>(K[7]);
  const float a10 = k * static_cast<float>(K[3]) + y * static_cast<float>(K[6]);
  const float a11 = k * static_cast<float>(K[4]) + y * static_cast<float>(K[7]);
  const float h = static_cast<float>(zc - tz);
  const float p = h * x - k * static_cast<float>(vx);
  const float q = h * y - k * static_cast<float>(vy);
  const float d = a00 * a11 - a10 * a01;
  if (d == 0) {
    *u = *v = kNaN;
    return;
  }
  const float ud = a11 * p - a01 * q;
  const float vd = a00 * q - a10 * p;
  *u = static_cast<double>(ud) / d;
  *v = static_cast<double>(vd) / d;
}

VORN_EXPORT void rCentralProject(const double* K, double zc, double u, double v, double Z, double vx,
                                 double vy, double tz, double* X, double* Y) {
  // lambda scales the ray from the eye through plane point (u, v) to reach height Z;
  // centralProject's example runs back with 50 / 100 = 0.5. A zero denominator is a level ray and
  // gives non-finite results.
  const double denominator = (zc - tz) - u * K[6] - v * K[7];
  const double lambda = (zc - Z) / denominator;
  *X = (u * K[0] + v * K[1] + vx) * lambda;
  *Y = (u * K[3] + v * K[4] + vy) * lambda;
}

VORN_EXPORT void imageCenter(RAMImage* dem, double zs, const double* K, double xc, double yc, double zc,
                             double tx, double ty, double tz, double* cx, double* cy) {
  double uMin = DBL_MAX, uMax = -DBL_MAX, vMin = DBL_MAX, vMax = -DBL_MAX;
  // Only rows and columns 0, 8, 16 and so on are sampled, so the extent is approximate and the
  // last few lines may not count.
  for (int y = 0; y < dem->imageHead.rows; y += 8) {
    for (int x = 0; x < dem->imageHead.columns; x += 8) {
      const double z = getFloatPixelValue(dem, x, y, 0) * zs;
      double u = 0, v = 0;
      centralProject(K, zc, x - xc, y - yc, z, tx - xc, ty - yc, tz, &u, &v);
      if (!std::isfinite(u) || !std::isfinite(v)) continue;
      uMin = std::min(uMin, u);
      uMax = std::max(uMax, u);
      vMin = std::min(vMin, v);
      vMax = std::max(vMax, v);
    }
  }
  *cx = uMin <= uMax ? (uMin + uMax) / 2 : 0;
  *cy = vMin <= vMax ? (vMin + vMax) / 2 : 0;
}

VORN_EXPORT void rotateCenter(const double* m, int cols, int rows, double tx, double ty, double tz, double R,
                              double* cx, double* cy) {
  double uMin = DBL_MAX, uMax = -DBL_MAX, vMin = DBL_MAX, vMax = -DBL_MAX;
  for (const double x : {-tx, cols - tx}) {
    for (const double y : {-ty, rows - ty}) {
      const double corner[3] = {x, y, -tz};
      double w[3];
      calcRotate(m, corner, w);
      // The eye lies at distance R on the rotated third axis, so nearer corners spread outwards: R
      // = 100, w[0] = 10, w[2] = 50 gives u = 20. No corner may have w[2] equal to R.
      const double u = w[0] * R / (R - w[2]), v = w[1] * R / (R - w[2]);
      uMin = std::min(uMin, u);
      uMax = std::max(uMax, u);
      vMin = std::min(vMin, v);
      vMax = std::max(vMax, v);
    }
  }
  *cx = (uMin + uMax) / 2;
  *cy = (vMin + vMax) / 2;
}

VORN_EXPORT int writeRAMImageSegsY(RAMImage* img, int a, int b, double c, double dc, double e, double de,
                                   const float* first, const float* second, int n, const int* bands,
                                   int mode) {
  return writeSegments<true>(img, a, b, c, dc, e, de, first, second, n, bands, mode);
}

VORN_EXPORT int writeRAMImageSegsX(RAMImage* img, int a, int b, double c, double dc, double e, double de,
                                   const float* first, const float* second, int n, const int* bands,
                                   int mode) {
  return writeSegments<false>(img, a, b, c, dc, e, de, first, second, n, bands, mode);
}

}  // extern "C"
