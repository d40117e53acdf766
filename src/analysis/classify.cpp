// rimage classify: assigns every pixel of a window to the nearest training statistic (four
// discriminants) and writes the class index into one band of an output image, whose palette
// then shows each class in the colour of its mean.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/classifiers.h"
#include "apps/application.h"
#include "apps/hold.h"
#include "apps/palette.h"
#include "core/bands.h"
#include "core/console.h"
#include "core/meter.h"
#include "features/stat.h"
#include "vorn/export.h"

namespace vorn {

namespace {

// Turns the options into one checked run, then classifies its window row by row and stores the
// class indices as floats in a single output band. Parsing settles everything first: the bands,
// their places in the statistics, the start corners and a window clipped to both images.
// Classification then builds the clusters, colours the palette from their means and passes over
// the rows once, or twice for Bayes, whose priors come from the hits of the first pass. The
// cluster object carries those hits and the current discriminant between passes, so the order of
// the steps matters.
constexpr const char* kUsage =
    "Usage: %s -in IN -out OUT -stat STAT -ib IB -ob OB -o OP -norm NORM -tshd TSHD -ir IR -ic IC -or OR -oc "
    "OC -r R -c C\n"
    "where  IN     input rimage ID\n"
    "       OUT    output rimage ID\n"
    "       STAT   statistical file name\n"
    "       IB     input bands (def: the bands of the stat file)\n"
    "       OB     output band (def: 1)\n"
    "       OP     classifier: E, P, M, B (def: E)\n"
    "       NORM   normalization flag: Y or N (def: N)\n"
    "       TSHD   threshold for unknowns (def: 10)\n"
    "       IR     start row of input (def: 0)\n"
    "       IC     start column of input (def: 0)\n"
    "       OR     start row of output (def: 0)\n"
    "       OC     start column of output (def: 0)\n"
    "       R      rows to process (def: all rows)\n"
    "       C      columns to process (def: all columns)\n";

// Everything one run needs, filled by parseClassify. Bands, rows and columns count from 0 here,
// although -ib and -ob count from 1.
struct ClassifyRun {
  FeaturePtr stat;
  ImageHold input, output;
  // Parallel lists: inputBands[k] is a band of the input image, positions[k] the place of that
  // same band in the statistic file's list.
  std::vector<int> inputBands, positions;
  int outBand = 0;
  int classifier = kEuclidean;
  int inRow = 0, inCol = 0, outRow = 0, outCol = 0, rows = 0, cols = 0;
  // Kept squared, as Clusters expects it: the default -tshd of 10 gives 100.
  float threshold = 100;
};

// Accepts any leading part of a name, in capitals only: "MAHA" gives 3, while "m" fails.
int parseClassifier(const char* text) {
  if (text == nullptr) return kEuclidean;
  const size_t n = std::strlen(text);
  const char* names[] = {"EUCLIDEAN", "PARALLELPIPE", "MAHALANOBIS", "BAYES"};
  for (int i = 0; i < 4; ++i) {
    // Index plus one is the enum value, so the names must stay in the order of Classifier.
    if (n <= std::strlen(names[i]) && std::strncmp(names[i], text, n) == 0) return i + 1;
  }
  appFail(format("Unknown option: %s\n", text));
}

// Fills inputBands and positions together. With statistics for bands 1, 3 and 5 (from 0), a
// request for bands 4 and 2 gives inputBands 3, 1 and positions 1, 0.
void chooseBands(ClassifyRun& run, const char* ib) {
  const int bands = run.input.head().bands;
  // An -ib that doesn't start with a digit counts as absent, and the bands of the statistics are
  // used.
  if (ib != nullptr && std::isdigit(static_cast<unsigned char>(ib[0]))) {
    const auto list = parseBandList(ib, kMaxBandPairs);
    if (!list || list->empty() || static_cast<int>(list->size()) > bands) appFail("Illegal band number.\n");
    for (int b : *list) {
      if (b < 1 || b > bands) appFail("Illegal band number.\n");
      run.inputBands.push_back(b - 1);
    }
  } else {
    // These numbers already count from 0, so they are stored unshifted.
    for (int32_t b : featureBands(*run.stat)) {
      if (b < 0 || b >= bands) appFail("Illegal band number.\n");
      run.inputBands.push_back(b);
    }
  }
  const auto fileBands = featureBands(*run.stat);
  for (size_t k = 0; k < run.inputBands.size(); ++k) {
    const int b = run.inputBands[k];
    // Looks only at the entries before k, so a band is never compared with itself.
    if (std::count(run.inputBands.begin(), run.inputBands.begin() + k, b) > 0)
      appFail("Duplicated input band.\n");
    const auto at = std::find(fileBands.begin(), fileBands.end(), b);
    if (at == fileBands.end()) appFail(format("Input band %d is not found in features.\n", b + 1));
    run.positions.push_back(static_cast<int>(at - fileBands.begin()));
  }
}

// The input is opened before the output, whose opening takes the input's head, and chooseBands
// needs both the statistics and the input.
ClassifyRun parseClassify(Options& options) {
  ClassifyRun run;
  const char* statPath = options.get("-stat");
  if (statPath == nullptr) appFail("stat missing!\n");
  run.stat = readFeatures(statPath, "STATFTUR");
  if (!run.stat) appFail(format("Error in open stat: %s\n", statPath));
  const char* in = options.get("-in");
  if (in == nullptr) appFail("Input image missing!\n");
  run.input = openImage(in, "Error in open %s\n");
  const char* out = options.get("-out");
  if (out == nullptr) appFail("Output image missing!\n");
  run.output = openClassImage(out, run.input.head(), "Error in open %s\n");
  run.classifier = parseClassifier(options.get("-o"));
  const ImageHead& ih = run.input.head();
  const ImageHead& oh = run.output.head();
  run.outBand = options.integer("-ob", 1) - 1;
  if (run.outBand < 0 || run.outBand >= oh.bands) appFail("Output band out of range.\n");
  chooseBands(run, options.get("-ib"));
  const float t = static_cast<float>(options.real("-tshd", 10));
  run.threshold = t * t;
  run.inRow = options.integer("-ir", 0);
  run.inCol = options.integer("-ic", 0);
  run.outRow = options.integer("-or", 0);
  run.outCol = options.integer("-oc", 0);
  if (run.inRow < 0 || run.inRow >= ih.rows) appFail("input start row out of range.\n");
  if (run.inCol < 0 || run.inCol >= ih.columns) appFail("input start colum out of range.\n");
  if (run.outRow < 0 || run.outRow >= oh.rows) appFail("output start row out of range.\n");
  if (run.outCol < 0 || run.outCol >= oh.columns) appFail("output start column out of range.\n");
  // The start checks above leave at least one row in each image, so the upper bound of the clamp
  // can't fall below 0. Input of 100 rows from row 30 and output of 80 from row 20 leave min(70,
  // 60) = 60 rows.
  run.rows =
      std::clamp(options.integer("-r", ih.rows), 0, std::min(ih.rows - run.inRow, oh.rows - run.outRow));
  run.cols = std::clamp(options.integer("-c", ih.columns), 0,
                        std::min(ih.columns - run.inCol, oh.columns - run.outCol));
  return run;
}

// Does nothing for an output without a palette. Classes past the end of the palette get no colour.
void writeColours(ClassifyRun& run, const Clusters& clusters) {
  RAMImage* out = run.output.get();
  ImageHead& head = out->imageHead;
  if (head.paletteSize <= 0) return;
  const int nb = static_cast<int>(run.inputBands.size());
  const int c = std::min(nb, 3);
  const bool narrow = run.input.head().bits <= 8;
  const int classes = std::min(clusters.count, head.paletteSize);
  for (int k = 0; k < c; ++k) {
    const ColourScale scale(run.input.get(), run.inputBands[k], narrow);
    for (int i = 0; i < classes; ++i)
      head.palette[i][k] = scale(clusters.means[static_cast<size_t>(i) * nb + k]);
  }
  // With fewer than three bands the remaining channels repeat the first, so a single band gives
  // greys.
  for (int i = 0; i < classes; ++i) {
    for (int k = c; k < 3; ++k) head.palette[i][k] = head.palette[i][0];
  }
  // Clears leftover entries to black, among them the unknown index when the palette reaches that
  // far.
  for (int i = classes; i < head.paletteSize; ++i)
    head.palette[i][0] = head.palette[i][1] = head.palette[i][2] = 0;
  storePalette(out);
}

// Reads the window row by row; classify decides what each row of classes becomes.
template <class RowWork>
void eachRow(ClassifyRun& run, const char* label, RowWork work) {
  // One buffer serves all rows, pixel by pixel with nb floats each, so work must use a row before
  // the next read overwrites it. It receives r relative to the window, not to the image.
  const int nb = static_cast<int>(run.inputBands.size());
  std::vector<float> pixels(static_cast<size_t>(std::max(run.cols, 1)) * nb);
  Meter meter(label, run.rows);
  for (int r = 0; r < run.rows; ++r) {
    readFloatBIPData(run.input.get(), run.inRow + r, run.inCol, run.cols, 1, nb, run.inputBands.data(),
                     pixels.data());
    work(r, pixels);
    meter.advance(r + 1);
  }
  meterSet(label, 1.0f);
}

// The palette is written before the pixels, since it depends only on the cluster means and the
// input.
void classify(ClassifyRun& run) {
  Clusters clusters = buildClusters(*run.stat, run.classifier, run.threshold, run.positions);
  writeColours(run, clusters);
  // The clusters hold their own vectors, so the statistics can go before the long passes.
  run.stat.reset();
  std::vector<float> classes(static_cast<size_t>(std::max(run.cols, 1)));
  if (run.classifier == kBayes) {
    // Only the discriminant is switched for the first pass; the matrices built for Bayes stay in
    // place. This pass is run for its hits, and its classes are overwritten later.
    clusters.classifier = kParallelpipe;
    eachRow(run, "calcPrior",
            [&](int, std::vector<float>& pixels) { classifyRow(clusters, pixels, run.cols, classes); });
    // Must be restored before the second pass, which would otherwise repeat the first
    // discriminant.
    clusters.classifier = kBayes;
    setPriors(clusters);
  }
  RAMImage* out = run.output.get();
  eachRow(run, "classify", [&](int r, std::vector<float>& pixels) {
    classifyRow(clusters, pixels, run.cols, classes);
    putFloatBILData(out, run.outRow + r, run.outCol, run.cols, run.outBand, classes.data());
  });
  const int band = run.outBand;
  // The band's pixels have changed, so its histogram is reset once the last row is written.
  resetHistograms(out, std::span<const int>(&band, 1));
  finishOutput(out, 0);
  meterReset();
}

}  // namespace

}  // namespace vorn

using namespace vorn;

// The run lives inside the lambda, so its image holds end with it, after the output is finished.
extern "C" VORN_EXPORT int classifyAp(const char* prog, int argc, const char** argv) {
  return runApplicationUnknownToStdout(
      prog, argc, argv, kUsage,
      {"-in", "-out", "-stat", "-ib", "-ob", "-o", "-norm", "-tshd", "-ir", "-ic", "-or", "-oc", "-r", "-c"},
      [](Options& options) {
        ClassifyRun run = parseClassify(options);
        classify(run);
      });
}
