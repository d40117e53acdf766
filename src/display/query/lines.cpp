// The line, profile and section queries: runs of one band's values along a row, a column, a
// line at an angle or between two points, optionally normalised or read through the palette.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/failure.h"
#include "core/utility.h"
#include "display/configure/stats.h"
#include "display/query/query.h"

namespace vorn {
namespace {

// Samples one band along a straight run and appends the values as text to the interpreter's
// result. The row, column, profile and section commands share one path: they parse their words,
// let selectBand settle the band, palette component and statistics, fill a float vector through an
// image reader, and hand both to printValues. Palette lookup and normalisation happen only at
// print time, so the readers deliver plain band values.
constexpr int kNearest = 1, kBilinear = 2;

// What a band number selects: the band read, the palette component printed (0 the value) and
// the statistics index of its normalisation.
struct Selection {
  int band = 0;
  int component = 0;
  int statsIndex = 0;
  bool normalize = false;
  double mean = 0, std = 0;
};

Selection selectBand(GimgMaster* m, RAMImage* image, long number, bool normalize) {
  Selection s;
  // The upper bound keeps the number within int before the cast, and the lower one keeps b - 1
  // from going negative in the modulo below.
  const int b = static_cast<int>(std::clamp<long>(number, 1, 1L << 30));  // below 1 counts as 1
  const int bands = std::max(image->imageHead.bands, 1);
  if (paletteView(m)) {
    // In a palette view the numbers cycle by four: 1, 2 and 3 pick the colour components with
    // statistics index 0 to 2, while 4 gives component 0, the index value itself, with statistics
    // index -1. Number 6 therefore picks component 2.
    s.component = b % 4;
    s.band = indexBand(m, image);
    s.statsIndex = s.component - 1;
  } else {
    // A layer band set on the view overrides the requested number. Both count from 1 and wrap, so
    // number 5 on a 3-band image reads 0-based band 1.
    s.band = m->layerBand >= 1 ? (m->layerBand - 1) % bands : (b - 1) % bands;
    s.statsIndex = s.band;
  }
  s.normalize = normalize;
  if (normalize) {
    Hist* hists = ramImageHist(image, 0, 4, 4);
    if (hists == nullptr) fail("Error in image histogram calculation");
    GimgStats stats;
    GimgCalcStats(m, hists, s.statsIndex, &stats);
    s.mean = stats.mean;
    s.std = stats.std;
  }
  return s;
}

int sampleCount(const char* word) {
  // atol gives 0 for a word that is no number, so such a word counts as one sample. The limit is
  // tested on the long, before the narrowing return.
  const long n = std::atol(word);
  if (n > kMaxSamples) fail("Memory allocation error");
  return n < 1 ? 1 : static_cast<int>(n);
}

void printValues(GimgMaster* m, const Selection& s, const std::vector<float>& values) {
  std::string out;
  out.reserve(values.size() * 8);
  for (float v : values) {
    double value = v;
    // The sample is a palette index here, so it is rounded and held to 0..255 before it picks an
    // entry.
    if (s.component > 0) value = m->head.palette[std::clamp(roundHalfAway(v), 0, 255)][s.component - 1];
    if (s.normalize) {
      // A band without spread cannot be divided by its deviation, so its samples print as zero.
      if (s.std == 0) {
        out += "0.000 ";
        continue;
      }
      value = (value - s.mean) / s.std;
    }
    appendf(out, "%-.3f ", value);
  }
  appendResult(m->interp, out);
}

}  // namespace
}  // namespace vorn

using namespace vorn;

extern "C" {

int gimgPrintLine(GimgMaster* m, int direction, int argc, const char** argv) {
  if (argc < 6 || argc > 7)
    fail(std::string("Usage: \"") + argv[0] + " " + argv[1] + " band x y n [normalize]\"");
  RAMImage* image = queryImage(m);
  const bool normalize = argc == 7;
  if (normalize && std::string_view(argv[6]) != "normalize")
    fail(std::string("Unknown pixel type: ") + argv[6]);
  const int n = sampleCount(argv[5]);
  int column = 0, row = 0;
  queryPoint(m, argv[3], argv[4], &column, &row);
  const Selection s = selectBand(m, image, std::atol(argv[2]), normalize);
  std::vector<float> values(static_cast<size_t>(n));
  if (direction == 0) {
    getFloatBILData(image, row, column, n, s.band, values.data());
  } else {
    for (int i = 0; i < n; ++i) {
      // Rows past the bottom give 0 and are not fetched: on a 100-row image, row 98 with n = 4
      // prints two samples and two zeros. The sum is 64-bit so that a long run cannot overflow
      // int.
      const long long r = static_cast<long long>(row) + i;
      values[i] =
          r < image->imageHead.rows ? getFloatPixelValue(image, column, static_cast<int>(r), s.band) : 0;
    }
  }
  printValues(m, s, values);
  return TCL_OK;
}

int gimgPrintProfile(GimgMaster* m, int argc, const char** argv) {
  RAMImage* image = queryImage(m);
  if (argc < 6 || argc > 11) {
    fail(std::string("Usage: ") + argv[0] + " " + argv[1] + " band x y n [alpha step offset op normalize]");
  }
  const bool normalize = argc > 10 && std::string_view(argv[10]) == "normalize";
  // Bilinear is the default, and a word other than exactly "BI" selects nearest.
  const int mode = argc > 9 && std::string_view(argv[9]) != "BI" ? kNearest : kBilinear;
  const char* offsetWord = argc > 8 ? argv[8] : "auto";
  const double step = argc > 7 ? std::atof(argv[7]) : 1.0;
  const float alpha = argc > 6 ? static_cast<float>(std::atof(argv[6])) / 180.0f * float(M_PI) : 0.0f;
  const int n = sampleCount(argv[5]);
  int column = 0, row = 0;
  queryPoint(m, argv[3], argv[4], &column, &row);
  const Selection s = selectBand(m, image, std::atol(argv[2]), normalize);
  double offset;
  if (std::string_view(offsetWord) == "pivot") {
    // -n / 2 is an integer division: n = 5 with step 0.5 gives -2 * 0.5 = -1.
    offset = static_cast<double>(-n / 2) * step;
  } else if (std::string_view(offsetWord) == "auto") {
    // Moving t along the line shifts the column by t * cos(alpha), so this is the t that reaches
    // column 0: column 100 at 60 degrees gives -200.
    offset = -static_cast<double>(column) / std::cos(static_cast<double>(alpha));
  } else {
    offset = std::atof(offsetWord);
  }
  std::vector<float> values(static_cast<size_t>(n));
  getRAMImageProfile(image, float(column), float(row), s.band, alpha, float(step), float(offset),
                     values.data(), n, mode);
  printValues(m, s, values);
  return TCL_OK;
}

int gimgPrintSection(GimgMaster* m, int argc, const char** argv) {
  RAMImage* image = queryImage(m);
  if (argc < 8 || argc > 10) {
    fail(std::string("Usage: ") + argv[0] + " " + argv[1] + " band x0 y0 x1 y1 n [op normalize]");
  }
  const bool normalize = argc > 9 && std::string_view(argv[9]) == "normalize";
  const int mode = argc > 8 && std::string_view(argv[8]) != "BI" ? kNearest : kBilinear;
  const int n = sampleCount(argv[7]);
  const Selection s = selectBand(m, image, std::atol(argv[2]), normalize);
  int band = s.band;
  std::vector<float> values(static_cast<size_t>(n));
  // The end points go to the reader as typed, without the queryPoint conversion that the line and
  // profile commands apply to x and y.
  readFloatBIPSect(image, float(std::atof(argv[3])), float(std::atof(argv[4])), float(std::atof(argv[5])),
                   float(std::atof(argv[6])), 1, &band, values.data(), n, mode);
  printValues(m, s, values);
  return TCL_OK;
}

}  // extern "C"
