// rimage section: samples of one image along a straight segment into a row, a column or the
// bands of one pixel of another image, or the reverse.
#include <algorithm>
#include <vector>

#include "apps/application.h"
#include "apps/hold.h"
#include "core/bands.h"
#include "transform/entries.h"
#include "vorn/export.h"

namespace vorn {

namespace {

constexpr const char* kUsage =
    "Usage: %s -in IN -out OUT -b B -op OP -sect SECT -row ROW|-col COL|-pix PIX -rs RSP\n"
    "where IN    input image\n"
    "      OUT   output image\n"
    "      B     band selection: i1[[:o1];i2[:o2];...]\n"
    "      OP    ISECT (segment of IN into a target of OUT) or OSECT (target of IN along a segment of OUT)\n"
    "      SECT  segment: x0,y0,x1,y1\n"
    "      ROW   target row: sc,sr,np (np pixels of row sr from column sc)\n"
    "      COL   target column: sc,sr,np (np pixels of column sc from row sr)\n"
    "      PIX   target pixel: sc,sr,np (np bands of pixel sc,sr)\n"
    "      RSP   resampling: NN (nearest) or BI (bilinear), def: NN\n";

enum Target { kRow, kColumn, kPixel };

// Everything one run needs, filled by parseSection and only read afterwards. For a row or column
// target inBands and outBands are parallel lists, entry i of one feeding entry i of the other. For
// a pixel target the segment's side holds a single band and the pixel's side np of them.
struct SectionRun {
  ImageHold input, output;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int mode = 1;  // 1 nearest, 2 bilinear, as the store's segment functions take it
  int target = kRow;
  int sc = 0, sr = 0, np = 0;
  bool inward = true;  // ISECT
  std::vector<int> inBands, outBands;
};

// Fills in the target from whichever of -row, -col and -pix is present. Precedence follows the
// table and not the command line: given -col and -row together, the row is used. Targets that lose
// are still parsed, so a malformed one ends the run even when it would not be used.
void readTarget(SectionRun& run, const Options& options) {
  const struct {
    const char* name;
    int target;
    const char* message;
  } kinds[] = {{"-row", kRow, "Invalid row specification.\n"},
               {"-col", kColumn, "Invalid col specification.\n"},
               {"-pix", kPixel, "Invalid pix specification.\n"}};
  bool found = false;
  for (const auto& kind : kinds) {
    const char* text = options.get(kind.name);
    if (text == nullptr) continue;
    const std::vector<double> v = parseNumberList(text);
    // The size is tested first, so v[2] exists when it is read. The count is compared before the
    // cast: 0.5 is refused, while 1.9 passes and becomes 1.
    if (v.size() != 3 || v[2] < 1) appFail(kind.message);
    if (found) continue;  // the first target given is the one used
    found = true;
    run.target = kind.target;
    run.sc = static_cast<int>(v[0]);
    run.sr = static_cast<int>(v[1]);
    run.np = static_cast<int>(v[2]);
  }
  if (!found) appFail("Section target missing.\n");
}

// Checks the option texts before opening either image, so a mistyped segment or target fails
// before a file is opened. The band pairs come last because they are worked out from the band
// counts of both open images.
SectionRun parseSection(const Options& options) {
  SectionRun run;
  const int op = options.keyword("-op", {"ISECT", "OSECT"}, 0, true);
  if (op < 0) appFail(format("Unknown option: %s\n", options.get("-op")));
  run.inward = op == 0;
  const int rs = options.keyword("-rs", {"NN", "BI"}, 0, true);
  if (rs < 0) appFail("Invalid resampling option.\n");
  // The keyword's position in the list, 0 for NN and 1 for BI, becomes mode 1 or 2. Reordering the
  // list would swap the two methods.
  run.mode = rs + 1;
  const char* sect = options.get("-sect");
  if (sect == nullptr) appFail("Section specification missing.\n");
  const std::vector<double> s = parseNumberList(sect);
  if (s.size() != 4) appFail("Invalid section specification.\n");
  run.x0 = static_cast<float>(s[0]);
  run.y0 = static_cast<float>(s[1]);
  run.x1 = static_cast<float>(s[2]);
  run.y1 = static_cast<float>(s[3]);
  readTarget(run, options);
  const char* in = options.get("-in");
  if (in == nullptr) appFail("Input image missing.\n");
  const char* out = options.get("-out");
  if (out == nullptr) appFail("Output image missing.\n");
  run.input = openImage(in, "Error in open: %s\n");
  run.output = openImage(out, "Error in open: %s\n");
  const auto pairs = bandPairs(run.input.head().bands, run.output.head().bands, options.get("-b"));
  if (run.target == kPixel) {
    // The pixel's bands run on from the first listed band of the side that holds the pixel.
    const BandPair first = pairs.front();
    // Bands past the end of the pixel's image are cut off. With 5 bands there, a first band of 3
    // and np = 4, np becomes min(4, 5 - 3) = 2 and bands 3 and 4 are used.
    const int from = run.inward ? first.out : first.in;
    const int bands = run.inward ? run.output.head().bands : run.input.head().bands;
    run.np = std::min(run.np, bands - from);
    for (int k = 0; k < run.np; ++k) {
      run.inBands.push_back(run.inward ? first.in : first.in + k);
      run.outBands.push_back(run.inward ? first.out + k : first.out);
    }
    // The loop gave both lists np entries. The segment is sampled in one band only, so its list is
    // cut to that one. For ISECT with first pair in 1, out 2 and np = 3, inBands ends as {1} and
    // outBands as {2, 3, 4}.
    run.inBands.resize(run.inward ? 1 : run.np);
    run.outBands.resize(run.inward ? run.np : 1);
  } else {
    for (const BandPair& pair : pairs) {
      run.inBands.push_back(pair.in);
      run.outBands.push_back(pair.out);
    }
  }
  return run;
}

// Tests one point of a target. Targets may run over an image's edge, so the two functions below
// ask this point by point and skip what lies outside.
bool onImage(const ImageHead& head, int column, int line) {
  return column >= 0 && line >= 0 && column < head.columns && line < head.rows;
}

// The target's pixels of an image, nb values each: point k at (sc + k, sr) for a row, (sc, sr + k)
// for a column; a pixel's np bands come through the band list instead.
void readTargetPixels(const SectionRun& run, RAMImage* image, std::vector<int>& bands, float* out) {
  const int nb = static_cast<int>(bands.size());
  if (run.target == kPixel) {
    if (onImage(image->imageHead, run.sc, run.sr))
      readFloatBIPData(image, run.sr, run.sc, 1, 1, nb, bands.data(), out);
    return;
  }
  // Values are interleaved, point k starting at out + k * nb. A point off the image leaves its
  // values untouched, so the zeros the caller filled the buffer with stand for it and later values
  // keep their places.
  for (int k = 0; k < run.np; ++k) {
    const int column = run.target == kRow ? run.sc + k : run.sc;
    const int line = run.target == kRow ? run.sr : run.sr + k;
    if (onImage(image->imageHead, column, line))
      readFloatBIPData(image, line, column, 1, 1, nb, bands.data(), out + k * nb);
  }
}

// The mirror of readTargetPixels with the same buffer layout. Values whose point lies off the
// image are dropped and the rest are not shifted: for a row starting at sc = -2, values 0 and 1
// are lost and value 2 lands in column 0.
void writeTargetPixels(const SectionRun& run, RAMImage* image, std::vector<int>& bands, const float* values) {
  const int nb = static_cast<int>(bands.size());
  if (run.target == kPixel) {
    if (onImage(image->imageHead, run.sc, run.sr))
      writeFloatBIPData(image, run.sr, run.sc, 1, nb, bands.data(), values);
    return;
  }
  for (int k = 0; k < run.np; ++k) {
    const int column = run.target == kRow ? run.sc + k : run.sc;
    const int line = run.target == kRow ? run.sr : run.sr + k;
    if (onImage(image->imageHead, column, line)) {
      writeFloatBIPData(image, line, column, 1, nb, bands.data(), values + k * nb);
    }
  }
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int sectRimgAp(const char* prog, int argc, const char** argv) {
  return runApplication(
      prog, argc, argv, kUsage, {"-in", "-out", "-b", "-op", "-sect", "-row", "-col", "-pix", "-rs"},
      [](Options& options) {
        SectionRun run = parseSection(options);
        // readTarget refuses counts below 1, so only the cut to the pixel image's bands can leave
        // nothing to do. The output is then left as it was.
        if (run.np <= 0) return;
        // A pixel target holds np bands of one point, a row or column np points.
        const int perPoint = run.target == kPixel ? 1 : static_cast<int>(run.inBands.size());
        // A row of 100 points with 3 band pairs needs 300 floats, three per point. A pixel target
        // with np = 4 needs 4, one per point of the segment, each going to or coming from its own
        // band. The zero fill matters for OSECT, where readTargetPixels skips points off the
        // image.
        std::vector<float> buffer(static_cast<size_t>(run.np) * perPoint, 0.0f);
        if (run.inward) {
          readFloatBIPSect(run.input.get(), run.x0, run.y0, run.x1, run.y1, perPoint, run.inBands.data(),
                           buffer.data(), run.np, run.mode);
          writeTargetPixels(run, run.output.get(), run.outBands, buffer.data());
        } else {
          readTargetPixels(run, run.input.get(), run.inBands, buffer.data());
          writeFloatBIPSect(run.output.get(), run.x0, run.y0, run.x1, run.y1, perPoint, run.outBands.data(),
                            buffer.data(), run.np, run.mode);
        }
        // outBands names the written bands in both directions, so one call serves ISECT and OSECT.
        resetHistograms(run.output.get(), run.outBands);
        finishOutput(run.output.get(), 0);
      });
}
