// rimage gdem: shaded relief, slope images or the brightness seen from a focal point above a
// digital elevation model, written into a shade band and optionally used to correct an image.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/entries.h"
#include "analysis/relief.h"
#include "apps/application.h"
#include "apps/hold.h"
#include "core/meter.h"
#include "vorn/core.h"

namespace vorn {

namespace {

// Computes a brightness for each cell of a DEM, or of a flat surface without one, and writes it to
// a shade band, uses it to correct an image, or both. parseGdem opens the images, takes the raster
// size from one of them and turns the options into a ReliefGeometry; gdem then walks the rows
// once, handing reliefRow the previous and the current heights. The size must be known before the
// defaults for focal height and centre and before chooseModel. GdemJob carries everything from the
// parser to the scan.
constexpr const char* kUsage =
    "Usage: %s -dem DEM -shade SHADE -dx DX -dy DY -zs ZS -u U -s S -avg AVG -op OP -az AZ -va VA -vaz VAZ "
    "-vva VVA "
    "-h H -xc XC -yc YC -p P -off OFF -g GAIN -img IMG -calib CALIB -cb CB -fb FB -m M\n"
    "where DEM    DEM image (flat surface)\n"
    "      SHADE  shade image\n"
    "      DX     cell size across (pixel width)\n"
    "      DY     cell size down (pixel height)\n"
    "      ZS     vertical scale (1.0)\n"
    "      U      write changed lines at the end (0)\n"
    "      S      output scale (255.0)\n"
    "      AVG    average over 2 x 2 cells (1)\n"
    "      OP     flag of operation: LAMBERT, SINE, TANG, SL, HL, HLE (LAMBERT)\n"
    "      AZ     sun azimuth (135)\n"
    "      VA     sun elevation (45)\n"
    "      VAZ    view azimuth (AZ)\n"
    "      VVA    view elevation (90)\n"
    "      H      height of the focal point (2 x columns x DX)\n"
    "      XC     column of the focal point (centre)\n"
    "      YC     row of the focal point (centre)\n"
    "      P      power of the lobe (1.0)\n"
    "      OFF    offset (0.0)\n"
    "      GAIN   share of the lobe (0.5)\n"
    "      IMG    image to be calibrated (the calibrated image)\n"
    "      CALIB  calibrated image\n"
    "      CB     band to be calibrated (all)\n"
    "      FB     feedback of the calibration (-0.5)\n"
    "      M      multi-central projection (0)\n";

constexpr double kDegree = 3.141592653589793 / 180;

// Bands are 0-based here and 1-based on the command line; a calibBand of -1 means that no single
// band was chosen.
struct GdemJob {
  ImageHold dem, shade, source, calib;
  int demBand = 0, shadeBand = 0, calibBand = -1;
  int rows = 0, columns = 0;
  bool multiCentral = false, average = true, writeBack = false;
  float dy = 1, yc = 0, feedback = -0.5f;
  ReliefGeometry g;
};

// Opens an image by ID, or creates it like from (in its own file type) when there is one.
ImageHold openOrCreateLike(const char* id, const ImageHead* from) {
  constexpr const char* kMessage = "Error in open %s.\n";
  if (from == nullptr) return openImage(id, kMessage);
  const auto describe = [&] {
    return newHead(*from, id, from->pixelType, ownFileType(from->imageType), from->bands);
  };
  return openOrCreate(id, describe, true, kMessage);
}

// The order matters: the -img source comes before the calibrated image, which takes its shape from
// it when created, and the shade image comes last because it takes its shape from the DEM or else
// from the calibrated image.
void openImages(GdemJob& job, Options& o) {
  const char* demId = o.has("-dem") ? o.get("-dem") : o.get("-in");
  const char* shadeId = o.has("-shade") ? o.get("-shade") : o.get("-out");
  if (const char* img = o.get("-img")) job.source = openImage(img, "Error in open %s.\n");
  if (const char* calib = o.get("-calib")) {
    job.calib = openOrCreateLike(calib, job.source ? &job.source.head() : nullptr);
    if (job.calib.head().paletteSize > 0) appFail("Index image can not be calibarated.\n");
    if (o.has("-cb")) {
      job.calibBand = o.integer("-cb", 0) - 1;
      if (job.calibBand < 0 || job.calibBand >= job.calib.head().bands) {
        appFail("Invalid band of the image to be calibarated\n");
      }
    }
  }
  if (demId != nullptr) {
    job.dem = openImage(demId, "Error in open %s.\n");
    if (job.dem.head().paletteSize > 0) appFail("Index image is not supported.\n");
  }
  if (shadeId != nullptr) {
    const ImageHead* from = job.dem ? &job.dem.head() : job.calib ? &job.calib.head() : nullptr;
    job.shade = openOrCreateLike(shadeId, from);
    if (job.shade.head().paletteSize > 0) appFail("Index image is not supported.\n");
  }
  if (!job.shade && !job.calib) appFail("output image file(s) missing.\n");
  if (job.dem && job.dem.get() == job.shade.get())
    appFail("DEM image should not be the same as the shade image.\n");
}

// The DEM comes first, since gdem reads rows and columns of this size from it. The last return
// always has a shade image, because openImages refuses a job with neither output.
const ImageHead& baseHead(const GdemJob& job) {
  if (job.dem) return job.dem.head();
  if (job.calib) return job.calib.head();
  if (job.source) return job.source.head();
  return job.shade.head();
}

void chooseBands(GdemJob& job, Options& o) {
  int d = 1, s = 1;
  // Both numbers are needed, the DEM band first: 2:1 reads the second DEM band and writes the
  // first shade band. Without a DEM the first number must be 1.
  if (const char* b = o.get("-b")) {
    if (std::sscanf(b, "%d:%d", &d, &s) != 2) appFail("Error in band specification.\n");
  }
  if (d < 1 || (job.dem && d > job.dem.head().bands) || (!job.dem && d != 1)) {
    appFail(format("Invalid DEM image band:%d\n", d));
  }
  if (s < 1 || (job.shade && s > job.shade.head().bands)) appFail(format("Invalid shade image band:%d\n", s));
  job.demBand = d - 1;
  job.shadeBand = s - 1;
}

void chooseModel(GdemJob& job, const char* op, float h, float dx) {
  ReliefGeometry& g = job.g;
  const std::string word = op != nullptr ? op : "LAMBERT";
  const char* names[] = {"LAMBERT", "SINE", "TANG", "SL", "HL"};
  // The position in names becomes the model number, so the order has to match the model constants.
  // Words are compared whole, so HLE30 does not stop at HL and reaches the prefix test below.
  for (int m = 0; m < 5; ++m) {
    if (word == names[m]) {
      g.model = m;
      return;
    }
  }
  if (word.rfind("HLE", 0) != 0) appFail("Unknown operation.\n");
  g.model = kHotspotE;
  float angle = 0;
  // HLE30 gives 30 degrees and a sine of 0.5. A bare HLE takes the angle whose tangent is the
  // focal height over half the image width: with the default height of 2 x columns x dx and an
  // even column count that is atan(4), about 76 degrees.
  const double lobe = std::sscanf(word.c_str() + 3, "%f", &angle) == 1
                          ? angle * kDegree
                          : std::atan(h / (static_cast<float>(job.columns / 2) * dx));
  g.lobeSine = static_cast<float>(std::sin(lobe));
}

GdemJob parseGdem(Options& o) {
  GdemJob job;
  openImages(job, o);
  const ImageHead& base = baseHead(job);
  job.rows = base.rows;
  job.columns = base.columns;
  float dx = static_cast<float>(o.real("-dx", base.dx));
  job.dy = static_cast<float>(o.real("-dy", base.dy));
  // A cell size of 0 counts as one ground unit.
  if (dx == 0) dx = 1;
  if (job.dy == 0) job.dy = 1;
  const float az = static_cast<float>(o.real("-az", 135)), va = static_cast<float>(o.real("-va", 45));
  // Without a DEM the vertical scale defaults to 0, so both slope factors below become 0 as well.
  const float zs = static_cast<float>(o.real("-zs", job.dem ? 1.0 : 0.0));
  ReliefGeometry& g = job.g;
  g.power = static_cast<float>(o.real("-p", 1));
  g.offset = static_cast<float>(o.real("-off", 0));
  g.gain = static_cast<float>(o.real("-g", 0.5));
  chooseBands(job, o);
  job.writeBack = o.integer("-u", 0) != 0;
  g.scale = static_cast<float>(o.real("-s", 255));
  job.average = o.integer("-avg", 1) != 0;
  const float vaz = static_cast<float>(o.real("-vaz", az)), vva = static_cast<float>(o.real("-vva", 90));
  g.h = static_cast<float>(o.real("-h", 2.0 * job.columns * dx));
  g.xc = static_cast<float>(o.real("-xc", (job.columns - 1) / 2.0));
  job.yc = static_cast<float>(o.real("-yc", (job.rows - 1) / 2.0));
  job.multiCentral = o.integer("-m", 0) != 0;
  job.feedback = static_cast<float>(o.real("-fb", -0.5));
  chooseModel(job, o.get("-op"), g.h, dx);
  g.dx = dx;
  g.gx = -2 * zs / dx;
  g.gy = 2 * zs / job.dy;
  const double a = az * kDegree, e = va * kDegree, va2 = vaz * kDegree, ve = vva * kDegree;
  // Unit vectors towards the sun and the viewer, with the azimuth counted from +y towards +x. The
  // sun's defaults, 135 and 45, give Lx 0.5, Ly -0.5 and Lz about 0.707.
  g.Lx = static_cast<float>(std::cos(e) * std::sin(a));
  g.Ly = static_cast<float>(std::cos(e) * std::cos(a));
  g.Lz = static_cast<float>(std::sin(e));
  g.Vx = static_cast<float>(std::cos(ve) * std::sin(va2));
  g.Vy = static_cast<float>(std::cos(ve) * std::cos(va2));
  g.Vz = static_cast<float>(std::sin(ve));
  return job;
}

// Without -img the calibrated image is its own source and is changed in place, so a second run
// adds the correction again.
void calibrateRow(GdemJob& job, int r, std::span<const float> shade, std::vector<float>& line) {
  RAMImage* source = job.source ? job.source.get() : job.calib.get();
  RAMImage* calib = job.calib.get();
  if (r >= source->imageHead.rows || r >= calib->imageHead.rows) return;
  const int bands = std::min(source->imageHead.bands, calib->imageHead.bands);
  const int w = std::min({job.columns, source->imageHead.columns, calib->imageHead.columns});
  for (int b = 0; b < bands; ++b) {
    if (job.calibBand >= 0 && b != job.calibBand) continue;
    getFloatBILData(source, r, 0, w, b, line.data());
    // With the defaults a pixel of 40 under a shade of 200 becomes 40 - 100 + 255 = 195; a
    // negative feedback lowers the result where the shade is bright.
    for (int c = 0; c < w; ++c) line[c] = line[c] + job.feedback * shade[c] + job.g.scale;
    putFloatBILData(calib, r, 0, w, b, line.data());
  }
}

void gdem(GdemJob& job) {
  const int w = job.columns;
  std::vector<float> previous(w, 0), current(w, 0), model(w), previousModel(w), out(w), line(w);
  // Row 0 is loaded as its own predecessor, so the first row sees no height difference between
  // rows. Without a DEM both height buffers stay zero, which is the flat surface.
  if (job.dem) getFloatBILData(job.dem.get(), 0, 0, w, job.demBand, previous.data());
  Meter meter("gdem", job.rows);
  for (int r = 0; r < job.rows; ++r) {
    // Offset from the focal row in ground units, positive above it: with yc 2 and dy 10, row 0
    // gives 20 and row 4 gives -20. In multi-central mode every row gets the value of row 0.
    const float Y = job.dy * (job.multiCentral ? job.yc : job.yc - static_cast<float>(r));
    if (job.dem) getFloatBILData(job.dem.get(), r, 0, w, job.demBand, current.data());
    reliefRow(job.g, previous, current, Y, model);
    // The first row is averaged with itself, as there is no model row above it.
    if (r == 0) previousModel = model;
    if (job.average) {
      averageRows(previousModel, model, out);
    } else {
      out = model;
    }
    if (job.shade && r < job.shade.head().rows)
      putFloatBILData(job.shade.get(), r, 0, w, job.shadeBand, out.data());
    if (job.calib) calibrateRow(job, r, out, line);
    std::swap(previous, current);
    std::swap(previousModel, model);
    meter.advance(r + 1);
  }
  if (job.shade) {
    // The scan wrote a single band of the shade image, so the reset is limited to it; calibration
    // may have changed several bands, so no band list is passed there.
    const int band = job.shadeBand;
    resetHistograms(job.shade.get(), std::span<const int>(&band, 1));
    finishOutput(job.shade.get(), 2);
  }
  if (job.calib) {
    resetHistograms(job.calib.get());
    finishOutput(job.calib.get(), 2);
  }
  meter.finish();
}

}  // namespace

}  // namespace vorn

using namespace vorn;

// -in and -out are accepted as other names for -dem and -shade, which win when both are given.
extern "C" VORN_EXPORT int gdemAp(const char* prog, int argc, const char** argv) {
  return runApplication(prog, argc, argv, kUsage,
                        {"-dem", "-in", "-shade", "-out", "-img", "-calib", "-cb",  "-b",   "-dx",
                         "-dy",  "-zs", "-op",    "-az",  "-va",  "-vaz",   "-vva", "-h",   "-xc",
                         "-yc",  "-m",  "-p",     "-off", "-g",   "-s",     "-fb",  "-avg", "-u"},
                        [](Options& o) {
                          GdemJob job = parseGdem(o);
                          gdem(job);
                        });
}
