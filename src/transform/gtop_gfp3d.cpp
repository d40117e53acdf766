// GFP3D of rimage gtop: the view of a ground image over a DEM, drawn ray by ray from the focal
// point's foot, with the angle step adapted so that neighbouring rays lie no farther apart in
// the view than the gap allows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/console.h"
#include "transform/gtop.h"
#include "transform/perspective.h"
#include "vorn/numeric.h"

extern "C" {
// Sweeps an angle from tMin to tMax around the focal point's foot and draws one ray of ground at a
// time into the output. For each angle, clipRay cuts the ray to usable ground, placeRay finds
// where it would fall in the view at height 0, and drawRay samples image and DEM along it and
// writes the projected line. The flat placement serves only to judge the spacing of rays; the
// drawn position comes from the heights. The buffers are sized once in the constructor and reused
// by each ray.
double fpParam(double xc, double yc, double zc, double tx, double ty, double tz, double px, double py,
               double pz, double* dist, double* height, double* angle);
void fpCentralProjectWithDem(const float* samples, const float* heights, double zs, float* out, int n,
                             int pairs, int max, double zc, double r0, double a, double dist, double height,
                             double* e1, double* h1, double* e2, double* h2, int* count, int mode, int up);
}

namespace vorn {

namespace {

// A ray holds ground offsets from the focal point's foot; a placed ray holds output pixel
// positions.
struct Segment {
  double x1, y1, x2, y2;
};

// Measures to the endless line through s, not to its ends: for (0, 0)–(10, 0) and the point (5, 3)
// it gives |10 · 3| / 10 = 3. The ends of s must differ, which placeRay ensures.
double distanceToLine(const Segment& s, double x, double y) {
  const double lx = s.x2 - s.x1, ly = s.y2 - s.y1;
  const double length = std::sqrt(lx * lx + ly * ly);
  return std::abs(lx * (y - s.y1) - ly * (x - s.x1)) / length;
}

struct Gfp3D {
  GtopRun& run;
  RotationKernel K;
  double ox, oy;
  bool ahead;
  int pairs, most, max;
  std::vector<float> samples, heights, entries;

  explicit Gfp3D(GtopRun& r) : run(r), K(r.M) {
    rotateKernel(K, 1, 0);
    double cx = 0, cy = 0;
    if (run.oriented)
      imageCenter(run.dem.get(), run.zs, K.data(), run.xc, run.yc, run.zc, run.tx, run.ty, run.tz, &cx, &cy);
    ahead = run.vy > 0;
    // The sign of the shift follows the flip in place, so in both cases a point with u = cx and v
    // = cy lands on the middle of the output.
    ox = (run.outColumns - 1) / 2.0 + (ahead ? cx : -cx);
    oy = (run.outRows - 1) / 2.0 + (ahead ? cy : -cy);
    pairs = pairCount(run);
    // Room for about one sample per unit of radius: a range of 999.5 gives 1001. The cap keeps the
    // conversion to int in range, and drawRay limits its count to this size.
    most = static_cast<int>(std::min(run.rMax - run.rMin + 1, 1e7)) + 1;
    max = 5 * run.outColumns;
    samples.resize(static_cast<size_t>(pairs) * most);
    heights.resize(most);
    entries.resize(static_cast<size_t>(pairs) * max);
  }

  // When the target lies toward larger y, both axes are reversed, which turns the view by half a
  // turn.
  void place(double u, double v, double& x, double& y) const {
    x = ahead ? ox - u : ox + u;
    y = ahead ? oy - v : oy + v;
  }

  // The ray at angle θ clipped to the input and to the ground in front of the focal point.
  bool clipRay(double theta, Segment& ray) const {
    const ImageHead& ih = run.source->imageHead;
    double reach = run.rMax;
    const double toward = std::cos(theta) * run.vx + std::sin(theta) * run.vy;
    // A ray running against the view direction meets the plane through the focal point where the
    // projection would divide by zero, so it stops just short. With zc = 1000, vz = −1000 and
    // toward = −500 the limit is 2000 and the reach 1998.
    if (toward < 0) reach = std::min(reach, 0.999 * run.zc * run.vz / toward);
    ray = {0, 0, reach * std::cos(theta), reach * std::sin(theta)};
    // The window is given as rows first, then columns, shifted by the focal point because the ray
    // starts at its foot.
    return reach > 0 && winClip(&ray.x1, &ray.y1, &ray.x2, &ray.y2, -run.yc, ih.rows - 1 - run.yc, -run.xc,
                                ih.columns - 1 - run.xc);
  }

  bool placeRay(const Segment& ray, Segment& placed) const {
    double u1, v1, u2, v2;
    centralProject(K.data(), run.zc, ray.x1, ray.y1, 0, run.vx, run.vy, run.tz, &u1, &v1);
    centralProject(K.data(), run.zc, ray.x2, ray.y2, 0, run.vx, run.vy, run.tz, &u2, &v2);
    place(u1, v1, placed.x1, placed.y1);
    place(u2, v2, placed.x2, placed.y2);
    // One infinite or NaN coordinate makes the whole sum non-finite, so a single test covers all
    // four.
    if (!std::isfinite(placed.x1 + placed.y1 + placed.x2 + placed.y2)) return false;
    if (!winClip(&placed.x1, &placed.y1, &placed.x2, &placed.y2, 0, run.outRows - 1, 0, run.outColumns - 1))
      return false;
    // A ray that shrinks to a point has no direction to measure the next spacing against.
    return placed.x1 != placed.x2 || placed.y1 != placed.y2;
  }

  void drawRay(double theta, const Segment& ray) {
    const double r1 = std::hypot(ray.x1, ray.y1), r2 = std::hypot(ray.x2, ray.y2);
    // Lengths of r1 = 0 and r2 = 299.6 give 300 samples, about one per unit of ground.
    const int n = std::min(static_cast<int>(std::trunc(r2 - r1 + 1)), most);
    if (n < 1) return;
    const double ax = run.xc + ray.x1, ay = run.yc + ray.y1, bx = run.xc + ray.x2, by = run.yc + ray.y2;
    double dist = 0, height = 0, angle = 0;
    const double side =
        fpParam(run.xc, run.yc, run.zc, run.tx, run.ty, run.tz, bx, by, 0, &dist, &height, &angle);
    int demBand = 0;
    readFloatBIPSect(run.source, static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(bx),
                     static_cast<float>(by), pairs, const_cast<int*>(run.inBands.data()), samples.data(), n,
                     run.resampling);
    // The same ends and the same n as for the image, so heights[i] belongs to the ground position
    // of sample i.
    readFloatBIPSect(run.dem.get(), static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(bx),
                     static_cast<float>(by), 1, &demBand, heights.data(), n, run.demResampling);
    double e1, h1, e2, h2;
    int count = 0;
    fpCentralProjectWithDem(samples.data(), heights.data(), run.zs, entries.data(), n, pairs, max, run.zc, r1,
                            -angle, dist, height, &e1, &h1, &e2, &h2, &count, run.resampling, side >= 0);
    // The end points are used only when the projection produced entries.
    if (count < 1) return;
    double px1, py1, px2, py2;
    viewPoint(theta, e1, h1, px1, py1);
    viewPoint(theta, e2, h2, px2, py2);
    if (!std::isfinite(px1 + py1 + px2 + py2)) return;
    writeFloatBIPSect(run.output.get(), static_cast<float>(px1 + run.offx),
                      static_cast<float>(py1 + run.offy), static_cast<float>(px2 + run.offx),
                      static_cast<float>(py2 + run.offy), pairs, const_cast<int*>(run.outBands.data()),
                      entries.data(), count, run.resampling);
  }

  // A point at distance e along the ray and height h, in the view.
  void viewPoint(double theta, double e, double h, double& x, double& y) const {
    // The offset is taken from the target, so the target itself gives u = v = 0. Nothing is
    // divided by depth here; the perspective is left to the call that produced e and h.
    const double P[3] = {e * std::cos(theta) - run.vx, e * std::sin(theta) - run.vy, h - run.tz};
    const auto& M = run.M;
    const double u = M[0] * P[0] + M[1] * P[1] + M[2] * P[2];
    const double v = M[3] * P[0] + M[4] * P[1] + M[5] * P[2];
    place(u, v, x, y);
  }

  void draw() {
    // The first step is one unit of arc at the farthest radius. accepted is the angle that a retry
    // starts from.
    double theta = run.tMin, accepted = run.tMin, delta = 1 / std::max(run.rMax, 1.0);
    bool havePrevious = false;
    Segment previous{};
    while (theta < run.tMax) {
      Segment ray, placed;
      if (!clipRay(theta, ray)) {
        theta += delta;
        continue;
      }
      if (!placeRay(ray, placed)) {
        // With no line in the view there is nothing to compare with, so the next visible ray is
        // drawn without a spacing test.
        theta = accepted = theta + delta;
        havePrevious = false;
        continue;
      }
      if (havePrevious) {
        const double D = std::max(distanceToLine(placed, previous.x1, previous.y1),
                                  distanceToLine(placed, previous.x2, previous.y2));
        // The step changes by at most a factor of two each time. With a gap of 0.9, D = 1.8
        // roughly halves it and D = 0.45 nearly doubles it.
        delta *= std::clamp(run.gap / (D + 0.0001), 0.5, 2.0);
        // Too wide a gap goes back to the accepted angle and tries the smaller step. Once the step
        // is down to 1e-9 the ray is taken anyway, so the retries end.
        if (D > run.gap && delta > 1e-9) {
          theta = accepted + delta;
          continue;
        }
        accepted = theta;
      }
      previous = placed;
      havePrevious = true;
      drawRay(theta, ray);
      theta += delta;
    }
  }
};

}  // namespace

int centerProjection(GtopRun& run) {
  if (!cacheWholeImage(run.source) || !cacheWholeImage(run.dem.get()) || !cacheWholeImage(run.output.get())) {
    printError("Error in centerProjection: malloc.\n");
    return 0;
  }
  Gfp3D view(run);
  // Rays cover only part of the output, so without -ov Y the listed bands are set to 0 first and
  // earlier content does not show around the view. Bands outside the list are left alone.
  if (!run.overwrite) {
    const std::vector<float> zeros(static_cast<size_t>(view.pairs) * run.output.head().columns, 0.0f);
    for (int r = 0; r < run.output.head().rows; ++r)
      writeFloatBIPData(run.output.get(), r, 0, run.output.head().columns, view.pairs,
                        const_cast<int*>(run.outBands.data()), zeros.data());
  }
  view.draw();
  return 1;
}

}  // namespace vorn
