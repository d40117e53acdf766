// rimage pcalc: every sample through a curve of its own held in a parameter image (one curve a
// pixel, or one a band and column), or the fit of such polynomials to reference values.
#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "analysis/entries.h"
#include "analysis/pcalc_curves.h"
#include "apps/application.h"
#include "apps/hold.h"
#include "core/console.h"
#include "vorn/core.h"

namespace vorn {

namespace {

constexpr const char* kUsage =
    "Usage: %s -in IN -out OUT -par PARIMG -op OP -norm NORM -layer LAYER\n"
    "    IN     input image file.\n"
    "    OUT    output image file.\n"
    "    PARIMG parameter image file.\n"
    "    OP     operation type: k (polynomial), -1,y1,...[,t] (interpolation), k,y1,...[,t] (regression).\n"
    "    NORM   normalize: H, V, NONE (def: NONE).\n"
    "    LAYER  data layer: XZ or XY (def: XY).\n";

constexpr int kMaxValues = 128;
constexpr size_t kMaxOpText = 1023;
enum Layer { kXZ = 3, kXY = 4 };
// Both modes are negative, so the operation field can hold either of them or a polynomial order of
// zero and above.
enum Mode { kInterpolate = -1, kRegress = -2 };

struct PcalcJob {
  ImageHold input, parameter, output;
  int operation = 1, order = 0, normalize = 0, layer = kXY;
  float threshold = FLT_MAX;
  std::vector<double> values;
};

// Tells the three operations apart by the first number and by whether values follow it. The band
// counts m (parameter image) and nb (input) decide whether a trailing value is the threshold, so
// both images must be open first.
void parseOperation(PcalcJob& job, const char* op, int m, int nb) {
  const std::vector<std::string_view> words = splitWords(op, ", \t");
  if (words.empty() || std::string_view(op).size() > kMaxOpText || words.size() > kMaxValues + 1) {
    appFail("Error in parsing operator.\n");
  }
  const int code = std::atoi(std::string(words[0]).c_str());
  for (size_t i = 1; i < words.size(); ++i) job.values.push_back(std::atof(std::string(words[i]).c_str()));
  int n = static_cast<int>(job.values.size());
  if (code == kInterpolate) {
    job.operation = kInterpolate;
    // With three parameter bands, -1,10,20,30,5000 gives n = 4 > 3, so 5000 becomes the threshold
    // and 10, 20, 30 stay. One value a knot then remains, which interpolate relies on when it
    // indexes the curve.
    if (n > m) {
      job.threshold = static_cast<float>(job.values.back());
      job.values.pop_back();
      --n;
    }
    if (n != m) appFail("Unmatched parameters in par image file.\n");
    return;
  }
  job.order = code;
  job.operation = code;
  if (n > 0) {
    job.operation = kRegress;
    // Regression needs one reference value for each input band. With four bands, 2,1,2,3,4,5000
    // gives n = 5 = nb + 1, so 5000 is the threshold and four values remain.
    if (n != nb) {
      if (n != nb + 1) appFail("Unmatched parameters in input image file.\n");
      job.threshold = static_cast<float>(job.values.back());
      job.values.pop_back();
      n = nb;
    }
    // A polynomial of order 2 has three coefficients, so it takes at least three values to fit.
    if (job.order >= n) appFail("A lower order of a polynomial is expected.\n");
  }
  // Each coefficient has its own parameter band. This also stops a bare code of -2, whose value
  // equals kRegress.
  if (m != job.order + 1 || job.order < 0) appFail("Unmatched parameters in par image file.\n");
}

PcalcJob parsePcalc(Options& o) {
  PcalcJob job;
  const char* in = o.get("-in");
  if (in == nullptr) appFail("Input image missing.\n");
  job.input = openImage(in, "Error in open: %s\n");
  const char* out = o.get("-out");
  if (out == nullptr) appFail("Output image missing.\n");
  job.output = openImage(out, "Error in open: %s\n");
  const int layer = o.keyword("-layer", {"XZ", "XY"}, 1);
  if (layer < 0) appFail("Unknown data layer.\n");
  job.layer = layer == 0 ? kXZ : kXY;
  const char* par = o.get("-par");
  if (par == nullptr) appFail("image of parameter missing.\n");
  job.parameter = openImage(par, "Error in open: %s\n");
  const int m = job.parameter.head().bands, nb = job.input.head().bands;
  if (const char* op = o.get("-op")) {
    parseOperation(job, op, m, nb);
  } else {
    // Without -op the band count sets the order: four parameter bands mean a cubic.
    job.operation = job.order = m - 1;
  }
  job.normalize = o.keyword("-norm", {"NONE", "H", "V"}, 0);
  if (job.normalize < 0) appFail("Unknown flag of normilze.\n");
  // The parameter image must cover the input in its layer.
  const ImageHead& ih = job.input.head();
  const ImageHead& ph = job.parameter.head();
  // Regression works pixel by pixel whatever the layer, so its parameter image is measured as for
  // XY. For XZ a parameter row stands for an input band and the counts must agree; for XY spare
  // parameter rows are allowed.
  const bool xz = job.layer == kXZ && job.operation != kRegress;
  if (ph.columns != ih.columns || (xz ? ph.rows != ih.bands : ph.rows < ih.rows)) {
    appFail("Unmatched parameters in par image file.\n");
  }
  return job;
}

float mapSample(const PcalcJob& job, float s, const float* curve, int m) {
  return job.operation == kInterpolate ? interpolate(s, curve, job.values, job.threshold)
                                       : polynomialValue(s, curve, m);
}

struct Progress {
  const char* label;
  int rows;
  double next = 0.1;
  void after(int r) {
    const double done = static_cast<double>(r + 1) / rows;
    // Reports only when a tenth is reached. With four rows the first gives 0.25, which is
    // reported, and next moves on to 0.3.
    if (done < next) return;
    meterSet(label, static_cast<float>(done));
    while (next <= done) next += 0.1;
  }
};

void pcalcXY(PcalcJob& job) {
  const ImageHead& ih = job.input.head();
  const ImageHead& oh = job.output.head();
  const int m = job.parameter.head().bands, w = ih.columns;
  std::vector<float> curves(static_cast<size_t>(w) * m), line(w);
  Progress progress{"pcalc xy", ih.rows};
  for (int r = 0; r < std::min(ih.rows, oh.rows); ++r) {
    // Each pixel has its own curve, so a row of them is read afresh, the m values of a pixel side
    // by side, and then serves all bands of that row.
    readFloatBIPData(job.parameter.get(), r, 0, w, 1, m, nullptr, curves.data());
    for (int b = 0; b < std::min(ih.bands, oh.bands); ++b) {
      getFloatBILData(job.input.get(), r, 0, w, b, line.data());
      for (int c = 0; c < w; ++c)
        line[c] = mapSample(job, line[c], curves.data() + static_cast<size_t>(c) * m, m);
      putFloatBILData(job.output.get(), r, 0, w, b, line.data());
    }
    progress.after(r);
  }
  meterSet("pcalc xy", 1.0f);
}

void pcalcXZ(PcalcJob& job) {
  const ImageHead& ih = job.input.head();
  const ImageHead& oh = job.output.head();
  const int m = job.parameter.head().bands, w = ih.columns, nb = ih.bands;
  // Parameter row b holds the curves of input band b, one for each column. The same curves serve
  // every image row, so the whole plane is loaded once, at nb × w × m floats.
  std::vector<float> plane(static_cast<size_t>(nb) * w * m), line(w);
  for (int b = 0; b < nb; ++b) {
    readFloatBIPData(job.parameter.get(), b, 0, w, 1, m, nullptr,
                     plane.data() + static_cast<size_t>(b) * w * m);
  }
  std::vector<float> bandGains, columnGains;
  relativeGains(plane, nb, w, m, job.operation == kInterpolate, bandGains, columnGains);
  Progress progress{"pcalc xz", ih.rows};
  for (int r = 0; r < std::min(ih.rows, oh.rows); ++r) {
    for (int b = 0; b < std::min(nb, oh.bands); ++b) {
      getFloatBILData(job.input.get(), r, 0, w, b, line.data());
      const float* curves = plane.data() + static_cast<size_t>(b) * w * m;
      for (int c = 0; c < w; ++c) {
        float v = mapSample(job, line[c], curves + static_cast<size_t>(c) * m, m);
        // 1 and 2 are the places of H and V in the -norm keyword list, so reordering that list
        // would swap the gains.
        if (job.normalize == 1) v *= columnGains[c];
        if (job.normalize == 2) v *= bandGains[b];
        line[c] = v;
      }
      putFloatBILData(job.output.get(), r, 0, w, b, line.data());
    }
    progress.after(r);
  }
  meterSet("pcalc xz", 1.0f);
}

// Here the parameter image is written, not read: a pixel's samples across the bands are x and the
// reference values y. The fitted coefficients go to the parameter bands, the residual to band 0 of
// the output.
void pcalcReg(PcalcJob& job) {
  const ImageHead& ih = job.input.head();
  const int nb = ih.bands, w = ih.columns, n = job.order + 1;
  const int nValues = static_cast<int>(job.values.size());
  std::vector<float> pixels(static_cast<size_t>(w) * nb), coefficients(static_cast<size_t>(w) * n),
      residual(w);
  std::vector<double> x, y, c(n);
  Progress progress{"pcalc reg", ih.rows};
  for (int r = 0; r < ih.rows; ++r) {
    readFloatBIPData(job.input.get(), r, 0, w, 1, nb, nullptr, pixels.data());
    for (int col = 0; col < w; ++col) {
      x.clear();
      y.clear();
      for (int b = 0; b < std::min(nb, nValues); ++b) {
        const float s = pixels[static_cast<size_t>(col) * nb + b];
        // The first sample at or above the threshold ends the series, even if later bands fall
        // below it again: 100, 900, 5000, 300 with threshold 4000 leaves two points.
        if (s >= job.threshold) break;
        x.push_back(s);
        y.push_back(job.values[b]);
      }
      // c is shared by all pixels; regression clears it first, so a failed fit stores zeros and
      // not the coefficients of the pixel before.
      residual[col] = static_cast<float>(regression(y, x, job.order, c));
      for (int k = 0; k < n; ++k) coefficients[static_cast<size_t>(col) * n + k] = static_cast<float>(c[k]);
    }
    writeFloatBIPData(job.parameter.get(), r, 0, w, n, nullptr, coefficients.data());
    if (r < job.output.head().rows) putFloatBILData(job.output.get(), r, 0, w, 0, residual.data());
    progress.after(r);
  }
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int pcalcAp(const char* prog, int argc, const char** argv) {
  return runApplication(prog, argc, argv, kUsage, {"-in", "-out", "-par", "-op", "-norm", "-layer"},
                        [](Options& o) {
                          PcalcJob job = parsePcalc(o);
                          if (job.operation == kRegress) {
                            pcalcReg(job);
                            resetHistograms(job.parameter.get());
                            finishOutput(job.parameter.get(), 0);
                            // Regression writes only band 0 of the output, so only that band's
                            // histogram is reset.
                            const int first = 0;
                            resetHistograms(job.output.get(), std::span<const int>(&first, 1));
                          } else {
                            (job.layer == kXZ ? pcalcXZ : pcalcXY)(job);
                            resetHistograms(job.output.get());
                          }
                          finishOutput(job.output.get(), 0);
                          meterReset();
                        });
}
