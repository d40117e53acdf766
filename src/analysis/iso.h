// Clustering in the manner of ISODATA: the run record, the classes with their running sums,
// and the steps of a run (options, initialisation, passes, mean update, palette, cluster file).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/application.h"
#include "apps/hold.h"
#include "features/feature.h"
#include "features/ptable.h"

namespace vorn {

constexpr int kMaxIsoClasses = 256;
constexpr int kIsoPrivateBytes = 152;
constexpr int isoItemSize(int nb) {
  return 16 * nb + 12;
}

enum IsoInit : int {
  kInitFeatures = 32,
  kInitFirst = 33,
  kInitEqual = 34,
  kInitPopular = 35,
  kInitBinning = 36
};

// The classes, one entry per class in every array; mean, shift and sum hold nb values a class.
struct IsoClasses {
  int nb = 0;
  std::vector<int64_t> prevCount, count;
  std::vector<float> rms, mean, shift;
  std::vector<double> sum;

  int size() const { return static_cast<int>(prevCount.size()); }
  void resize(int n);  // new classes are zero
  // Moves the classes whose entry of kept is true down in order and drops the others; answers
  // each old index's new one, -1 for a dropped class.
  std::vector<int> keepOnly(const std::vector<bool>& kept);
  float* meanOf(int i) { return mean.data() + static_cast<size_t>(i) * nb; }
  double* sumOf(int i) { return sum.data() + static_cast<size_t>(i) * nb; }
  // Adds x (nb values) weight times into class i.
  template <class T>
  void add(int i, const T* x, int64_t weight) {
    double* s = sumOf(i);
    for (int j = 0; j < nb; ++j) s[j] += static_cast<double>(x[j]) * static_cast<double>(weight);
    count[i] += weight;
  }
};

struct Iso {
  ImageHold input, output;
  int inRow = 0, inCol = 0, rows = 0, cols = 0;
  int outRow = 0, outCol = 0, outRows = 0, outCols = 0, outBand = 0;
  bool allowNew = false, verbose = false, updateCache = false;
  int initMethod = kInitFirst;
  std::vector<int> sortVars;
  std::array<int, 256> indexClass{};
  int passCount = 0;
  int64_t hitCount = 0, totalCount = 0, findCount = 0;
  std::string featurePath = "iso.ftr";
  std::string source;
  int ncMax = 128, maxPasses = 10, skip = 2, passNo = 0;
  float progress = 0, dis = -1, disFast = 0, rms = 0, cvLimit = 0.05f, minRatio = 0, weightedRatio = 0;
  std::vector<float> scale;
  std::vector<int32_t> bands;  // 0-based; for a palette input the palette's components
  PTable table;
  bool tableMode = false;
  std::vector<int16_t> tupleClass;
  bool paletteInput = false;
  bool byteInput = false;  // unsigned samples of at most 8 bits, no palette: distances from a table
  bool distancesStale = true;
  // Band position × byte value × class (distanceStride classes): the scaled squared difference.
  std::vector<float> distances;
  int distanceStride = 0;
  bool keepEmpty = false;  // the final pass removes no class
  std::vector<int> remap;  // old to new index of the last mean update
  IsoClasses classes;

  int nb() const { return static_cast<int>(bands.size()); }
  int nc() const { return classes.size(); }
};

// Options into the record; AppFailure with its message.
void isoParser(Options& options, Iso& iso);
// Scales, DIS and the first classes of the chosen method.
void isoInit(Iso& iso);
// The passes, the final pass with the class band, the report.
void isoCalc(Iso& iso);

// The older spectral binning: at most 4 binned bands, at most 524288 composite bins, one class
// per composite bin (in the order of the bins' index), merged as the run's binning merges.
void isoSpecBinning_bak(Iso& iso);
// isoClass, then x added into the chosen class a second time.
int isoPixelClass0(Iso& iso, const float* x);
// Merges the two nearest classes with pixels (scaled squared distance, means weighted by their
// previous counts) while they lie within the larger of DIS / 2 and DIS / 5, or while more than
// ncMax classes have pixels; then drops the emptied classes.
void isoCombine(Iso& iso);

// Nearest class of x (nb values), possibly a new one; x is added into it once. The byte form
// takes its squared, scaled differences from the table, with the same sums.
int isoClass(Iso& iso, const float* x);
int isoByteClass(Iso& iso, const uint8_t* x);
// The n byte pixels of a row (nb values each) into their classes in order, as isoByteClass takes
// them one at a time; pixel k's class goes to classRow[k * step]. The searches run ahead of
// the pixels' entry, and are made again after a class founded on the way.
void isoByteRow(Iso& iso, const uint8_t* bytes, int n, uint8_t* classRow, int step);
// The nearest class without changing anything: best is its scaled squared distance.
int isoNearest(const Iso& iso, const float* x, float& best);
int isoNearestBytes(Iso& iso, const uint8_t* x, float& best);
// The search of the byte form in a table of band × value × class (stride classes, a multiple of
// 8 and at least nc): the first class whose sum lies within fast, else the first least sum (NaN
// never wins; none below FLT_MAX gives class 0); best is the least sum up to the chosen class.
// The plain form takes one class at a time, the other eight side by side, with the same sums.
int isoNearestInTable(const float* table, int stride, int nb, const uint8_t* x, int nc, float fast,
                      float& best);
int isoNearestInTablePlain(const float* table, int stride, int nb, const uint8_t* x, int nc, float fast,
                           float& best);
// One pass over every step-th row of the window; see the passes in iso_pass.cpp.
void isoImageClassify(Iso& iso, int step, bool allowNew, bool write);
void isoImage(Iso& iso, int step, bool allowNew);
void isoTable(Iso& iso);
void isoIndiceMerge(Iso& iso);
// The mean update after a pass; answers the least count ratio.
float isoMinCV(Iso& iso);
void isoSpeed(Iso& iso);
void isoUpdateColor(Iso& iso);
void isoWriteFeature(Iso& iso);

// The classes as an "ISOFEATU" feature and back.
FeaturePtr isoFeature(Iso& iso);
IsoClasses isoClassesOf(Feature& f);
// Reports on the console's standard output: what 0 means, 1 shifts, 2 sums.
void isoPrint(Feature& f, int what);
void printISOPrivate(Feature& f);

}  // namespace vorn
