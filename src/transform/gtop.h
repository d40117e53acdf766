// The run of rimage gtop: the focal point, target and viewing rotation, the polar ranges, the
// images and band pairs, and the eight modes between ground, polar and perspective images.
#pragma once

#include <vector>

#include "apps/hold.h"
#include "numeric/rotation.h"
#include "transform/polar.h"

namespace vorn {

enum GtopMode { kPolar, kPolarDem, kPtog, kPtogView, kGtop3D, kGfp3D, kGtogr, kOrthor };

struct GtopRun {
  ImageHold input, output, dem;
  ImageHold snapshot;          // the input's samples when it is also the output
  RAMImage* source = nullptr;  // what the modes read as input
  double xc = 0, yc = 0, zc = 4096, zs = 1;
  double tx = 0, ty = 0, tz = 0;
  double R = 0, e = 0, g = 0, f = 0;
  double vx = 0, vy = 0, vz = 0;
  int groundRows = 0, groundColumns = 0, outRows = 0, outColumns = 0;
  int resampling = 1, demResampling = 1;
  bool overwrite = false;
  bool oriented = false;  // -ro gave the orientation
  double rMin = 0, rMax = 0, tMin = 0, tMax = 0;
  double gap = 0.9;
  float offx = 0, offy = 0;
  std::vector<int> inBands, outBands;
  RotationKernel M{};
  int mode = kGtogr;
  PolarAngle angle = nullptr;
  bool polarFromDem = false;  // the polar input was written one column per unit of radius
};

int pairCount(const GtopRun& run);
// Whole-image line caches for the images a mode reads and writes; false when none can be had.
bool cacheWholeImage(RAMImage* image);
// Writes row i of pixel-interleaved values (pairs × output columns) with the offset rule.
void writeOffsetRow(const GtopRun& run, int i, const float* row);

// The listed bands of an image as floats in memory, for sampling at computed positions.
class BandPlanes {
 public:
  BandPlanes(RAMImage* image, const std::vector<int>& bands);
  // Every band's sample nearest to (x, y) into out (row ⌊y + 0.5⌋, column ⌊x + 0.5⌋, truncated);
  // 0 for a position outside 0 … columns − 1 or 0 … rows − 1, or not finite.
  void nearest(double x, double y, float* out) const;
  // The sample of band b at an integer row and column (0 outside).
  float at(int b, int row, int column) const;
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  int rows_, columns_;
  std::vector<std::vector<float>> planes_;
};

// The modes; each answers 1, or 0 after its allocation message.
int gtopConvert(GtopRun& run);
int gtopConvertDem(GtopRun& run, RAMImage* polar);
int ptogConvert(GtopRun& run);
int ptogConvertR(GtopRun& run);
int gtop3D(GtopRun& run);
int centerProjection(GtopRun& run);
int rOrient(GtopRun& run);
int orthorC(GtopRun& run);

}  // namespace vorn
