// rimage crop and rimage copy: a window of selected bands of one image into a window of another,
// every dx-th column of every dy-th row, pausing or stopping between rows when the user asks.
#include "apps/application.h"
#include "core/console.h"
#include "transform/copy_window.h"
#include "transform/entries.h"
#include "vorn/core.h"

namespace vorn {

namespace {

// Turns the command line into one CopyRun and carries it through to a finished output. parseCrop
// reads the options, opens both images and only then sets windows and band pairs, because the
// pairs are made from the heads of the open images. The entry then copies the palette, runs the
// row loop and finishes the output. All these steps share the same CopyRun, which lives for a
// single call.
constexpr const char* kUsage =
    "Usage: %s -in IN -out OUT -ic IC -ir IR -oc OC -or OR -r R -c C -b B -cmp CMP -u U -ind IND -imgid IMG "
    "-pixel PX -nbands NB -dx DX -dy DY -dump DUMP\n"
    "where IN    input image\n"
    "      OUT   output image (created when it does not open)\n"
    "      IC    first input column (def: 0)\n"
    "      IR    first input row (def: 0)\n"
    "      OC    first output column (def: 0)\n"
    "      OR    first output row (def: 0)\n"
    "      R     output rows to copy (def: to the last output row)\n"
    "      C     output columns to copy (def: to the last output column)\n"
    "      B     band selection: i1[[:o1];i2[:o2];...]\n"
    "      CMP   JPEG quality (def: 90)\n"
    "      IND   flag of copy color indice: Y or N (def.: N).\n"
    "      U     flag of update image file after copy: 0,1,or 2 (def: 1)).\n"
    "      IMG   image type of a new output (def: the input's)\n"
    "      PX    pixel type of a new output (def: the input's)\n"
    "      NB    bands of a new output (def: the input's)\n"
    "      DX    column interval (def: 1)\n"
    "      DY    row interval (def: 1)\n"
    "      DUMP  flag of dump (for a new BIP, BIL, BSQ output image, def:0).\n";

// The checkRimageStatus answer that ends the row loop; with any other answer the loop goes on to
// the next row.
constexpr int kAbort = 3;

CopyRun parseCrop(const Options& options) {
  CopyRun run;
  NewOutput fresh;
  fresh.dump = options.integer("-dump", 0) != 0;
  readIntervals(run, options);
  readUpdateFlag(run, options);
  const char* in = options.get("-in");
  if (in == nullptr) appFail("Missing input file.\n");
  const char* out = options.get("-out");
  if (out == nullptr) appFail("Missing output file.\n");
  fresh.imgid = options.get("-imgid");
  fresh.pixel = options.get("-pixel");
  fresh.nbands = options.get("-nbands");
  // Must come before setBandPairs, which takes the heads of both open images.
  openCopyImages(run, in, out, fresh);
  setWindows(run, options);
  setBandPairs(run, options.get("-b"), pairBands(run.input.head()), pairBands(run.output.head()));
  return run;
}

void cropRows(CopyRun& run) {
  // Heads as they stand before the first row, kept as the reference that checkSizes gets on each
  // pass.
  const ImageHead input = run.input.head(), output = run.output.head();
  RowCopier copier(run);
  Meter meter("crop", 1.0);
  const int rows = copyRows(run);
  for (int k = 0; k < rows; ++k) {
    // The poll runs scripts: they may pause here, or stop the copy, keeping what was written.
    if (checkRimageStatus() == kAbort) {
      printError("rimage crop canceled...\n");
      // A stopped run resets the meter instead of finishing it, then returns normally, so the
      // caller still goes on to finishCopy.
      meterReset();
      return;
    }
    // Comes after the poll and before the copy: a script run by the poll could have changed an
    // image, and the row must not be copied on outdated sizes.
    checkSizes(run, input, output);
    copier.copy(k);
    meter.advance(copyFraction(run, k));
  }
  meter.finish();
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int cropRimgAp(const char* prog, int argc, const char** argv) {
  return runApplication(prog, argc, argv, kUsage,
                        {"-in", "-out", "-ic", "-ir", "-oc", "-or", "-r", "-c", "-b", "-cmp", "-u", "-ind",
                         "-imgid", "-pixel", "-nbands", "-dx", "-dy", "-dump"},
                        [](Options& options) {
                          // A missing -in or -out ends the run in here, before either image is
                          // opened.
                          CopyRun run = parseCrop(options);
                          copyPalette(run);
                          cropRows(run);
                          finishCopy(run);
                        });
}
