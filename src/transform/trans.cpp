// rimage trans: the window copy of rimage copy with an operation: subsampling (CP, RSP), block
// sums and means (BIN, AVG), and projection onto eigen vectors and back (PC, RPC).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/application.h"
#include "transform/copy_window.h"
#include "transform/eigen_file.h"
#include "transform/entries.h"
#include "transform/trans_kernels.h"
#include "vorn/export.h"

namespace vorn {

namespace {

constexpr const char* kUsage =
    "Usage: %s -in IN -out OUT -ic IC -ir IR -oc OC -or OR -r R -c C -b B -o O -cmp CMP -u U -ind IND -imgid "
    "IMG "
    "-pixel PX -nbands NB -ev EV -pc PC -dx DX -dy DY\n"
    "where IN    input image\n"
    "      OUT   output image (created when it does not open)\n"
    "      IC    first input column (def: 0)\n"
    "      IR    first input row (def: 0)\n"
    "      OC    first output column (def: 0)\n"
    "      OR    first output row (def: 0)\n"
    "      R     output rows to copy (def: to the last output row)\n"
    "      C     output columns to copy (def: to the last output column)\n"
    "      B     band selection: i1[[:o1];i2[:o2];...]\n"
    "      O     options: rsp, avg, bin, pc, rpc\n"
    "      CMP   JPEG quality (def: 90)\n"
    "      IND   flag of copy color indice: Y or N (def.: N).\n"
    "      U     flag of update image file after copy: 0,1,or 2 (def: 1)).\n"
    "      IMG   image type of a new output (def: the input's)\n"
    "      PX    pixel type of a new output (def: the input's)\n"
    "      NB    bands of a new output (def: the input's)\n"
    "      EV    eigen vector file.\n"
    "      PC    pc bands.\n"
    "      DX    column interval, the block width of bin and avg (def: 1)\n"
    "      DY    row interval, the block height of bin and avg (def: 1)\n";

// The values index kLabels and match the positions in the keyword list of readOperation, so all
// three must change together.
enum Operation { kBin, kAvg, kRsp, kCp, kPc, kRpc };
constexpr const char* kLabels[] = {"bin", "avgbin", "rsp", "copy", "pc", "rpc"};
constexpr size_t kPcTextBound = 511;

// The copy settings shared with rimage copy, plus what the eigen operations need. components and
// eigen stay empty for the other operations.
struct TransRun {
  CopyRun copy;
  int operation = kCp;
  std::vector<int> components;  // selected eigen pairs, 0-based
  EigenSet eigen;
};

bool usesEigen(int operation) {
  return operation == kPc || operation == kRpc;
}

// Turns the 1-based -pc text into 0-based indices of the count eigen pairs, or selects all of them
// when there is no text. Order and repeats are kept. With count = 6, a range from 2 to 4 gives 1,
// 2, 3, while one ending at 7 fails.
std::vector<int> parseComponents(const char* text, int count) {
  std::vector<int> out;
  if (text == nullptr) {
    for (int i = 0; i < count; ++i) out.push_back(i);
    return out;
  }
  const std::string all = std::string(text).substr(0, kPcTextBound);
  for (const std::string_view item : splitWords(all, ",; \t\n")) {
    const auto range = readRange(item);
    if (!range || range->first < 1 || range->second < range->first || range->second > count)
      appFail("Error in parse pc bands.\n");
    // The list stops growing at kMaxBandPairs entries without an error; later items are still
    // checked for validity.
    for (int i = range->first; i <= range->second && static_cast<int>(out.size()) < kMaxBandPairs; ++i)
      out.push_back(i - 1);
  }
  // A text of nothing but separators yields no items and is refused here.
  if (out.empty()) appFail("Error in parse pc bands.\n");
  return out;
}

[[noreturn]] void badEigen(const TransRun& run, int k, int bi, int maxb) {
  appFail(format("Invalid eigen vector features - nBands:%d k:%d bi:%d maxb:%d\n",
                 static_cast<int>(run.eigen.bands.size()), k, bi, maxb),
          run.copy.storeError);
}

// Settles the operation first, since later steps of parseTrans depend on it. An -ev without -o
// means PC. With -o naming a different operation, -ev is an error, and PC or RPC without -ev is
// one too.
void readOperation(TransRun& run, const Options& options) {
  run.operation = options.keyword("-o", {"BIN", "AVG", "RSP", "CP", "PC", "RPC"}, kCp);
  if (run.operation < 0) appFail("Unknown operation.\n");
  if (options.has("-ev") && !usesEigen(run.operation)) {
    if (options.has("-o")) appFail("Invalid operation with the -ev option.\n");
    run.operation = kPc;
  }
  if (!usesEigen(run.operation)) return;
  const char* ev = options.get("-ev");
  if (ev == nullptr) appFail("Eigen vector file missing.\n");
  run.eigen = readEigenSet(ev);
  run.components = parseComponents(options.get("-pc"), static_cast<int>(run.eigen.vectors.size()));
}

// Refuses band pairs the operation cannot compute, before any row is written. Plain copying and
// subsampling accept index bands; the operations that do arithmetic on samples do not accept them
// as output.
void checkPairs(TransRun& run) {
  const CopyRun& c = run.copy;
  const bool blocks = run.operation != kCp && run.operation != kRsp;
  const std::vector<int>& bands = run.eigen.bands;
  // With no bands in the eigen set the limit is -1, so every pair.in from 0 up is refused.
  const int maxb = bands.empty() ? -1 : *std::max_element(bands.begin(), bands.end());
  for (size_t k = 0; k < c.pairs.size(); ++k) {
    const BandPair& pair = c.pairs[k];
    if (blocks && pair.in == kIndexBand && pair.out == kIndexBand) {
      appFail("Index image for the operation is not supported.\n", c.storeError);
    }
    if (blocks && pair.out == kIndexBand)
      appFail("Index output image for the operation is not supported.\n", c.storeError);
    if (!usesEigen(run.operation)) continue;
    // For RPC pair.in is a position in the eigen set, used by reconstructBand to index the means,
    // so it must also stay below the number of bands listed. With bands {0, 2, 5}, maxb is 5 and a
    // pair.in of 4 passes the first test but fails the second.
    const bool outside =
        pair.in > maxb || (run.operation == kRpc && pair.in >= static_cast<int>(bands.size()));
    if (outside) badEigen(run, static_cast<int>(k), pair.in, maxb);
  }
}

// The order matters: the operation decides how many bands a new output gets, the windows and band
// pairs are set once both images are open, and checkPairs needs the finished pairs.
TransRun parseTrans(const Options& options) {
  TransRun run;
  readOperation(run, options);
  CopyRun& c = run.copy;
  readIntervals(c, options);
  readUpdateFlag(c, options);
  const char* in = options.get("-in");
  if (in == nullptr) appFail("Missing input file.\n");
  const char* out = options.get("-out");
  if (out == nullptr) appFail("Missing output file.\n");
  NewOutput fresh{options.get("-imgid"), options.get("-pixel"), options.get("-nbands"), false, 0};
  // PC writes one band per selected component, so this replaces any -nbands value.
  if (run.operation == kPc) fresh.bands = static_cast<int>(run.components.size());
  openCopyImages(c, in, out, fresh);
  if (usesEigen(run.operation)) {
    // Every band the statistics came from must be a band of the input.
    const std::vector<int>& bands = run.eigen.bands;
    // runOperation hands these numbers to the reader as its band list, so each must exist in the
    // input.
    for (size_t k = 0; k < bands.size(); ++k) {
      if (bands[k] < 0 || bands[k] >= c.input.head().bands)
        badEigen(run, static_cast<int>(k), bands[k], c.input.head().bands - 1);
    }
  }
  setWindows(c, options);
  // For PC the input side of -b selects among the chosen components and not among the image's
  // bands, hence the different upper limit.
  const int nIn = run.operation == kPc ? static_cast<int>(run.components.size()) : pairBands(c.input.head());
  setBandPairs(c, options.get("-b"), nIn, pairBands(c.output.head()), run.operation == kPc);
  checkPairs(run);
  return run;
}

// The value added to PC scores, which lie on both sides of zero, so that a score of 0 lands
// mid-range in a narrow pixel type: 255 / 2 = 127.5 for bytes, 15 / 2 = 7.5 for four bits. Other
// types get no shift.
float pcCentre(int pixelType) {
  switch (pixelType) {
    case PIXEL_BYTE:
      return 127.5f;
    case PIXEL_USHORT:
      return 32767.0f;
    case PIXEL_1BIT:
      return 0.5f;
    case PIXEL_4BITS:
      return 7.5f;
    default:
      return 0.0f;
  }
}

// The selected vectors, divided by each band's deviation when the pairs came from standardised
// data (a band of variance 0 contributes nothing), and their offsets.
Projection makeProjection(const TransRun& run, float centre) {
  const EigenSet& e = run.eigen;
  Projection p;
  p.nb = static_cast<int>(e.bands.size());
  for (int item : run.components) {
    std::vector<float> v = e.vectors[static_cast<size_t>(item)];
    // Dividing the weight by sigma has the same effect as standardising each sample. With variance
    // 4, a weight of 0.6 becomes 0.3.
    if (e.normalised) {
      for (int k = 0; k < p.nb; ++k) {
        const float sigma = std::sqrt(e.variance[static_cast<size_t>(k)]);
        v[static_cast<size_t>(k)] = sigma > 0 ? v[static_cast<size_t>(k)] / sigma : 0.0f;
      }
    }
    // Folding the means into one constant spares a subtraction per sample, and it must use the
    // weights after the division above. For weights {0.6, 0.8} and means {10, 20} the offset is
    // -22. A pixel equal to the means then sums to 22 - 22 = 0, plus the centre.
    float offset = 0;
    for (int k = 0; k < p.nb; ++k) offset -= v[static_cast<size_t>(k)] * e.mean[static_cast<size_t>(k)];
    p.offsets.push_back(offset + centre);
    p.vectors.insert(p.vectors.end(), v.begin(), v.end());
  }
  return p;
}

void runOperation(TransRun& run) {
  CopyRun& c = run.copy;
  Meter meter(kLabels[run.operation], 1.0);
  // Output pixels per row, whole intervals only: a span of 10 with dx = 3 gives 3.
  const int q = c.columnSpan / c.dx;
  if (run.operation == kCp || run.operation == kRsp) {
    RowCopier copier(c);
    for (int k = 0; k < copyRows(c); ++k) {
      copier.copy(k);
      meter.advance(copyFraction(c, k));
    }
  } else if (run.operation == kBin || run.operation == kAvg) {
    BlockSummer summer(c.columnSpan, c.dx, c.dy, run.operation == kAvg);
    // Only whole blocks are summed: with rowSpan 10 and dy 4, k = 0 and 1 run and the last two
    // rows are left out. The product is taken in long long so that it cannot overflow int.
    for (int k = 0; (k + 1) * static_cast<long long>(c.dy) <= c.rowSpan; ++k) {
      for (const BandPair& pair : c.pairs) {
        summer.sum(c.source, c.inRow + k * c.dy, c.inColumn, pair.in);
        putFloatBILData(c.output.get(), c.outRow + k, c.outColumn, q, pair.out, summer.sums());
      }
      meter.advance(copyFraction(c, k));
    }
  } else {
    const bool pc = run.operation == kPc;
    // RPC takes centre 0 because reconstructBand adds the band mean itself; a shift in the scores
    // would be carried into every rebuilt band.
    const Projection p = makeProjection(run, pc ? pcCentre(c.output.head().pixelType) : 0.0f);
    std::vector<int> bandList = run.eigen.bands;
    // Stepping by 3 over a span of 10 touches columns 0, 3, 6 and 9, one pixel more than q = 3, so
    // the buffer has room for one extra.
    std::vector<float> pixels(static_cast<size_t>(c.columnSpan / c.dx + 1) * p.nb), scores,
        out(static_cast<size_t>(q));
    const int count = static_cast<int>(p.offsets.size());
    // Unlike the block sums, one row per started interval is enough: rowSpan 10 and dy 4 give rows
    // 0, 4 and 8.
    for (int k = 0; k * static_cast<long long>(c.dy) < c.rowSpan; ++k) {
      readFloatBIPData(c.source, c.inRow + k * c.dy, c.inColumn, c.columnSpan, c.dx, p.nb, bandList.data(),
                       pixels.data());
      if (pc) {
        for (const BandPair& pair : c.pairs) {
          projectComponent(p, pair.in, pixels.data(), q, out.data());
          putFloatBILData(c.output.get(), c.outRow + k, c.outColumn, q, pair.out, out.data());
        }
      } else {
        // Each rebuilt band draws on every selected component, so all scores of the row are
        // computed before the first band. Component m occupies q floats from m * q, the layout
        // reconstructBand expects.
        scores.resize(static_cast<size_t>(count) * q);
        for (int m = 0; m < count; ++m)
          projectComponent(p, m, pixels.data(), q, scores.data() + static_cast<size_t>(m) * q);
        for (const BandPair& pair : c.pairs) {
          reconstructBand(p, run.eigen, pair.in, scores.data(), q, out.data());
          putFloatBILData(c.output.get(), c.outRow + k, c.outColumn, q, pair.out, out.data());
        }
      }
      meter.advance(copyFraction(c, k));
    }
  }
  meter.finish();
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int copyRimgAp(const char* prog, int argc, const char** argv) {
  return runApplication(prog, argc, argv, kUsage,
                        {"-in",  "-out", "-ic",  "-ir",    "-oc",    "-or",     "-r",  "-c",  "-b",  "-o",
                         "-cmp", "-u",   "-ind", "-imgid", "-pixel", "-nbands", "-ev", "-pc", "-dx", "-dy"},
                        [](Options& options) {
                          // Everything is parsed and checked before the palette and pixels are
                          // touched, and finishCopy runs only after the last row.
                          TransRun run = parseTrans(options);
                          copyPalette(run.copy);
                          runOperation(run);
                          finishCopy(run.copy);
                        });
}
