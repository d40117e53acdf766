// rimage calc: new band values pixel by pixel from listed bands of an input, by one of eight
// modules (ratios, stretch, de-vignetting, linear combination, average, normalisation), written
// into listed bands of an output that exists or is created with float pixels.
#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "analysis/band_modules.h"
#include "analysis/entries.h"
#include "apps/application.h"
#include "apps/hold.h"
#include "core/bands.h"
#include "core/meter.h"
#include "vorn/export.h"

namespace vorn {

namespace {

// Turns the command's options into one CalcJob and then computes the output row by row. parseCalc
// opens the input, opens or creates the output from the input's head, takes the size common to
// both and finds the module's number; moduleParams then checks bands and parameters, since their
// limits depend on the open images. runCalc relies on those checks and moves each row through
// read, runModule and write. The module number ties the pieces together: it indexes fName and
// kMeterLabels and selects the case in moduleParams, so their orders must agree.
constexpr const char* kUsage =
    "%s -in IN -out OUT -f FNM -b BNDS -ob OBNDS -par PARS\n"
    "    where\n"
    "        IN:    input image ID;\n"
    "        OUT:   output image ID;\n"
    "        FNM:   function module:\n"
    "               DRATIO  band differencial ratio;\n"
    "               RATIO   two band ratio;\n"
    "               NRATIO  normalized two band ratio;\n"
    "               STRETCH linear stretch;\n"
    "               DEV     de-vignetting;\n"
    "               LINEAR  linear combination;\n"
    "               AVG     averaging;\n"
    "               NORM    normalize;\n"
    "        BNDS:  input bands b1,b2,...;\n"
    "        OBNDS: output bands b1,b2,...;\n"
    "        PARS:  parameters p1,p2,....\n";

constexpr const char* kMeterLabels[] = {"dratio", "radio",  "nradio", "stretch",
                                        "dev",    "linear", "pavg",   "normalize"};

// Everything runCalc needs, complete once moduleParams returns. rows and columns are the smaller
// of the two images' sizes. ref is filled by NORM alone, and params stays empty for NORM, whose
// -par names bands instead of numbers.
struct CalcJob {
  ImageHold input, output;
  int module = 0;
  int rows = 0, columns = 0, imageBands = 0, outputBands = 0;
  std::vector<int> in, out, ref;  // 0-based
  std::vector<float> params;
};

// A comma list of 1-based bands, or the defaults; checked against 1 … limit with message.
std::vector<int> bandList(const char* text, std::vector<int> defaults, int limit,
                          const std::string& message) {
  std::vector<int> list;
  if (text == nullptr) {
    list = std::move(defaults);
  } else {
    for (double v : parseNumberList(text)) list.push_back(static_cast<int>(v));
  }
  // Defaults pass the same check as given bands: DRATIO on a 3-band image without -b asks for
  // bands 1 to 4 and fails at 4. Bands that pass become 0-based, so 3 is stored as 2.
  for (int& b : list) {
    if (b < 1 || b > limit) appFail(message);
    b -= 1;
  }
  return list;
}

std::vector<int> firstBands(int n) {
  std::vector<int> list(n);
  for (int i = 0; i < n; ++i) list[i] = i + 1;
  return list;
}

// A missing option gives an empty list, which the size tests in moduleParams take as no parameters
// given.
std::vector<float> floats(const char* text) {
  std::vector<float> values;
  if (text != nullptr) {
    for (double v : parseNumberList(text)) values.push_back(static_cast<float>(v));
  }
  return values;
}

// Given values replace the first defaults.
void replaceFirst(std::vector<float>& params, const std::vector<float>& given) {
  // The copy has no bound of its own: given must not be longer than params. The size tests in
  // moduleParams ensure this for each module that gets here.
  std::copy(given.begin(), given.end(), params.begin());
}

void twoOrFourBands(CalcJob& job, Options& o, const char* name, int count, const char* countText) {
  const std::string n(name);
  job.in = bandList(o.get("-b"), firstBands(count), job.imageBands, n + ": Input band out of range.\n");
  if (static_cast<int>(job.in.size()) != count) appFail(n + ": Input bands must be " + countText + ".\n");
}

void oneOutput(CalcJob& job, Options& o, const std::string& message) {
  const std::vector<float> given = floats(o.get("-ob"));
  if (o.has("-ob") && given.size() != 1) appFail(message);
  job.out = bandList(o.get("-ob"), {1}, job.outputBands, message);
}

// Takes at most as many input bands as the image has, and all of them by default. With sameOut the
// outputs pair with the inputs by position, and without -ob they are the first bands of the
// output: inputs 2,5 go to outputs 1,2. Otherwise job.out is left for oneOutput to set.
void manyBands(CalcJob& job, Options& o, const std::string& n, bool sameOut) {
  const std::vector<float> given = floats(o.get("-b"));
  if (static_cast<int>(given.size()) > job.imageBands) appFail(n + ": Too many input bands.\n");
  job.in =
      bandList(o.get("-b"), firstBands(job.imageBands), job.imageBands, n + ": Input band out of range.\n");
  if (!sameOut) return;
  const int nIn = static_cast<int>(job.in.size());
  if (o.has("-ob") && static_cast<int>(floats(o.get("-ob")).size()) != nIn) {
    appFail(n + ": Inconsistant output and input bands.\n");
  }
  job.out = bandList(o.get("-ob"), firstBands(nIn), job.outputBands, n + ": Output band is out of range.\n");
}

std::vector<int> normList(const char* text, std::vector<int> defaults, int limit, const char* message) {
  std::vector<int> list = std::move(defaults);
  if (text != nullptr) {
    const auto parsed = parseBandList(text, kMaxBandPairs);
    if (!parsed) appFail(message);
    list = *parsed;
  }
  for (int& b : list) {
    if (b < 1 || b > limit) appFail(message);
    b -= 1;
  }
  return list;
}

void normParams(CalcJob& job, Options& o) {
  const std::vector<int> allIn = firstBands(job.imageBands), allOut = firstBands(job.outputBands);
  std::vector<int> in = allIn, out = allOut;
  // A list that cannot be parsed becomes empty here, so the test below reports it together with
  // lists of unequal length. Without -b and -ob a 3-band input needs a 3-band output, as both
  // defaults take every band.
  if (const char* b = o.get("-b")) in = parseBandList(b, kMaxBandPairs).value_or(std::vector<int>{});
  if (const char* ob = o.get("-ob")) out = parseBandList(ob, kMaxBandPairs).value_or(std::vector<int>{});
  if (in.empty() || in.size() != out.size() || static_cast<int>(in.size()) > job.imageBands ||
      static_cast<int>(out.size()) > job.outputBands) {
    appFail("invalid input/output bands\n");
  }
  job.in = normList(nullptr, in, job.imageBands, "input band out of range\n");
  job.out = normList(nullptr, out, job.outputBands, "output band out of range\n");
  if (o.has("-par") && parseBandList(o.get("-par"), kMaxBandPairs).value_or(std::vector<int>{}).empty()) {
    appFail("invalid par specification\n");
  }
  // Without -par the reference is every input band, not just those in -b.
  job.ref = normList(o.get("-par"), allIn, job.imageBands, "par band out of range\n");
}

// Each case sets the bands, tests the number of parameters and fills in all defaults, so that
// replaceFirst can overwrite the leading ones and leave the rest. RATIO with -par 2,5 ends with
// 2,5,0,0.
void moduleParams(CalcJob& job, Options& o) {
  const std::vector<float> par = floats(o.get("-par"));
  const size_t n = par.size();
  switch (job.module) {
    case kDratio:
      twoOrFourBands(job, o, "dratio", 4, "four");
      oneOutput(job, o, "dratio: Output band must be 1.\n");
      if (o.has("-par") && n != 2) appFail("dratio: Invalid parameter(s).\n");
      job.params = {1, 0};
      break;
    case kRatio:
      twoOrFourBands(job, o, "ratio", 2, "two");
      oneOutput(job, o, "ratio: invalid output band.\n");
      if (o.has("-par") && n != 2 && n != 4) appFail("ratio: Invalid parameter(s).\n");
      job.params = {1, 0, 0, 0};
      break;
    case kNratio:
      twoOrFourBands(job, o, "nratio", 2, "two");
      oneOutput(job, o, "nratio: invalid output band.\n");
      if (n > 5) appFail("nratio: Invalid parameter(s).\n");
      job.params = {0, 0, 1, 1, 0};
      break;
    case kStretch:
      manyBands(job, o, "stretch", true);
      if (n % 2 != 0 || n > 2 * job.in.size()) appFail("stretch: Invalide parameter(s).\n");
      job.params.clear();
      // One pair per input band: three bands give 1,0,1,0,1,0, and -par 2,10 changes the first
      // pair alone.
      for (size_t j = 0; j < job.in.size(); ++j) job.params.insert(job.params.end(), {1.0f, 0.0f});
      break;
    case kDev:
      manyBands(job, o, "DEV", true);
      if (n > 8) appFail("DEV: Invalid parameter(s).\n");
      // The last two defaults are the middle of the common area, so job.columns and job.rows must
      // be set before this runs.
      job.params = {2, 1.5f, 50, 8, 0.0068f, 0.0068f, job.columns / 2.0f, job.rows / 2.0f};
      break;
    case kLinear:
      manyBands(job, o, "linear", false);
      oneOutput(job, o, "linear: output band must be 1.\n");
      if (n != 0 && n != job.in.size() + 1) appFail("linear: invalide parameter(s).\n");
      // Equal weights by default, with a closing 0: four bands give 0.25 four times and then 0. A
      // given list must have all n + 1 values.
      job.params.assign(job.in.size(), 1.0f / static_cast<float>(job.in.size()));
      job.params.push_back(0);
      break;
    case kAvg:
      manyBands(job, o, "avg", false);
      oneOutput(job, o, "avg: output band must be 1.\n");
      if (n > 1) appFail("avg: invalide parameter(s).\n");
      job.params = {FLT_MAX};
      break;
    default:
      normParams(job, o);
      return;
  }
  replaceFirst(job.params, par);
  // Doubled after the replacement, so it applies to a given value as well: the default 2 becomes
  // 4, a given 3 becomes 6.
  if (job.module == kDev) job.params[0] *= 2;
}

ImageHold openOutput(Options& o, const char* out, const ImageHead& input) {
  constexpr const char* kMessage = "Error in create %s.\n";
  const auto describe = [&] {
    // Types that cannot be written or cannot hold every pixel type give way to an own file.
    const char* id = o.get("-imgid");
    const int imageType = id != nullptr ? parseImgID(id) : ownFileType(input.imageType);
    const int pixel = o.has("-pixel") ? parsePixelID(o.get("-pixel")) : PIXEL_FLOAT;
    const int bands = o.integer("-nbands", input.bands);
    if (imageType < 1 || pixel < 1 || bands < 1) appFail(format(kMessage, out));
    ImageHead head = newHead(input, out, pixel, imageType, bands);
    // A palette is kept just for a single band of byte pixels; with the default float pixels it is
    // dropped.
    if (pixel != PIXEL_BYTE || bands != 1) head.paletteSize = 0;
    return head;
  };
  return openOrCreate(out, describe, true, kMessage);
}

CalcJob parseCalc(Options& o) {
  CalcJob job;
  const char* in = o.get("-in");
  if (in == nullptr) appFail("Input image file missing!\n");
  job.input = openImage(in, "Error in open %s.\n");
  const char* f = o.get("-f");
  if (f == nullptr) appFail("Module Name missing!\n");
  const char* out = o.get("-out");
  if (out == nullptr) appFail("Output file missing!\n");
  job.output = openOutput(o, out, job.input.head());
  for (RAMImage* image : {job.input.get(), job.output.get()}) {
    if (image->imageHead.imageType == IMG_JPEG) image->imageHead.recordBytes = 100;
  }
  job.imageBands = job.input.head().bands;
  job.outputBands = job.output.head().bands;
  // The smaller size bounds each read and write, as an existing output can differ from the input:
  // 600 input rows and 400 output rows process the first 400.
  job.rows = std::min(job.input.head().rows, job.output.head().rows);
  job.columns = std::min(job.input.head().columns, job.output.head().columns);
  job.module = getModuleID(f);
  if (job.module == kModuleCount) appFail("Undefined module.\n");
  moduleParams(job, o);
  return job;
}

// Row by row: a row is read whole before it is written, so the output may be the input.
void runCalc(CalcJob& job) {
  const int nIn = static_cast<int>(job.in.size()), nOut = static_cast<int>(job.out.size());
  const int nRef = static_cast<int>(job.ref.size());
  std::vector<float> in(static_cast<size_t>(std::max(job.columns, 1)) * nIn);
  std::vector<float> out(static_cast<size_t>(std::max(job.columns, 1)) * std::max(nOut, 1));
  std::vector<float> ref(static_cast<size_t>(std::max(job.columns, 1)) * std::max(nRef, 1));
  Meter meter(kMeterLabels[job.module], job.rows);
  for (int row = 0; row < job.rows; ++row) {
    readFloatBIPData(job.input.get(), row, 0, job.columns, 1, nIn, job.in.data(), in.data());
    if (nRef > 0) readFloatBIPData(job.input.get(), row, 0, job.columns, 1, nRef, job.ref.data(), ref.data());
    // nOut is not passed on: it equals nIn for STRETCH, DEV and NORM and is 1 for the others, as
    // the checks in moduleParams ensure.
    runModule(job.module, job.params, {in, out, ref, job.columns, nIn, nRef, row});
    writeFloatBIPData(job.output.get(), row, 0, job.columns, nOut, job.out.data(), out.data());
    meter.advance(row + 1);
  }
  meterSet(kMeterLabels[job.module], 1.0f);
  resetHistograms(job.output.get(), job.out);
  finishOutput(job.output.get(), 2);
  meterReset();
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" {

const char* const fName[9] = {"dratio", "ratio", "nratio", "stretch", "dev",
                              "linear", "avg",   "norm",   nullptr};

// Compares without regard to case. A null or unknown word runs to the closing null and answers 8,
// the index parseCalc has to recognise as kModuleCount.
int getModuleID(const char* word) {
  int m = 0;
  while (fName[m] != nullptr && (word == nullptr || strcasecmp(word, fName[m]) != 0)) ++m;
  return m;
}

}  // extern "C"

extern "C" VORN_EXPORT int rimgCalcAp(const char* prog, int argc, const char** argv) {
  return runApplication(prog, argc, argv, kUsage,
                        {"-in", "-out", "-f", "-b", "-ob", "-par", "-imgid", "-pixel", "-nbands"},
                        [](Options& o) {
                          CalcJob job = parseCalc(o);
                          runCalc(job);
                        });
}
