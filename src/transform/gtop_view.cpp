// The perspective modes of rimage gtop: a ground image over a DEM drawn ray by ray into a
// central-perspective view (GFP3D), and a perspective image resampled onto a flat ground grid
// (GTOGR) or onto the grid over a DEM (ORTHOR).
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/console.h"
#include "transform/gtop.h"
#include "transform/perspective.h"
#include "vorn/numeric.h"
#include "vorn/transform.h"

namespace vorn {

namespace {

int* bandsOf(const std::vector<int>& bands) {
  return const_cast<int*>(bands.data());
}

RotationKernel transposed(const RotationKernel& m) {
  RotationKernel k = m;
  rotateKernel(k, 1, 0);
  return k;
}

void zeroOutput(const GtopRun& run) {
  const int pairs = pairCount(run);
  RAMImage* out = run.output.get();
  const std::vector<float> zeros(static_cast<size_t>(pairs) * out->imageHead.columns, 0.0f);
  for (int r = 0; r < out->imageHead.rows; ++r)
    writeFloatBIPData(out, r, 0, out->imageHead.columns, pairs, bandsOf(run.outBands), zeros.data());
}

// GTOGR and ORTHOR: every output pixel (x, y) at height Z(x, y) seen in the input image.
template <class Height>
int resampleView(GtopRun& run, Height height) {
  const int pairs = pairCount(run), columns = run.outColumns;
  const RotationKernel K = transposed(run.M);
  const BandPlanes input(run.source, run.inBands);
  const double mx = (input.columns() - 1) / 2.0, my = (input.rows() - 1) / 2.0;
  const bool ahead = run.vy > 0;
  std::vector<float> row(static_cast<size_t>(pairs) * columns);
  for (int y = 0; y < run.outRows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const double X = x - run.xc, Y = y - run.yc, Z = height(x, y);
      float* out = row.data() + static_cast<size_t>(x) * pairs;
      // A ground point behind the focal point has no image (it would show mirrored).
      if (!(X * run.vx + Y * run.vy + (Z - run.zc) * run.vz > 0)) {
        std::fill(out, out + pairs, 0.0f);
        continue;
      }
      double u = 0, v = 0;
      centralProject(K.data(), run.zc, X, Y, Z, run.vx, run.vy, run.tz, &u, &v);
      // Looking towards growing rows the image-plane axes point the other way round (the views
      // of GFP3D and PTOG place (ox − u, oy − v) then); read the picture the way they draw it.
      if (ahead) {
        u = -u;
        v = -v;
      }
      input.nearest(u + mx, v + my, out);
    }
    writeOffsetRow(run, y, row.data());
  }
  return 1;
}

}  // namespace

int rOrient(GtopRun& run) {
  print("rOrient size: %d\n", pairCount(run) * run.outColumns);
  if (!cacheWholeImage(run.output.get())) {
    printError("Error in rOrient: malloc.\n");
    return 0;
  }
  zeroOutput(run);
  return resampleView(run, [](int, int) { return 0.0; });
}

int orthorC(GtopRun& run) {
  if (!cacheWholeImage(run.output.get())) {
    printError("Error in othorC: malloc.\n");
    return 0;
  }
  const BandPlanes dem(run.dem.get(), {0});  // rows and columns past the DEM have height 0
  return resampleView(run, [&](int x, int y) { return dem.at(0, y, x) * run.zs; });
}

}  // namespace vorn

using namespace vorn;

extern "C" {

VORN_EXPORT int rOrient0(::GtopRun* run) {
  if (run == nullptr || run->input == nullptr || run->output == nullptr || run->pairCount < 1 ||
      run->pairCount > GTOP_MAX_PAIRS)
    return 0;
  const int pairs = run->pairCount, columns = run->outColumns;
  for (int k = 0; k < pairs; ++k) {
    if (run->inBands[k] < 0 || run->inBands[k] >= run->input->imageHead.bands || run->outBands[k] < 0 ||
        run->outBands[k] >= run->output->imageHead.bands)
      return 0;
  }
  print("rOrient size: %d\n", pairs * columns);
  if (!cacheWholeImage(run->input) || !cacheWholeImage(run->output)) {
    printError("Error in rOrient: malloc.\n");
    return 0;
  }
  RotationKernel M{};
  std::copy_n(run->M, 9, M.begin());
  const RotationKernel K = transposed(M);
  double cx = 0, cy = 0;
  rotateCenter(K.data(), run->groundColumns, run->groundRows, run->tx, run->ty, run->tz, run->R, &cx, &cy);
  const double X0 = (columns - 1) / 2.0 - cx, Y0 = (run->outRows - 1) / 2.0 - cy;
  const BandPlanes input(run->input, std::vector<int>(run->inBands, run->inBands + pairs));
  std::vector<float> row(static_cast<size_t>(pairs) * std::max(columns, 0));
  const int rows = std::min(run->outRows, run->output->imageHead.rows);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      double u = 0, v = 0;
      centralProject(K.data(), run->zc, x - X0, y - Y0, 0, run->tx, run->ty, run->tz, &u, &v);
      input.nearest(u + run->tx, v + run->ty, row.data() + static_cast<size_t>(x) * pairs);
    }
    if (columns > 0) writeFloatBIPData(run->output, y, 0, columns, pairs, run->outBands, row.data());
  }
  return 1;
}

// The vertical plane through the focal point and (px, py) against the image plane: the distance
// and height of their meeting line from the focal point's foot, the angle between the planes,
// and the side on which the point lies.
VORN_EXPORT double fpParam(double xc, double yc, double zc, double tx, double ty, double tz, double px,
                           double py, double, double* dist, double* height, double* angle) {
  const double dx = xc - px, dy = yc - py, ex = xc - tx, ey = yc - ty, ez = zc - tz;
  const double F = -dy * ey - ex * dx;
  if (F == 0) {
    *dist = 0;
    *height = tz;
    *angle = 0;
    return 0;
  }
  const double alpha = dy * xc - dx * yc;
  const double beta = -ex * tx - ey * ty - ez * tz;
  const double S0 = (beta * dx - alpha * ey) / F, U0 = (alpha * ex + beta * dy) / F;
  const double nx = dx * ez, ny = dy * ez, nz = F;
  const double N = nx * nx + ny * ny + nz * nz;
  const double qx = xc - S0, qy = yc - U0, qz = zc;
  const double kx = (nx * nz * qz + nx * ny * qy + nx * nx * qx) / N + S0 - xc;
  const double ky = (ny * nz * qz + ny * ny * qy + nx * ny * qx) / N + U0 - yc;
  *height = (nz * nz * qz + ny * nz * qy + nx * nz * qx) / N;
  *dist = std::sqrt(kx * kx + ky * ky);
  const double c = (ny * dy + nx * dx) / (std::sqrt(N) * std::sqrt(dx * dx + dy * dy));
  *angle = std::acos(std::clamp(c, -1.0, 1.0));
  return -dx * kx - dy * ky;
}

// One ray's samples moved along the image plane's trace to where the rays from the focal point
// through the terrain meet it; entries at unit steps, hidden terrain adds nothing.
VORN_EXPORT void fpCentralProjectWithDem(const float* samples, const float* heights, double zs, float* out,
                                         int n, int pairs, int max, double zc, double r0, double a,
                                         double dist, double height, double* e1, double* h1, double* e2,
                                         double* h2, int* count, int mode, int up) {
  const double ca = std::cos(a), sa = std::sin(a), dz = zc - height;
  const double sign = up ? 1 : -1;
  auto position = [&](int j) {
    const double B = zc - zs * heights[j];
    const double r = sign * (r0 + j);
    return (r * dz - dist * B) / (ca * B - r * sa);
  };
  *count = 0;
  *e1 = *e2 = dist;
  *h1 = *h2 = height;
  if (n < 1 || max < 1) return;
  const double Q = position(0);
  if (!std::isfinite(Q)) return;
  auto append = [&](int E, const float* p0, const float* p1, double L, bool pickFirst) {
    float* o = out + static_cast<size_t>(E) * pairs;
    for (int k = 0; k < pairs; ++k)
      o[k] = mode == 2 ? static_cast<float>((1 - L) * p0[k] + L * p1[k]) : (pickFirst ? p0[k] : p1[k]);
  };
  append(0, samples, samples, 0, true);
  int E = 1;
  double p = Q, F = Q + sign;
  for (int j = 1; j < n && E < max; ++j) {
    const double I = position(j);
    if (!std::isfinite(I)) continue;
    const float* s0 = samples + static_cast<size_t>(j - 1) * pairs;
    const float* s1 = samples + static_cast<size_t>(j) * pairs;
    while (E < max && (up ? F <= I : F >= I)) {
      const double L = (F - p) / (I - p);
      const bool first = up ? I - F > F - p : !(F - I < p - F);
      append(E, s0, s1, L, first);
      F += sign;
      ++E;
    }
    p = I;
  }
  // The run is spread over both ends inclusive: the second end is the last entry's position.
  const double last = F - sign;
  *count = E;
  *e1 = sign * (dist + ca * Q);
  *e2 = sign * (dist + ca * last);
  *h1 = height - sa * Q;
  *h2 = height - sa * last;
}

// One ray's samples (radii r0 … r0 + n − 1) spread onto the ground plane by the radius at which
// the ray from the focal point through each terrain point meets it, entries at the same radii;
// hidden terrain adds nothing, leading samples of height exactly 0 and entries no sample reaches
// stay 0.
VORN_EXPORT void orthorRectify(const float* samples, const float* heights, double zs, float* out, int n,
                               int pairs, double zc, double r0) {
  if (n < 1 || pairs < 1) return;
  std::fill(out, out + static_cast<size_t>(n) * pairs, 0.0f);
  int j0 = 0;
  while (j0 < n && heights[j0] == 0) ++j0;
  auto radius = [&](int j) {
    const double below = zc - zs * heights[j];
    return below > 0 ? (r0 + j) * zc / below : NAN;  // terrain at or above the focal point is skipped
  };
  while (j0 < n && !std::isfinite(radius(j0))) ++j0;
  if (j0 == n) return;
  const double end = r0 + n;
  double p = radius(j0), m = p, l = std::round(p);  // the first sample at its rounded radius
  auto put = [&](const float* a, const float* b, double w) {
    const double k = l - r0;
    if (!(k >= 0 && k < n)) return;
    float* o = out + static_cast<size_t>(k) * pairs;
    for (int q = 0; q < pairs; ++q) o[q] = static_cast<float>((1 - w) * a[q] + w * b[q]);
  };
  put(samples + static_cast<size_t>(j0) * pairs, samples + static_cast<size_t>(j0) * pairs, 0);
  l += 1;
  for (int j = j0 + 1; j < n; ++j) {
    const double rho = radius(j);
    if (!std::isfinite(rho)) continue;
    if (rho > m) {
      for (; l <= rho && l < end; l += 1)
        put(samples + static_cast<size_t>(j - 1) * pairs, samples + static_cast<size_t>(j) * pairs,
            (l - p) / (rho - p));
      m = rho;
    }
    p = rho;
  }
}

}  // extern "C"
