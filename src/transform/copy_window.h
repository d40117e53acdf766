// The window copy shared by rimage crop, copy and trans: the input and output holds, the aligned
// windows with their intervals, the band pairs (0 naming a palette image's index band) and the
// update that ends a run.
#pragma once

#include <vector>

#include "apps/hold.h"
#include "apps/options.h"
#include "core/bands.h"
#include "core/meter.h"

namespace vorn {

constexpr int kIndexBand = -1;  // a pair's band that names the stored palette indices

struct CopyRun {
  ImageHold input;
  ImageHold output;
  ImageHold snapshot;          // the input's samples when input and output are one image
  RAMImage* source = nullptr;  // what the run reads: the input or its snapshot
  int inColumn = 0, inRow = 0, outColumn = 0, outRow = 0;
  int rowSpan = 0, columnSpan = 0;  // in input rows and columns, intervals included
  int dx = 1, dy = 1;
  int update = 1;
  int quality = 90;
  bool copyPalette = false;
  bool inputIndexed = false, outputIndexed = false;
  int storeError = 0;           // left by the opens, reported with every later failure
  std::vector<BandPair> pairs;  // 0-based; kIndexBand for the index band
};

// What a new output takes from the options beyond the input's description.
struct NewOutput {
  const char* imgid = nullptr;
  const char* pixel = nullptr;
  const char* nbands = nullptr;
  bool dump = false;
  int bands = 0;  // without -nbands: at most this many bands (0: the input's count)
};

// Reads -dx, -dy (below 1 counts as 1), -cmp and -ind.
void readIntervals(CopyRun& run, const Options& options);
// Reads -u; throws for values outside 0 to 2.
void readUpdateFlag(CopyRun& run, const Options& options);
// Opens the input, then the output or a new file made from the input's description.
void openCopyImages(CopyRun& run, const char* in, const char* out, const NewOutput& fresh);
// The JPEG quality, the aligned windows and spans from -ic, -ir, -oc, -or, -r and -c.
void setWindows(CopyRun& run, const Options& options);
// Band pairs from -b (or the defaults) checked against nIn and nOut bands (3 for palette images);
// plainInput leaves the input's palette out of the rules (its bands are not the image's).
void setBandPairs(CopyRun& run, const char* text, int nIn, int nOut, bool plainInput = false);
// Band counts as the pairs count them: 3 for an image with palette entries.
int pairBands(const ImageHead& head);
// Copies the palette entries when asked and both images have them.
void copyPalette(CopyRun& run);

// Output rows the run writes: ⌈row span / dy⌉.
int copyRows(const CopyRun& run);
// The plain copy of output row k, every pair, every dx-th sample of the column span.
class RowCopier {
 public:
  explicit RowCopier(const CopyRun& run);
  void copy(int k);

 private:
  const CopyRun& run_;
  std::vector<unsigned char> buffer_;
};

// Fraction after output row k, as the meter shows it.
double copyFraction(const CopyRun& run, int k);
// The end of the run by the update flag: write back, reset statistics, notify.
void finishCopy(CopyRun& run);
// Throws when a script run during the copy changed the size of either image.
void checkSizes(const CopyRun& run, const ImageHead& input, const ImageHead& output);

}  // namespace vorn
