// rimage gstat: the mean vector and population covariance of training pixels (a window, an
// optional mask value, row and column steps), pooled under a name into a statistics file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/gstat_accu.h"
#include "apps/application.h"
#include "apps/hold.h"
#include "core/bands.h"
#include "core/console.h"
#include "core/meter.h"
#include "features/stat.h"
#include "vorn/export.h"

namespace vorn {

namespace {

// Gathers the mean and covariance of selected pixels and pools them into a named item of a
// statistics file. parseGstat fills a GstatRun with a window clipped to the image; measure then
// opens or creates the statistics, reads the window row by row through readTrainingRow, and sums
// in two stages, block and pooled. openStatistics may replace the run's bands with those of the
// file, so it has to come before anything sized by the band count. The file is written once, at
// the end, and not when no pixel was selected.
constexpr const char* kUsage =
    "Usage: %s -in IN -out OUT -mask MASK -stat STAT -sr SR -sc SC -r R -c C -b B -dx DX -dy DY -maskid "
    "MASKID\n"
    "where IN     image ID\n"
    "      OUT    output stat file\n"
    "      MASK   mask image file\n"
    "      STAT   name of the stats\n"
    "      SR     start row (default:0)\n"
    "      SC     start column (default:0)\n"
    "      R      rows (default: all rows)\n"
    "      C      columns (default: all columns)\n"
    "      B      image bands (default: all bands)\n"
    "      DX     increment of columns (default:1)\n"
    "      DY     increment of rows (default:1)\n"
    "      MASKID id of the mask value (default:1)\n";

// Pixels a block may hold before it is folded into the pooled accumulator, tested after a whole
// row. With 1000 kept pixels a row, the fold comes after row 17, at 17000 > 16384.
constexpr int kBlockLimit = 1 << 14;
constexpr size_t kStoredNameChars = 31;

struct GstatRun {
  ImageHold image;
  ImageHold mask;
  std::string out, name;
  int maskValue = 1;
  int sr = 0, sc = 0, rows = 0, cols = 0, dx = 1, dy = 1;
  std::vector<int> bands;  // 0-based
};

GstatRun parseGstat(Options& options) {
  GstatRun run;
  const char* in = options.get("-in");
  if (in == nullptr) appFail("Image file missing.\n");
  run.image = openImage(in, "Error in open %s.\n");
  run.maskValue = options.integer("-maskid", 1);
  const ImageHead& head = run.image.head();
  if (const char* mask = options.get("-mask")) {
    run.mask = openImage(mask, "Error in open %s.\n");
    // Mask and image are read with the same row, start column and column step, so equal sizes are
    // what make sample i of both the same pixel.
    if (run.mask.head().rows != head.rows || run.mask.head().columns != head.columns) {
      appFail("Error: inconsistent row or/and columns between mask and data.\n");
    }
  }
  const char* name = options.get("-stat");
  if (name == nullptr) appFail("Stat name missing.\n");
  const char* out = options.get("-out");
  if (out == nullptr) appFail("Output stat file missing.\n");
  run.name = name;
  run.out = out;
  for (const BandPair& pair : bandPairs(head.bands, head.bands, options.get("-b")))
    run.bands.push_back(pair.in);
  run.rows = std::max(0, options.integer("-r", head.rows));
  run.cols = std::max(0, options.integer("-c", head.columns));
  run.sr = options.integer("-sr", 0);
  run.sc = options.integer("-sc", 0);
  // The starts are checked before the clipping below, so head.rows - run.sr is at least 1. With
  // 100 rows, -sr 90 -r 50 leaves 10 rows.
  if (run.sr < 0 || run.sr >= head.rows) appFail("start row out of range.\n");
  if (run.sc < 0 || run.sc >= head.columns) appFail("start column out of range.\n");
  run.rows = std::min(run.rows, head.rows - run.sr);
  run.cols = std::min(run.cols, head.columns - run.sc);
  // Steps are held at 1 or more: dx is a divisor in the sample count, and a dy of 0 would keep the
  // row loop from ending.
  run.dx = std::max(1, options.integer("-dx", 1));
  run.dy = std::max(1, options.integer("-dy", 1));
  return run;
}

// Tells a statistics file that readFeatures could not read from a file of another kind, by its
// first eight bytes alone. A file that is missing or shorter than eight bytes answers false.
bool beginsWithStatKind(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  char kind[8] = {};
  const ssize_t got = ::pread(fd, kind, sizeof kind, 0);
  ::close(fd);
  return got == sizeof kind && std::memcmp(kind, "STATFTUR", 8) == 0;
}

// The file's feature and the item to pool into; a new file when there is none (or it is of
// another kind). A damaged statistics file fails the run and stays as it is.
FeaturePtr openStatistics(GstatRun& run, int& item) {
  FeaturePtr f = readFeatures(run.out, "STATFTUR");
  // Without this test a damaged file would be taken for an absent one, and measure would write a
  // new file in its place.
  if (!f && beginsWithStatKind(run.out)) appFail(format("Damaged stat file: %s\n", run.out.c_str()));
  if (f) {
    for (int32_t band : featureBands(*f)) {
      if (band < 0 || band >= run.image.head().bands) appFail("Illegal band number.\n");
    }
    // The file's bands override -b, because its items share one band list and a pooled item must
    // keep the same bands in the same order.
    run.bands.assign(featureBands(*f).begin(), featureBands(*f).end());
    // Names are stored cut to their field, so a long name is looked up as it was stored.
    item = getStatID(*f, std::string_view(run.name).substr(0, kStoredNameChars));
    if (item < 0) {
      addFeatureItem(f, nullptr);
      item = f->itemCount - 1;
    }
  } else {
    const std::vector<int32_t> bands(run.bands.begin(), run.bands.end());
    const auto info = makeStatPrivate(run.image.head().path);
    f = makeFeature("STATFTUR", bands, statSize(static_cast<int>(bands.size())), 1, info.data(),
                    kStatPrivateBytes);
    item = 0;
  }
  stampStatItem(getStat(*f, item), run.name, item);
  return f;
}

// Reads the window's selected pixels of one row into pixels; answers their number.
int readTrainingRow(GstatRun& run, int r, std::vector<float>& pixels, std::vector<unsigned char>& maskRow) {
  const int nb = static_cast<int>(run.bands.size());
  // Rounded up, as the first column is always sampled: 10 columns with dx 3 give (10 + 2) / 3 = 4
  // samples, at offsets 0, 3, 6 and 9.
  const int n = (run.cols + run.dx - 1) / run.dx;
  if (!run.mask) {
    readFloatBIPData(run.image.get(), r, run.sc, run.cols, run.dx, nb, run.bands.data(), pixels.data());
    return n;
  }
  int maskBand = run.mask.head().paletteSize > 0 ? -1 : 0;
  readByteBIPData(run.mask.get(), r, run.sc, run.cols, run.dx, 1, &maskBand, maskRow.data());
  const auto value = static_cast<unsigned char>(run.maskValue);
  // A row without the mask value is left before the image is read, which saves the costlier read.
  if (std::find(maskRow.begin(), maskRow.begin() + n, value) == maskRow.begin() + n) return 0;
  readFloatBIPData(run.image.get(), r, run.sc, run.cols, run.dx, nb, run.bands.data(), pixels.data());
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (maskRow[i] != value) continue;
    // Kept pixels are packed to the front in place. kept never exceeds i, so no unread pixel is
    // overwritten. With nb 2 and pixels 0 and 2 selected, floats 4 and 5 move to 2 and 3.
    if (kept != i) std::copy_n(pixels.begin() + i * nb, nb, pixels.begin() + kept * nb);
    ++kept;
  }
  return kept;
}

void measure(GstatRun& run) {
  int item = 0;
  FeaturePtr f = openStatistics(run, item);
  // Read after openStatistics, which may have changed run.bands; the buffers and both accumulators
  // depend on it.
  const int nb = static_cast<int>(run.bands.size());
  const int n = (run.cols + run.dx - 1) / run.dx;
  std::vector<float> pixels(static_cast<size_t>(std::max(n, 1)) * nb);
  std::vector<unsigned char> maskRow(static_cast<size_t>(std::max(n, 1)));
  StatAccumulator block(nb), pooled(nb);
  Meter meter("gstats", run.rows);
  for (int r = run.sr; r < run.sr + run.rows; r += run.dy) {
    const int got = readTrainingRow(run, r, pixels, maskRow);
    block.add(std::span<const float>(pixels.data(), static_cast<size_t>(got) * nb), got);
    if (block.count > kBlockLimit) pooled.merge(block);
    meter.advance(r - run.sr + 1);
  }
  // The last, partly filled block. An empty one must not be merged, since merge divides by the
  // block's count.
  if (block.count > 0) pooled.merge(block);
  meter.finish();
  // Nothing selected: leaving here avoids pooling a count of 0 and leaves the output file
  // unwritten.
  if (pooled.count <= 0) return;
  const std::vector<double> cov = pooled.covariance();
  mergeStatToFeature(*f, item, cov, pooled.sums, pooled.count);
  if (!writeFeatures(run.out, *f)) appFailReported();  // with the path and the system's reason
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int statRimgAp(const char* prog, int argc, const char** argv) {
  return runApplication(
      prog, argc, argv, kUsage,
      {"-in", "-out", "-mask", "-stat", "-sr", "-sc", "-r", "-c", "-b", "-dx", "-dy", "-maskid"},
      [](Options& options) {
        GstatRun run = parseGstat(options);
        measure(run);
      });
}
