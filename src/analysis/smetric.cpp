// rimage smetric: removes systematic radiometric patterns from bands of an image: brightness that
// varies with the column, the row, both or the radius, an exponential fall-off, or a whole
// distribution matched to another image's.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/entries.h"
#include "analysis/smetric_profile.h"
#include "apps/application.h"
#include "apps/hold.h"
#include "core/bands.h"
#include "core/console.h"
#include "vorn/export.h"

namespace vorn {

namespace {

// Measures an unwanted brightness pattern in each band pair and writes the band with it taken out.
// parseSmetric fills a SmetricRun, and calibrate drives the rest. For X, Y, XY and R a profile
// function sums the input's values by column, row or radius, smooths them and lets makeProfile
// turn them into corrections, which correct applies to each pixel. The E options skip the
// measuring and use a formula, and Z goes its own way through byte lookup tables.
constexpr const char* kUsage =
    "Usage: %s -in IN -out OUT -o OPT -sr SR -nr NR -sc SC -nc NC -l LOW -h HIGH -m MD -dark DARK -p PAR -b "
    "B -w "
    "WIN\n"
    "where IN    input image\n"
    "      OUT   output image (def: IN)\n"
    "      OPT   X, Y, XY, R, Z, EX, EY, EXY (def: X)\n"
    "      SR    start row (R: centre row)\n"
    "      NR    rows (R: end angle)\n"
    "      SC    start column (R: centre column)\n"
    "      NC    columns (R: start angle)\n"
    "      LOW   lowest value that counts\n"
    "      HIGH  highest value that counts\n"
    "      MD    model: ADD or MULTI (def: ADD)\n"
    "      DARK  dark value (def: 0)\n"
    "      PAR   p,r,a0,a1,c (def: 1.0,128,1.0,1.0,0.0)\n"
    "      B     band pairs\n"
    "      WIN   window of the running box (def: 32)\n";

enum Option { kX, kY, kXY, kR, kZ, kEX, kEY, kEXY };
constexpr int kRays = 120;

// The option decides what sr, nr, sc and nc mean: a range of rows for the column profile, a range
// of columns for the row profile, and for R the centre (sc, sr) with start and end angle (nc, nr).
// The E options measure distance from sc, sr.
struct SmetricRun {
  ImageHold input, output;
  int option = kX, model = kAdditive, columns = 0, rows = 0, window = 32;
  std::vector<BandPair> pairs;
  int sr = 0, nr = 0, sc = 0, nc = 0;
  float low = -1e23f, high = 1e32f, dark = 0;
  float p = 1, r = 128, a0 = 1, a1 = 1, c = 0;
};

// codes runs parallel to the word list, so both must change together: YX is word 3 and codes[3] is
// kXY.
int optionOf(const Options& o) {
  const int codes[] = {kX, kY, kXY, kXY, kR, kZ, kEX, kEY, kEXY, kEXY};
  const int word = o.keyword("-o", {"X", "Y", "XY", "YX", "R", "Z", "EX", "EY", "EXY", "EYX"}, 0);
  if (word < 0) appFail("Unknown option.\n");
  return codes[word];
}

ImageHold openOutput(const char* out, const ImageHead& input) {
  const auto describe = [&] {
    return newHead(input, out, input.pixelType, ownFileType(input.imageType), input.bands);
  };
  return openOrCreate(out, describe, true, "Error in create %s.\n");
}

SmetricRun parseSmetric(Options& o) {
  SmetricRun run;
  const char* in = o.get("-in");
  if (in == nullptr) appFail("Input image missing!.\n");
  run.input = openImage(in, "Error in open: %s\n");
  const ImageHead& ih = run.input.head();
  run.option = optionOf(o);
  // R needs other defaults, and they must be set before the options below are read, because each
  // read falls back on the value already in run. A low of 1 keeps zeros out of the ring means.
  if (run.option == kR) {
    run.sc = ih.columns / 2;
    run.sr = ih.rows / 2;
    run.nr = 360;
    run.nc = 0;
    run.low = 1;
  }
  run.window = o.integer("-w", 32);
  // A missing -w gives 32, while a given 0 or negative width becomes 8; a width of 1 leaves the
  // sums unsmoothed.
  if (run.window < 1) run.window = 8;
  run.output = openOutput(o.has("-out") ? o.get("-out") : in, ih);
  run.low = static_cast<float>(o.real("-l", run.low));
  run.high = static_cast<float>(o.real("-h", run.high));
  if (o.has("-m")) {
    const int model = o.keyword("-m", {"ADD", "MULTI"}, 0);
    if (model < 0) appFail("Unknown model.\n");
    run.model = model == 0 ? kAdditive : kMultiplicative;
  }
  if (const char* p = o.get("-p")) {
    const std::vector<double> v = parseNumberList(p);
    if (v.size() != 5) appFail("invalid syntax for par: must be p,r,a0,a1,c\n");
    run.p = static_cast<float>(v[0]), run.r = static_cast<float>(v[1]), run.a0 = static_cast<float>(v[2]);
    run.a1 = static_cast<float>(v[3]), run.c = static_cast<float>(v[4]);
    if (run.a0 < 0) appFail("invalid negative amplitude.\n");
    if (run.a1 < 0) appFail("invalid negative gain.\n");
    if (run.r == 0) appFail("invalid radius.\n");
  }
  run.nr = o.integer("-nr", run.nr);
  run.sr = o.integer("-sr", run.sr);
  run.nc = o.integer("-nc", run.nc);
  run.sc = o.integer("-sc", run.sc);
  run.dark = static_cast<float>(o.real("-dark", 0));
  run.pairs = bandPairs(ih.bands, run.output.head().bands, o.get("-b"));
  run.columns = std::min(ih.columns, run.output.head().columns);
  run.rows = std::min(ih.rows, run.output.head().rows);
  return run;
}

void failedPixel(const char* where, int pair, const char* axis, int at) {
  appFail(format("Failed to find pixel in %s.\nb: %d  %s: %d\n", where, pair, axis, at));
}

// A start outside the image falls back to 0, and a count that is 0, negative or too long reaches
// to the last row: of 100 rows, sr 90 and nr 20 measure rows 90 … 99. Sums and counts are smoothed
// separately, which weights each column by its number of counted values and lets a column without
// any borrow from its neighbours.
std::vector<double> columnProfile(SmetricRun& run, int pair) {
  const int rows = run.input.head().rows, w = run.columns;
  const int sr = run.sr < 0 || run.sr >= rows ? 0 : run.sr;
  const int nr = run.nr <= 0 || sr + run.nr > rows ? rows - sr : run.nr;
  std::vector<double> sum(w, 0.0), count(w, 0.0), profile;
  std::vector<float> line(w);
  for (int i = sr; i < sr + nr; ++i) {
    getFloatBILData(run.input.get(), i, 0, w, run.pairs[pair].in, line.data());
    for (int k = 0; k < w; ++k) {
      if (line[k] >= run.low && line[k] <= run.high) sum[k] += line[k], count[k] += 1;
    }
  }
  boxSmooth(sum, count, run.window);
  const int missing = makeProfile(sum, count, run.dark, run.model, false, profile);
  if (missing >= 0) failedPixel("xStats", pair, "j", missing);
  return profile;
}

// Mirrors columnProfile with the axes exchanged. The measured columns come from the input's full
// width, even where the output is narrower.
std::vector<double> rowProfile(SmetricRun& run, int pair) {
  const int columns = run.input.head().columns;
  const int sc = run.sc < 0 || run.sc >= columns ? 0 : run.sc;
  const int nc = run.nc <= 0 || sc + run.nc >= columns ? columns - sc : run.nc;
  std::vector<double> sum(run.rows, 0.0), count(run.rows, 0.0), profile;
  std::vector<float> line(std::max(nc, 1));
  for (int i = 0; i < run.rows; ++i) {
    getFloatBILData(run.input.get(), i, sc, nc, run.pairs[pair].in, line.data());
    for (int k = 0; k < nc; ++k) {
      if (line[k] >= run.low && line[k] <= run.high) sum[i] += line[k], count[i] += 1;
    }
  }
  boxSmooth(sum, count, run.window);
  const int missing = makeProfile(sum, count, run.dark, run.model, false, profile);
  if (missing >= 0) failedPixel("yStats", pair, "i", missing);
  return profile;
}

// Samples rays from the centre out to the distance of the farthest corner: a 300 × 400 image with
// centre 150,200 has M = 250 and n = 251. Angle 0 points up and 90 to the right.
std::vector<double> radialProfile(SmetricRun& run, int pair) {
  const double W = run.input.head().columns, H = run.input.head().rows, sc = run.sc, sr = run.sr;
  double M = 0;
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{W, 0.0}, std::pair{0.0, H}, std::pair{W, H}}) {
    M = std::max(M, std::hypot(x - sc, y - sr));
  }
  const int n = static_cast<int>(M + 1);
  std::vector<double> sum(n, 0.0), count(n, 0.0), profile;
  std::vector<float> ray(n);
  int band = run.pairs[pair].in;
  // The step is a real number: an integer step is 0 below 120 degrees and never ends.
  const double start = run.nc, end = run.nr, step = (end - start) / kRays;
  // The default 0 to 360 degrees gives a ray every 3 degrees. An end angle not above the start
  // gives no ray; the counts then stay 0 and the run fails at j 0.
  for (int k = 0; step > 0 && start + k * step < end; ++k) {
    const double A = (start + k * step) * 3.141592653589793 / 180;
    readFloatBIPSect(run.input.get(), static_cast<float>(sc), static_cast<float>(sr),
                     static_cast<float>(sc + M * std::sin(A)), static_cast<float>(sr - M * std::cos(A)), 1,
                     &band, ray.data(), n, 1);
    for (int j = 0; j < n; ++j) {
      const float v = std::trunc(ray[j]);
      if (v >= run.low && v <= run.high) sum[j] += v, count[j] += 1;
    }
  }
  boxSmooth(sum, count, run.window);
  const int missing = makeProfile(sum, count, run.dark, run.model, true, profile);
  if (missing >= 0) failedPixel("rSysMetric", pair, "j", missing);
  return profile;
}

// With the default parameters this is 1 at distance 0 and about 0.37 at distance 128.
float falloff(const SmetricRun& run, double x) {
  return std::exp(-std::pow(static_cast<float>(x / run.r), run.p) * run.a1);
}

// Profiles that the option does not use arrive empty, so each case may index just its own. ADD
// subtracts the deviation; MULTI divides the part above dark: v = 110, dark = 10 and a ratio of
// 1.25 give 100 / 1.25 + 10 = 90.
void correct(SmetricRun& run, int pair, const std::vector<double>& px, const std::vector<double>& py,
             const std::vector<double>& pr) {
  const bool add = run.model == kAdditive;
  const double dark = run.dark;
  std::vector<float> line(std::max(run.columns, 1));
  for (int i = 0; i < run.rows; ++i) {
    getFloatBILData(run.input.get(), i, 0, run.columns, run.pairs[pair].in, line.data());
    for (int k = 0; k < run.columns; ++k) {
      const double v = line[k];
      double out = v;
      switch (run.option) {
        case kX:
          out = add ? v - px[k] : (v - dark) / px[k] + dark;
          break;
        case kY:
          out = add ? v - py[i] : (v - dark) / py[i] + dark;
          break;
        case kXY:
          out = add ? v - (px[k] + py[i]) : (v - dark) / (px[k] * py[i]) + dark;
          break;
        case kR: {
          const double rho = std::hypot(k - run.sc, i - run.sr);
          // The radius rounds to the nearest position. The cap is needed near the farthest corner:
          // 250.7 rounds to 251, while a profile of 251 positions ends at 250.
          const size_t d = std::min(static_cast<size_t>(rho + 0.5), pr.size() - 1);
          out = add ? v - pr[d] : (v - dark) / pr[d] + dark;
          break;
        }
        default: {
          const double x = run.option == kEX   ? std::abs(k - run.sc)
                           : run.option == kEY ? std::abs(i - run.sr)
                                               : std::hypot(k - run.sc, i - run.sr);
          // c takes the place that dark has above: MULTI scales the part above c by 1 / (g + 1),
          // so v = 200, g = 1 and c = 0 give 100.
          const double g = run.a0 * falloff(run, x);
          out = add ? v - g - run.c : run.c + (v - run.c) / (g + 1);
        }
      }
      line[k] = static_cast<float>(out);
    }
    putFloatBILData(run.output.get(), i, 0, run.columns, run.pairs[pair].out, line.data());
  }
}

// Takes the output's present histograms as the target. All tables are built before the first row
// is written, since writing changes the very bands that serve as reference. dark, the value
// limits, the window and the model have no effect here.
void matchDistributions(SmetricRun& run) {
  if (run.input.head().pixelType != PIXEL_BYTE || run.output.head().pixelType != PIXEL_BYTE) {
    appFail("Images must be of byte pixels\n");
  }
  Hist* in = ramImageHist(run.input.get(), 0, 1, 1);
  Hist* out = ramImageHist(run.output.get(), 0, 1, 1);
  if (in == nullptr || out == nullptr) appFail("malloc error in zSysMetric\n");
  std::vector<std::array<uint8_t, 256>> tables;
  for (const BandPair& pair : run.pairs) {
    const Hist& a = in[pair.in];
    const Hist& b = out[pair.out];
    std::vector<double> ha(256, 0.0), hb(256, 0.0);
    for (int i = 0; i < std::min(a.binCount, 256); ++i) ha[i] = a.bins[i];
    for (int i = 0; i < std::min(b.binCount, 256); ++i) hb[i] = b.bins[i];
    tables.push_back(matchHistograms(ha, hb));
  }
  std::vector<uint8_t> line(std::max(run.columns, 1));
  for (size_t p = 0; p < run.pairs.size(); ++p) {
    for (int i = 0; i < run.rows; ++i) {
      getByteBILData(run.input.get(), i, 0, run.columns, run.pairs[p].in, line.data());
      for (uint8_t& v : line) v = tables[p][v];
      putByteBILData(run.output.get(), i, 0, run.columns, run.pairs[p].out, line.data());
    }
  }
}

void calibrate(SmetricRun& run) {
  if (run.option == kZ) return matchDistributions(run);
  // The profiles of a pair are finished before correct writes anything, which matters because the
  // output is the input unless -out is given. For XY both are therefore measured on values not yet
  // corrected for this pair.
  for (size_t pair = 0; pair < run.pairs.size(); ++pair) {
    const int b = static_cast<int>(pair);
    std::vector<double> px, py, pr;
    if (run.option == kX || run.option == kXY) px = columnProfile(run, b);
    if (run.option == kY || run.option == kXY) py = rowProfile(run, b);
    if (run.option == kR) pr = radialProfile(run, b);
    correct(run, b, px, py, pr);
  }
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int sysMetricAp(const char* prog, int argc, const char** argv) {
  return runApplication(
      prog, argc, argv, kUsage,
      {"-o", "-in", "-out", "-sr", "-nr", "-sc", "-nc", "-l", "-h", "-m", "-dark", "-p", "-b", "-w"},
      [](Options& o) {
        // run is declared before close, so close is destroyed first and the output is still held
        // while its histograms are reset and it is flushed.
        SmetricRun run = parseSmetric(o);
        // The close step runs whatever the worker's outcome.
        struct Close {
          RAMImage* image;
          ~Close() {
            resetHistograms(image);
            flushRAMImage(image);
            updateClient(image, nullptr, 2);
          }
        } close{run.output.get()};
        calibrate(run);
      });
}
