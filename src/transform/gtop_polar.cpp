// The polar modes of rimage gtop: ground to polar (flat, or over a DEM seen from the focal
// point), polar back to ground, polar to a central-perspective view, and ground to view through
// an intermediate polar image.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "apps/application.h"
#include "core/console.h"
#include "transform/gtop.h"
#include "transform/perspective.h"
#include "vorn/numeric.h"

namespace vorn {

namespace {

// Resamples images between a ground grid and a polar grid whose rows are angles tMin … tMax and
// whose columns are radii from rMin outwards, both about the point (xc, yc). Going to polar, each
// output row is one ray read from the source; coming back, each output pixel looks up its nearest
// polar sample, so no holes appear. gtop3D chains the two: gtopConvertDem fills an intermediate
// image, which then replaces run.source before ptogConvertR draws the view. GtopRun carries all
// shared state, and a result of 0 means an image could not be cached whole.
constexpr const char* kMallocMessage = "Error in gtopConvert: malloc.\n";

// Both ends are included, so count samples have count − 1 intervals: 0 … 0.9 in 10 samples gives
// 0.1. A single sample has no interval and gets 0, which polarIndex maps to index 0.
double stepOf(double lo, double hi, int count) {
  return count > 1 ? (hi - lo) / (count - 1) : 0;
}

// Polar index of a value: ⌊(value − lo)/step + 0.5⌋ truncated, or −1 outside 0 … count − 1.
int polarIndex(double value, double lo, double step, int count) {
  // Truncation goes towards zero, so the low end reaches further than half a step: with lo 10 and
  // step 2, the value 7.6 gives −0.7 and lands on index 0, while 7 gives −1 and is outside. The
  // range test runs on the double, so the cast to int cannot overflow.
  const double k = step != 0 ? std::trunc((value - lo) / step + 0.5) : 0;
  return k >= 0 && k < count ? static_cast<int>(k) : -1;  // NaN fails both tests
}

int* bandsOf(const std::vector<int>& bands) {
  return const_cast<int*>(bands.data());
}

// Ray i of the polar image over a DEM: samples along the clipped ray, each moved to the radius
// where the ray from the focal point through the terrain meets the ground plane; nearer terrain
// hides what lies behind it. The entry for radius l goes to column l − rMin.
void projectRayWithDem(const GtopRun& run, const float* samples, const float* heights, int n, int r1,
                       int columns, float* row) {
  const int pairs = pairCount(run);
  std::fill(row, row + static_cast<size_t>(columns) * pairs, 0.0f);
  // Similar triangles from the focal point: with zc 100, a sample at radius 50 and height 20 meets
  // the ground at 100 · 50 / 80 = 62.5.
  auto radius = [&](int j) {
    const double z = heights[j] * run.zs;
    return run.zc - z > 0 ? run.zc * (r1 + j) / (run.zc - z) : NAN;  // terrain at or above zc is skipped
  };
  // Writes the blend of a and b for radius l, where w = 0 takes a alone. With rMin 10.7, radius 12
  // goes to column 2; radii outside the row are dropped, and the negated test drops NaN as well.
  auto put = [&](double l, const float* a, const float* b, double w) {
    const double column = l - std::trunc(run.rMin);
    if (!(column >= 0 && column < columns)) return;
    float* out = row + static_cast<size_t>(column) * pairs;
    for (int k = 0; k < pairs; ++k) out[k] = static_cast<float>((1 - w) * a[k] + w * b[k]);
  };
  // The first sample with a finite radius starts the row at its rounded radius; without one the
  // row stays 0.
  int j0 = 0;
  while (j0 < n && !std::isfinite(radius(j0))) ++j0;
  if (j0 == n) return;
  const double h = std::round(radius(j0));
  put(h, samples + static_cast<size_t>(j0) * pairs, samples + static_cast<size_t>(j0) * pairs, 0);
  // l is the next whole radius to fill, p the projected radius of the last usable sample, and m
  // the largest radius reached so far.
  double l = h + 1, p = radius(j0), m = p;
  // Bounds the fill loop: terrain just below zc projects to an enormous radius, and without this
  // limit the loop would step through all of it.
  const double end = std::trunc(run.rMin) + columns;
  for (int j = j0 + 1; j < n; ++j) {
    const double rho = radius(j);
    if (!std::isfinite(rho)) continue;
    // Only a sample projected beyond m is visible. Radii 10, 14, 12, 16 fill 11 … 13 from the
    // first pair, nothing from the third sample, then 14 and 15 from the last pair with weights
    // 0.5 and 0.75. As l never goes back, no entry is overwritten.
    if (rho > m) {
      for (; l < rho && l < end; l += 1)
        put(l, samples + static_cast<size_t>(j - 1) * pairs, samples + static_cast<size_t>(j) * pairs,
            (l - p) / (rho - p));
      m = rho;
    }
    // Updated for hidden samples too, so that the next weights run from the immediate neighbour
    // and not from the ridge in front.
    p = rho;
  }
}

}  // namespace

int gtopConvert(GtopRun& run) {
  if (!cacheWholeImage(run.source) || !cacheWholeImage(run.output.get())) {
    printError("%s", kMallocMessage);
    return 0;
  }
  const int pairs = pairCount(run), columns = run.outColumns;
  std::vector<float> row(static_cast<size_t>(pairs) * columns);
  const double dt = stepOf(run.tMin, run.tMax, run.outRows);
  double theta = run.tMin;
  // The angle step comes from outRows even when the output image has fewer rows, so a shorter
  // image receives the first angles at unchanged spacing.
  for (int i = 0; i < std::min(run.outRows, run.output.head().rows); ++i, theta += dt) {
    const double c = std::cos(theta), s = std::sin(theta);
    // The section runs from radius rMin to rMax at this angle and is read as exactly one sample
    // per output column.
    readFloatBIPSect(run.source, static_cast<float>(run.xc + run.rMin * c),
                     static_cast<float>(run.yc + run.rMin * s), static_cast<float>(run.xc + run.rMax * c),
                     static_cast<float>(run.yc + run.rMax * s), pairs, bandsOf(run.inBands), row.data(),
                     columns, run.resampling);
    writeFloatBIPData(run.output.get(), i, 0, columns, pairs, bandsOf(run.outBands), row.data());
  }
  return 1;
}

int gtopConvertDem(GtopRun& run, RAMImage* polar) {
  if (!cacheWholeImage(run.source) || !cacheWholeImage(run.dem.get()) || !cacheWholeImage(polar)) {
    printError("%s", kMallocMessage);
    return 0;
  }
  const int pairs = pairCount(run);
  // The size comes from the polar image and not from run.outRows, because gtop3D may make that
  // image larger than the final output.
  const int rows = polar->imageHead.rows, columns = polar->imageHead.columns;
  const ImageHead& ih = run.source->imageHead;
  // A clipped ray holds at most the image's diagonal in samples.
  const int most = static_cast<int>(std::hypot(ih.rows, ih.columns)) + 2;
  std::vector<float> samples(static_cast<size_t>(pairs) * most), heights(most),
      row(static_cast<size_t>(pairs) * columns);
  int demBand = 0;
  const double dt = stepOf(run.tMin, run.tMax, rows);
  for (int i = 0; i < rows; ++i) {
    const double theta = run.tMin + i * dt;
    double x1 = 0, y1 = 0, x2 = run.rMax * std::cos(theta), y2 = run.rMax * std::sin(theta);
    // A ray that misses the image is still written, and would otherwise repeat the previous row.
    std::fill(row.begin(), row.end(), 0.0f);
    // Clips in coordinates centred on (xc, yc), hence the image bounds shifted by −yc and −xc.
    if (winClip(&x1, &y1, &x2, &y2, -run.yc, ih.rows - 1 - run.yc, -run.xc, ih.columns - 1 - run.xc)) {
      // Whole radii at both ends make sample j lie at radius r1 + j, which projectRayWithDem
      // relies on: a ray clipped to 3.4 … 10.6 becomes 3 … 11, nine samples.
      const int r1 = static_cast<int>(std::trunc(std::hypot(x1, y1) + 0.5));
      const int r2 = static_cast<int>(std::trunc(std::hypot(x2, y2) + 0.5));
      const int n = std::min(r2 - r1 + 1, most);
      if (n > 0) {
        const double c = std::cos(theta), s = std::sin(theta);
        const float ax = static_cast<float>(run.xc + r1 * c), ay = static_cast<float>(run.yc + r1 * s);
        const float bx = static_cast<float>(run.xc + r2 * c), by = static_cast<float>(run.yc + r2 * s);
        // Image and DEM are read between the same ends with the same n, so that samples and
        // heights with equal index belong to the same ground point.
        readFloatBIPSect(run.source, ax, ay, bx, by, pairs, bandsOf(run.inBands), samples.data(), n,
                         run.resampling);
        readFloatBIPSect(run.dem.get(), ax, ay, bx, by, 1, &demBand, heights.data(), n, run.demResampling);
        projectRayWithDem(run, samples.data(), heights.data(), n, r1, columns, row.data());
      }
    }
    writeFloatBIPData(polar, i, 0, columns, pairs, bandsOf(run.outBands), row.data());
  }
  return 1;
}

int ptogConvert(GtopRun& run) {
  if (!cacheWholeImage(run.output.get())) {
    printError("%s", kMallocMessage);
    return 0;
  }
  const int pairs = pairCount(run), columns = run.outColumns;
  print("ptogConvert size: %d\n", pairs * columns);
  const BandPlanes polar(run.source, run.inBands);
  const double dt = stepOf(run.tMin, run.tMax, polar.rows()),
               dr = stepOf(run.rMin, run.rMax, polar.columns());
  std::vector<float> row(static_cast<size_t>(pairs) * columns);
  for (int i = 0; i < run.outRows; ++i) {
    for (int j = 0; j < columns; ++j) {
      // For (xc, yc) = (10, 10), the pixel in column 13, row 14 has dx 3, dy 4 and r 5; with rMin
      // 0 and dr 1 it reads polar column 5. Pixels outside the polar range become 0.
      const double dx = j - run.xc, dy = i - run.yc, r = std::sqrt(dx * dx + dy * dy);
      const double theta = run.angle(static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(r));
      const int pr = polarIndex(theta, run.tMin, dt, polar.rows());
      const int pc = polarIndex(r, run.rMin, dr, polar.columns());
      for (int k = 0; k < pairs; ++k)
        row[static_cast<size_t>(j) * pairs + k] = pr < 0 || pc < 0 ? 0 : polar.at(k, pr, pc);
    }
    writeOffsetRow(run, i, row.data());
  }
  return 1;
}

int ptogConvertR(GtopRun& run) {
  if (!cacheWholeImage(run.output.get())) {
    printError("%s", kMallocMessage);
    return 0;
  }
  const int pairs = pairCount(run), columns = run.outColumns;
  // The polar image of GTOP3D holds the output's bands, one column per unit of radius.
  const BandPlanes polar(run.source, run.polarFromDem ? run.outBands : run.inBands);
  const double dt = stepOf(run.tMin, run.tMax, polar.rows());
  const double dr = run.polarFromDem ? 1.0 : stepOf(run.rMin, run.rMax, polar.columns());
  // Works on a copy, so run.M keeps its values.
  RotationKernel K = run.M;
  rotateKernel(K, 1, 0);
  double cx = 0, cy = 0;
  if (run.oriented && run.dem)
    imageCenter(run.dem.get(), run.zs, K.data(), run.xc, run.yc, run.zc, run.tx, run.ty, run.tz, &cx, &cy);
  // With vy > 0 both image axes are reversed. For 5 columns and cx 0, column 0 has X = 2 in that
  // case and −2 otherwise.
  const bool ahead = run.vy > 0;
  const double cxp = (columns - 1) / 2.0 + (ahead ? cx : -cx),
               cyp = (run.outRows - 1) / 2.0 + (ahead ? cy : -cy);
  std::vector<float> row(static_cast<size_t>(pairs) * columns);
  for (int p = 0; p < run.outRows; ++p) {
    for (int c = 0; c < columns; ++c) {
      const double X = ahead ? cxp - c : c - cxp, Y = ahead ? cyp - p : p - cyp;
      const double w1 = K[0] * X + K[1] * Y, w2 = K[3] * X + K[4] * Y, w3 = K[6] * X + K[7] * Y;
      const double below = run.zc - w3 - run.tz;  // ≤ 0: the ray runs above the horizon
      float* out = row.data() + static_cast<size_t>(c) * pairs;
      std::fill(out, out + pairs, 0.0f);
      if (!(below > 0)) continue;
      // Extends the ray through this pixel until it meets the ground plane: with zc 100 and below
      // 20, an offset w1 + vx of 6 grows to 30.
      const double ex = (w1 + run.vx) * run.zc / below, ey = (w2 + run.vy) * run.zc / below;
      const double rho = std::sqrt(ex * ex + ey * ey);
      const double theta = run.angle(static_cast<float>(ex), static_cast<float>(ey), static_cast<float>(rho));
      // Needed besides polarIndex, which also accepts values slightly outside the range. The
      // negated form rejects NaN.
      if (!(rho >= run.rMin && rho <= run.rMax && theta >= run.tMin && theta <= run.tMax)) continue;
      const int pr = polarIndex(theta, run.tMin, dt, polar.rows());
      const int pc = polarIndex(rho, run.rMin, dr, polar.columns());
      if (pr < 0 || pc < 0) continue;
      for (int k = 0; k < pairs; ++k) out[k] = polar.at(k, pr, pc);
    }
    writeOffsetRow(run, p, row.data());
  }
  return 1;
}

int gtop3D(GtopRun& run) {
  print("gtop3D...\n");
  // The angle that spans one unit of arc at the mean radius: radii 100 … 300 give 0.005, so a
  // range of 1 radian asks for 200 rows.
  const double s = 2 / (run.rMax + run.rMin);
  ImageHead head = run.output.head();
  // The cap of 1e6 is applied before the cast, keeping the value within int.
  head.rows = std::max(run.outRows, static_cast<int>(std::min((run.tMax - run.tMin) / s, 1e6)));
  head.columns = std::max(run.outColumns, static_cast<int>(std::min(run.rMax - run.rMin, 1e6)) + 1);
  head.imageType = IMG_MBIP;
  head.mapType = MAP_POLAR;
  head.x0 = run.xc;
  head.y0 = run.yc;
  head.top = run.groundRows;
  head.left = run.groundColumns;
  head.dataFd = -1;
  const std::string path = std::string(run.output.head().path) + ".gtop3D";
  std::snprintf(head.path, sizeof head.path, "%s", path.c_str());
  head.recordBytes = (head.columns * head.bits * head.bands + 7) / 8;
  int err = 0;
  ImageHold polar(openRAMImage(path.c_str(), nullptr, &head, nullptr, &err));
  if (!polar) appFail(format("Error in open %s.\n", path.c_str()), err);
  if (gtopConvertDem(run, polar.get()) == 0) return 0;
  run.snapshot = std::move(polar);  // lives until the run ends
  // Taken from the snapshot because polar is empty after the move. The source and polarFromDem
  // must be set before ptogConvertR, which picks its bands and radius step by that flag.
  run.source = run.snapshot.get();
  run.polarFromDem = true;
  return ptogConvertR(run);
}

}  // namespace vorn
