// rimage dist: the distance in pixels from every pixel of a class image to the nearest pixel of
// a selected class, as bytes capped at 255, by a downward and an upward pass of row scans.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/dist_rows.h"
#include "analysis/entries.h"
#include "apps/application.h"
#include "apps/hold.h"
#include "core/meter.h"
#include "store/convert_kernels.h"
#include "vorn/core.h"

namespace vorn {

namespace {

constexpr const char* kUsage =
    "Usage: %s -in IN -out OUT -b BAND -c CLASS -blur BLUR\n"
    "    where\n"
    "    IN         the input file.\n"
    "    OUT        the output file.\n"
    "    BAND       the band number (def: 1).\n"
    "    CLASS      the class number(s) n1,n2,....\n"
    "    BLUR       the gain of bluring.\n";

struct DistJob {
  ImageHold input, output;
  int band = 0, rows = 0, columns = 0;
  std::array<uint8_t, 256> selected{};  // 1 for a selected class value
  float blur = 0;
  EnvelopeWork envelope;  // row work of the fast scan
};

ImageHold openOutput(const char* id, const ImageHead& input) {
  const auto describe = [&] {
    ImageHead head = newHead(input, id, PIXEL_BYTE, IMG_DIB, 1);
    head.paletteSize = 256;
    for (int q = 0; q < 256; ++q) {
      head.palette[q][0] = static_cast<unsigned char>((256 - q) % 256);
      head.palette[q][1] = head.palette[q][2] = 0;
    }
    return head;
  };
  return openOrCreate(id, describe, false, "Error in DIST - open: %s\n");
}

void parseClasses(DistJob& job, const char* text) {
  for (const std::string_view item : splitWords(text, ", \t")) {
    const auto range = readRange(item);
    if (!range) appFail("Error in parsing class definition.\n");
    const auto [lo, hi] = *range;
    if (lo < 0 || hi < lo || hi > 255) appFail("Illigal class definition.\n");
    for (int v = lo; v <= hi; ++v) job.selected[v] = 1;
  }
}

DistJob parseDist(Options& o) {
  DistJob job;
  const char* in = o.get("-in");
  if (in == nullptr) appFail("Input image file missing!\n");
  job.input = openImage(in, "Error in DIST - open:%s\n");
  const int bands = job.input.head().bands;
  job.band = o.integer("-b", 1) - 1;
  if (job.band < 0 || job.band >= bands) appFail(format("band is out of range (1 to %d).\n", bands));
  const char* out = o.get("-out");
  if (out == nullptr) appFail("Missing output image file!\n");
  if (std::strcmp(in, out) == 0) appFail("Illegal output file.\n");
  job.output = openOutput(out, job.input.head());
  if (job.output.get() == job.input.get()) appFail("Illegal output file.\n");
  const char* classes = o.get("-c");
  if (classes == nullptr) appFail("Missing class number!");
  parseClasses(job, classes);
  job.blur = static_cast<float>(o.real("-blur", 0));
  job.rows = job.input.head().rows;
  job.columns = job.input.head().columns;
  return job;
}

void updateVertical(DistJob& job, int row, std::vector<uint8_t>& classes, std::span<int32_t> vertical) {
  getByteBILData(job.input.get(), row, 0, job.columns, job.band, classes.data());
  // The class values become 1 (selected) or 0 first, so that the update vectorises.
  mapBytes(classes.data(), classes.size(), job.selected.data());
  descendColumns(classes.data(), vertical.data(), job.columns);
}

// Walks the rows downward, then upward, keeping each column's vertical distance to the nearest
// selected pixel met so far: down(r, vertical) on every row going down, then up(r, vertical) on
// every row going up, which answers the row of the distance image. Going up, rise(r, vertical)
// updates the distances for row r.
template <class Down, class Rise, class Up>
void walkRows(DistJob& job, Down down, Rise rise, Up up) {
  const int rows = job.rows, w = job.columns;
  std::vector<uint8_t> classes(w);
  std::vector<int32_t> vertical(w, kFarDistance);
  Meter meter("dist", 2.0 * rows);
  for (int r = 0; r < rows; ++r) {
    updateVertical(job, r, classes, vertical);
    down(r, std::span<const int32_t>(vertical));
    meter.advance(r + 1);
  }
  std::fill(vertical.begin(), vertical.end(), kFarDistance);
  RAMImage* out = job.output.get();
  const int outRows = std::min(rows, out->imageHead.rows);
  for (int r = rows - 1; r >= 0; --r) {
    rise(r, std::span<int32_t>(vertical));
    const uint8_t* d = up(r, std::span<const int32_t>(vertical));
    if (r < outRows) putByteBILData(out, r, 0, w, 0, d);
    meter.advance(2.0 * rows - r);
  }
}

// The blur draws one random number a pixel in scan order, so it keeps both scans of every row:
// downward on the distances above, upward on those below, each pixel the smaller result.
void distCalcBlurred(DistJob& job) {
  const size_t w = static_cast<size_t>(job.columns);
  std::vector<uint8_t> plane(static_cast<size_t>(job.rows) * w, 255), classes(w);
  walkRows(
      job,
      [&](int r, std::span<const int32_t> vertical) {
        rowDistances(vertical, {&plane[r * w], w}, job.blur);
      },
      [&](int r, std::span<int32_t> vertical) { updateVertical(job, r, classes, vertical); },
      [&](int r, std::span<const int32_t> vertical) {
        rowDistances(vertical, {&plane[r * w], w}, job.blur);
        return &plane[r * w];
      });
}

// Without blur: the downward pass keeps each pixel's vertical distance to the nearest selected
// pixel above (saturated, so a byte), and the upward pass scans each row once on the nearer of
// the two. The minimum over both directions of the rounded distances is the rounded distance of
// the minimum, so the result is that of one scan a direction, at half the scans. A pixel is
// selected where its distance from above is 0, so the upward pass reads no class row again.
void distCalcOnce(DistJob& job) {
  const size_t w = static_cast<size_t>(job.columns);
  std::vector<uint8_t> above(static_cast<size_t>(job.rows) * w), d(w);
  std::vector<int32_t> nearer(w);
  walkRows(
      job,
      [&](int r, std::span<const int32_t> vertical) {
        narrowColumns(vertical.data(), &above[r * w], job.columns);
      },
      [&](int r, std::span<int32_t> vertical) {
        riseColumns(&above[r * w], vertical.data(), nearer.data(), job.columns);
      },
      [&](int, std::span<const int32_t>) {
        std::fill(d.begin(), d.end(), 255);
        rowDistancesFast(nearer, d, job.envelope);
        return d.data();
      });
}

void distCalc(DistJob& job) {
  if (job.blur != 0) {
    distCalcBlurred(job);
  } else {
    distCalcOnce(job);
  }
  meterSet("dist", 1.0f);
  const int band = 0;
  RAMImage* out = job.output.get();
  resetHistograms(out, std::span<const int>(&band, 1));
  finishOutput(out, 2);
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int gdistAp(const char* prog, int argc, const char** argv) {
  return runApplication(prog, argc, argv, kUsage, {"-in", "-out", "-b", "-c", "-blur"}, [](Options& o) {
    DistJob job = parseDist(o);
    distCalc(job);
    meterReset();
  });
}
