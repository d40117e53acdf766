// Sampling along a ray (profiles) and along a segment (sections), nearest or bilinear, and
// writing a section back.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "store/cache.h"
#include "vorn/export.h"

using namespace vorn;

namespace {

constexpr int kNearest = 1;
constexpr int kBilinear = 2;

bool inside(const RAMImage* image, int64_t c, int64_t r) {
  return c >= 0 && r >= 0 && c < image->imageHead.columns && r < image->imageHead.rows;
}

float sampleOrZero(RAMImage* image, int64_t c, int64_t r, int band) {
  return inside(image, c, r) ? getFloatPixelValue(image, static_cast<int>(c), static_cast<int>(r), band)
                             : 0.0f;
}

// Saturating truncation of a coordinate toward zero (NaN gives a position outside).
int64_t coordinate(double v) {
  if (std::isnan(v)) return -1;
  if (v < -1e9) return -1000000000;
  if (v > 1e9) return 1000000000;
  return static_cast<int64_t>(v);
}

float bilinear(RAMImage* image, double x, double y, int band) {
  const int64_t c = coordinate(x);
  const int64_t r = coordinate(y);
  if (!inside(image, c, r)) return 0.0f;
  const double fc = x - static_cast<double>(c);
  const double fr = y - static_cast<double>(r);
  const double v = (1 - fc) * (1 - fr) * sampleOrZero(image, c, r, band) +
                   fc * (1 - fr) * sampleOrZero(image, c + 1, r, band) +
                   (1 - fc) * fr * sampleOrZero(image, c, r + 1, band) +
                   fc * fr * sampleOrZero(image, c + 1, r + 1, band);
  return static_cast<float>(v);
}

// The section's bilinear sample: the second column is c + 1, or c itself at the last column; a
// first column of -1 counts as 0 (likewise for lines).
float sectionBilinear(RAMImage* image, double x, double y, int band) {
  int64_t c = coordinate(x);
  int64_t r = coordinate(y);
  if (c == -1) c = 0;
  if (r == -1) r = 0;
  if (!inside(image, c, r)) return 0.0f;
  const int64_t c1 = c + 1 < image->imageHead.columns ? c + 1 : c;
  const int64_t r1 = r + 1 < image->imageHead.rows ? r + 1 : r;
  const double fc = x - static_cast<double>(c);
  const double fr = y - static_cast<double>(r);
  const double v = (1 - fc) * (1 - fr) * sampleOrZero(image, c, r, band) +
                   fc * (1 - fr) * sampleOrZero(image, c1, r, band) +
                   (1 - fc) * fr * sampleOrZero(image, c, r1, band) +
                   fc * fr * sampleOrZero(image, c1, r1, band);
  return static_cast<float>(v);
}

int writeSection(RAMImage* image, float x0, float y0, float x1, float y1, int nb, const int* bandList,
                 const float* data, int n, int mode);

}  // namespace

extern "C" {

VORN_EXPORT float* getRAMImageProfile(RAMImage* image, float x, float y, int band, float angle, float step,
                                      float startDist, float* out, int n, int mode) {
  if (out == nullptr || (mode != kNearest && mode != kBilinear)) return out;
  const double dx = std::cos(angle);
  const double dy = -std::sin(angle);
  for (int i = 0; i < n; ++i) {
    const double d = startDist + static_cast<double>(i) * step;
    const double px = x + d * dx;
    const double py = y + d * dy;
    if (mode == kNearest) {
      out[i] = sampleOrZero(image, coordinate(std::round(px)), coordinate(std::round(py)), band);
    } else {
      out[i] = bilinear(image, px, py, band);
    }
  }
  return out;
}

VORN_EXPORT float* readFloatBIPSect(RAMImage* image, float x0, float y0, float x1, float y1, int nb,
                                    int* bandList, float* out, int n, int mode) {
  if (out == nullptr || n <= 0 || (mode != kNearest && mode != kBilinear)) return out;
  const double sx = n > 1 ? (static_cast<double>(x1) - x0) / (n - 1) : 0;
  const double sy = n > 1 ? (static_cast<double>(y1) - y0) / (n - 1) : 0;
  for (int i = 0; i < n; ++i) {
    const double x = x0 + i * sx;
    const double y = y0 + i * sy;
    for (int j = 0; j < nb; ++j) {
      const int band = bandAt(bandList, j);
      float v;
      if (mode == kNearest) {
        v = sampleOrZero(image, coordinate(x + 0.5), coordinate(y + 0.5), band);
      } else {
        v = sectionBilinear(image, x, y, band);
      }
      out[static_cast<size_t>(i) * nb + j] = v;
    }
  }
  return out;
}

VORN_EXPORT int writeFloatBIPSect(RAMImage* image, float x0, float y0, float x1, float y1, int nb,
                                  int* bandList, const float* data, int n, int mode) {
  if (data == nullptr || n <= 0 || nb <= 0) return 0;
  // A section whose work rows cannot be allocated writes nothing: 0 samples.
  return cBoundary(0, [&] { return writeSection(image, x0, y0, x1, y1, nb, bandList, data, n, mode); });
}

}  // extern "C"

namespace {

// Narrows the steps [first, last] to those whose pixel on one axis, trunc(start + k step + 0.5),
// can lie in [0, size).
void keepOnAxis(double start, double step, int size, double& first, double& last) {
  if (step == 0) {
    if (!(start > -1.5 && start < size - 0.5)) last = -1;
    return;
  }
  double a = (-1.5 - start) / step;
  double b = (size - 0.5 - start) / step;
  if (a > b) std::swap(a, b);
  first = std::max(first, std::floor(a));
  last = std::min(last, std::ceil(b));
}

int writeSection(RAMImage* image, float x0, float y0, float x1, float y1, int nb, const int* bandList,
                 const float* data, int n, int mode) {
  const double ddx = static_cast<double>(x1) - x0;
  const double ddy = static_cast<double>(y1) - y0;
  const double length = std::hypot(ddx, ddy);
  if (!std::isfinite(length)) return 0;  // no pixel of such a segment can be placed
  const int written = length > 0 ? n : 1;
  // Half-pixel steps along the major axis, none past the segment's end; the data position
  // advances in proportion.
  const double major = std::max(std::fabs(ddx), std::fabs(ddy));
  const double steps = length > 0 ? std::floor(major / 0.5) : 0;
  const double stepX = steps > 0 ? ddx / (major / 0.5) : 0;
  const double stepY = steps > 0 ? ddy / (major / 0.5) : 0;
  const double stepV = steps > 0 ? (std::hypot(stepX, stepY) / length) * (n - 1) : 0;
  // Only the steps that can meet the image are walked: a segment reaching far beyond it costs
  // no more than one across it (at most two steps per pixel of its longer side, and a few).
  double first = 0;
  double last = steps;
  keepOnAxis(x0, stepX, image->imageHead.columns, first, last);
  keepOnAxis(y0, stepY, image->imageHead.rows, first, last);
  last = std::min(last, first + 2.0 * (std::max(image->imageHead.columns, image->imageHead.rows) + 2));
  if (!(first <= last) || first > 1e15) return written;  // none, or beyond any float's pixel
  int64_t lastC = INT64_MIN;
  int64_t lastR = INT64_MIN;
  std::vector<float> value(static_cast<size_t>(nb));
  for (auto k = static_cast<int64_t>(first); k <= static_cast<int64_t>(last); ++k) {
    const double x = x0 + k * stepX;
    const double y = y0 + k * stepY;
    const double v = std::min(k * stepV, static_cast<double>(n - 1));
    const int64_t c = coordinate(x + 0.5);
    const int64_t r = coordinate(y + 0.5);
    if ((c == lastC && r == lastR) || !inside(image, c, r)) continue;
    lastC = c;
    lastR = r;
    const int i = static_cast<int>(mode == kNearest ? v + 0.5 : v);
    const double f = v - static_cast<int>(v);
    for (int j = 0; j < nb; ++j) {
      double out = data[static_cast<size_t>(i) * nb + j];
      if (mode != kNearest && i + 1 < n) out = (1 - f) * out + f * data[static_cast<size_t>(i + 1) * nb + j];
      value[j] = static_cast<float>(out);
      const int band = bandAt(bandList, j);
      putFloatBILData(image, static_cast<int>(r), static_cast<int>(c), 1, band, &value[j]);
    }
  }
  return written;
}

}  // namespace
