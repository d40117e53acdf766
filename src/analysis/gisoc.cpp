// rimage gisoc: unsupervised clustering of a window into a class band with a palette of the
// class means and a cluster file that a later run may start from.
#include "analysis/entries.h"
#include "analysis/iso.h"
#include "core/console.h"
#include "vorn/core.h"

namespace vorn {

namespace {

// Runs one clustering job from the command line: isoParser and isoInit prepare an Iso, and isoCalc
// clusters, classifies the window and finishes the output band. All state lives in that one Iso,
// so the three calls must keep their order. When paletteInput is set, isoCalc hands over to
// isoIndiceMerge instead, and gisoAp finishes the output.
constexpr const char* kUsage =
    "Usage: %s -in IN -out OUT -b BND -nc NC -d D -cv CV -nr NR -sk SK -pt PT -f FTR -s SO -ini INI "
    "-ir IR -ic IC -r R -c C -ob OB -or OR -oc OC -v VB\n"
    "    where\n"
    "        IN:  input image ID;\n"
    "        OUT: output image ID (not IN), created when it cannot be opened;\n"
    "        BND: bands b1,b2,... (def: all bands);\n"
    "        NC:  most classes, 1 to 256 (def: the classes of FTR, else 128);\n"
    "        D:   exclusion distance (def: sqrt(bands / NC));\n"
    "        CV:  convergence value, 0 to 1 (def: 0.05);\n"
    "        NR:  most passes (def: 10);\n"
    "        SK:  sampling skip of rows and columns (def: 2);\n"
    "        PT:  pixel table file (def: none);\n"
    "        FTR: cluster file to start from and to write (def: none; iso.ftr is written);\n"
    "        SO:  sort order of the bands, 1-based, separated by , or / (def: 1,2,...);\n"
    "        INI: initial classes FIRST, EQ, POP or SB (def: FIRST);\n"
    "        IR:  input start row (def: 0);\n"
    "        IC:  input start column (def: 0);\n"
    "        R:   input rows (def: all rows);\n"
    "        C:   input columns (def: all columns);\n"
    "        OB:  output band (def: 1);\n"
    "        OR:  output start row (def: 0);\n"
    "        OC:  output start column (def: 0);\n"
    "        VB:  y for verbose reports (def: n).\n";

}  // namespace

void isoCalc(Iso& iso) {
  // Returns before the histogram and output steps at the end; whoever calls isoCalc with
  // paletteInput set has to do them, as gisoAp does.
  if (iso.paletteInput) {
    isoIndiceMerge(iso);
    return;
  }
  iso.passNo = 0;
  // Widened to 64 bits so that the product of a large window does not overflow. 1000 x 1000 pixels
  // with a skip of 2 give 250000 samples: in table mode a table of 200000 entries is then used,
  // one of 300000 is not. skip must not be 0.
  const int64_t sampled = static_cast<int64_t>(iso.rows) * iso.cols / iso.skip / iso.skip;
  if (iso.tableMode && iso.table.count <= sampled) {
    isoTable(iso);
  } else {
    isoImage(iso, iso.skip, true);
  }
  print("Final...\n");
  // Set only after the clustering, so of the steps here just the final classification and what
  // follows it run with the flag on.
  iso.keepEmpty = true;
  isoImageClassify(iso, 1, false, true);
  if (iso.verbose) {
    // Built after the final classification, so the report shows the clusters as they stand then.
    FeaturePtr f = isoFeature(iso);
    isoPrint(*f, 0);
  }
  print("Total number of iterations: %d\n", iso.passNo - 1);
  RAMImage* out = iso.output.get();
  const int band = iso.outBand;
  resetHistograms(out, std::span<const int>(&band, 1));
  finishOutput(out, 1);
  meterReset();
}

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int gisoAp(const char* prog, int argc, const char** argv) {
  return runApplication(prog, argc, argv, kUsage,
                        {"-in", "-out", "-b",  "-nc", "-cv", "-d", "-nr", "-sk", "-pt", "-f",
                         "-s",  "-ini", "-ir", "-ic", "-r",  "-c", "-ob", "-or", "-oc", "-v"},
                        [](Options& options) {
                          Iso iso;
                          isoParser(options, iso);
                          isoInit(iso);
                          isoCalc(iso);
                          // isoCalc has already finished the output unless it took the palette
                          // path, so the steps below would otherwise run twice.
                          if (!iso.paletteInput) return;
                          const int band = iso.outBand;
                          resetHistograms(iso.output.get(), std::span<const int>(&band, 1));
                          finishOutput(iso.output.get(), 0);
                        });
}
