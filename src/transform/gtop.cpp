// rimage gtop: a ground image (with or without a DEM) to a polar image, a polar image back to
// ground or to a central-perspective view, and a ground image to a perspective view and back,
// seen from a focal point looking at a target.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "apps/application.h"
#include "core/bands.h"
#include "core/console.h"
#include "store/store.h"
#include "transform/entries.h"
#include "transform/gtop.h"
#include "transform/perspective.h"
#include "vorn/numeric.h"

namespace vorn {

namespace {

// Turns the command's options into a GtopRun, opens or creates the output and hands the run to one
// of eight conversion functions. The order inside parseGtop matters: the mode depends on the
// input's map type, the output's description on the mode and the focal point, and the band pairs
// on the output actually opened. Once parsing is done, gtopAp settles where the input samples are
// read from, then runs the mode. A polar output carries its focal point and ground size in its
// header, and a later run from polar to ground reads them back from there.
constexpr const char* kUsage =
    "Usage: %s -in IN -out OUT -dem DEM -tx TX -ty TY -tz TZ -xc XC -yc YC -zc ZC -ro RO -zs ZS -nr NR -nc "
    "NC -b B "
    "-rs RS -hrs HRS -nbands NB -pixel PIXEL -ov OV -op OP -gp GP -off OFF\n"
    "      IN     input image ID (a ground image or a polar image)\n"
    "      OUT    output image ID\n"
    "      DEM    digital elevation model, same size as the input\n"
    "      TX     x of the target (def: (columns-1)/2)\n"
    "      TY     y of the target (def: (rows-1)/2)\n"
    "      TZ     height of the target (def: 0)\n"
    "      XC     x of the focal point (def: columns/2)\n"
    "      YC     y of the focal point (def: rows/2)\n"
    "      ZC     height of the focal point (def: 4096)\n"
    "      RO     parameters of the image focal plane\n"
    "      ZS     scale of the DEM values (def: 1)\n"
    "      NR     rows of a new output\n"
    "      NC     columns of a new output\n"
    "      B      band pairs (def: 1:1,2:2...)\n"
    "      RS     resampling method: NN or BI: (def: NN)\n"
    "      HRS    resampling method of the DEM: NN or BI (def: NN)\n"
    "      NB     bands of a new output\n"
    "      PIXEL  pixel type of a new output\n"
    "      OV     flag of over writing output image: Y or N (def: N)\n"
    "      OP     option: ORTHOR, GTOP3D, GFP3D, GTOGR\n"
    "      GP     resampling gap (0.5-1.0) def: 0.9.\n"
    "      OFF    output offset (offx,offy)\n";

bool isPolarMap(int mapType) {
  // Map types 1 to 61 count as ground, so 0 and 62 both make the input a polar image.
  return mapType < 1 || mapType > 61;
}

int resamplingOf(const Options& options, const char* name) {
  const int k = options.keyword(name, {"NN", "BI"}, 0, true);
  if (k < 0) appFail("Invalid resampling option.\n");
  // The keyword index starts at 0, so NN becomes 1 and BI becomes 2, the codes the run carries.
  return k + 1;
}

// The ground-input modes by -op, with and without a DEM.
int groundMode(const char* op, bool withDem) {
  const std::string word = op != nullptr ? op : "";
  // A missing -op picks GFP3D with a DEM and GTOGR without one. A word of the other group is
  // refused: GTOP3D without a DEM falls through to the failure below.
  if (withDem) {
    if (op == nullptr || word == "GFP3D") return kGfp3D;
    if (word == "POLAR") return kPolarDem;
    if (word == "ORTHOR") return kOrthor;
    if (word == "GTOP3D") return kGtop3D;
  } else {
    if (op == nullptr || word == "GTOGR") return kGtogr;
    if (word == "POLAR") return kPolar;
  }
  appFail("Invalid option.\n");
}

ImageHead outputTemplate(GtopRun& run, const Options& options) {
  const ImageHead& ih = run.input.head();
  const char* out = options.get("-out");
  const std::string name = out != nullptr ? out : "";
  const int imageType = options.has("-imgid") ? parseImgID(options.get("-imgid")) : IMG_BIP;
  const int pixelType = options.has("-pixel") ? parsePixelID(options.get("-pixel")) : ih.pixelType;
  const int bands = options.has("-nbands") ? options.integer("-nbands", 0) : ih.bands;
  ImageHead head = ih;
  head.imageType = imageType;
  const bool polar = isPolarMap(ih.mapType);
  if (polar) {
    // Without -nr and -nc the result takes the ground size recorded in the polar header, not the
    // size of the polar image itself.
    head.rows = options.has("-nr") ? options.integer("-nr", 0) : run.groundRows;
    head.columns = options.has("-nc") ? options.integer("-nc", 0) : run.groundColumns;
    head.top = head.left = 0;
    head.x0 = head.y0 = 0;
    head.dx = head.dy = 1;
    head.mapType = MAP_GRID;
  } else {
    static constexpr int kTypes[] = {IMG_BSQ, IMG_BIL, IMG_BIP, IMG_MBSQ, IMG_MBIL, IMG_MBIP};
    if (std::find(std::begin(kTypes), std::end(kTypes), imageType) == std::end(kTypes))
      appFail("A valid imgid should be BIP or BIL or BSQ\n");
    head.rows = options.has("-nr") ? options.integer("-nr", 0) : ih.rows;
    head.columns = options.has("-nc") ? options.integer("-nc", 0) : ih.columns;
    // These fields hold the focal point and the ground's rows and columns rather than a map
    // position. chooseMode reads the same four back when the image returns as a polar input, so
    // the two places must agree.
    head.x0 = run.xc;
    head.y0 = run.yc;
    head.top = ih.rows;
    head.left = ih.columns;
    head.mapType = run.mode == kPolar || run.mode == kPolarDem ? MAP_POLAR : MAP_GRID;
  }
  if (imageType < 0 || pixelType < 1 || bands < 1 || head.rows < 1 || head.columns < 1)
    appFail(format("Error in open %s.\n", name.c_str()));
  head.dataOffset = 1120;
  head.paletteSize = 0;
  return newHead(head, name.c_str(), pixelType, imageType, bands);
}

void openOutput(GtopRun& run, const Options& options, ImageHead head) {
  const char* out = options.get("-out");
  if (out == nullptr) appFail("output file missing.\n");
  int err = 0;
  ImageHold existing = tryOpenImage(out, &err);
  // Without -ov Y an existing image is written into as it stands and the template head is dropped.
  // The four modes listed here then take their output size from that image; the others keep the
  // rows and columns of the template.
  if (existing && !run.overwrite) {
    run.output = std::move(existing);
    if (run.mode == kPolar || run.mode == kPolarDem || run.mode == kGtop3D || run.mode == kGfp3D) {
      run.outRows = run.output.head().rows;
      run.outColumns = run.output.head().columns;
    }
    return;
  }
  // Recreating the file would destroy samples that are still to be read, so a run with -ov Y may
  // not name its input or its DEM as output.
  if (existing && (existing.get() == run.input.get() || existing.get() == run.dem.get()))
    appFail(format("Error in open %s.\n", out));
  // existing stays in scope to the end of the function, so the record behind this pointer is still
  // held when it is compared and updated below.
  RAMImage* before = existing.get();
  run.output = createImageFile(head, run.overwrite, format("Error in open %s.\n", out).c_str());
  // An output that was open keeps its record: give it the new description and tell its views.
  if (run.output.get() == before && !sameHead(before->imageHead, head)) {
    if (updateRAMImage(head.path, &head, before, &err) == nullptr)
      appFail(format("Error in open %s.\n", out), err);
    updateClient(before, nullptr, 1);
  }
}

// Derives the focal point from the target and the angles, replacing what -xc, -yc and -zc gave.
// The target and the mode must be set before the call, and the output template must be built after
// it.
void readOrientation(GtopRun& run, const char* text) {
  double e = 0, g = 0, f = 0, h = 0;
  char tail = 0;
  if (std::sscanf(text, "%lf,%lf,%lf,%lf%c", &e, &g, &f, &h, &tail) < 4)
    appFail("Error in parsing orientation params.\n");
  rotateKernel(run.M, 0, 0);
  rotateKernel(run.M, 2, f);
  rotateKernel(run.M, 3, g);
  rotateKernel(run.M, 4, e);
  // N = Mᵀ: its third column is the view axis.
  const double n2 = run.M[6], n5 = run.M[7], n8 = run.M[8];
  // The focal point lies h away from the target along the third row of M. If that row is (0, 0,
  // 1), with h = 1000 and tz = 0, then zc = 1000, vz = −1000 and vx = vy = 0, a view straight
  // down.
  run.zc = n8 * h + run.tz;
  run.vz = run.tz - run.zc;
  run.vx = h * n2;
  run.vy = h * n5;
  run.xc = run.tx - run.vx;
  run.yc = run.ty - run.vy;
  run.R = h;
  run.e = e;
  run.g = g;
  run.f = f;
  // For these two modes the line of sight alone describes the view: rotateConfig works from the
  // new vector, and the g read from the text is dropped.
  if (run.mode == kGtop3D || run.mode == kGfp3D) {
    run.R = rotateConfig(run.M.data(), run.vx, run.vy, -run.vz, &run.e, &run.f);
    run.g = 0;
  }
  run.oriented = true;
}

// The mode and the ground it works on: a polar input is a view whose ground grid and centre
// its description records; any other input is the ground itself, over an optional DEM.
void chooseMode(GtopRun& run, const Options& options, bool zcGiven) {
  const ImageHead& ih = run.input.head();
  const char* op = options.get("-op");
  if (isPolarMap(ih.mapType)) {
    if (op != nullptr && std::strcmp(op, "PTOG") != 0) appFail("Invalid option\n");
    // For a polar input the mere presence of -zc selects the perspective view; its default of 4096
    // does not.
    run.mode = zcGiven ? kPtogView : kPtog;
    run.xc = ih.x0;
    run.yc = ih.y0;
    run.groundColumns = ih.left;
    run.groundRows = ih.top;
    // The defaults parseGtop set came from the polar image's own size. They are taken again from
    // the ground, so 1000 ground columns give tx = 499.5.
    run.tx = options.real("-tx", (run.groundColumns - 1) / 2.0);
    run.ty = options.real("-ty", (run.groundRows - 1) / 2.0);
    return;
  }
  run.xc = options.real("-xc", ih.columns / 2.0);
  run.yc = options.real("-yc", ih.rows / 2.0);
  run.groundColumns = ih.columns;
  run.groundRows = ih.rows;
  if (const char* dem = options.get("-dem")) {
    run.dem = openImage(dem, "Error in open %s.\n");
    // Image and DEM share one pixel grid, so a height can be read at the image's own coordinates
    // without scaling.
    if (run.dem.head().rows != ih.rows || run.dem.head().columns != ih.columns)
      appFail("DEM does not match the input image\n");
  }
  run.mode = groundMode(op, static_cast<bool>(run.dem));
}

void parseGtop(GtopRun& run, const Options& options) {
  const bool zcGiven = options.has("-zc");
  run.zc = options.real("-zc", 4096);
  const int ov = options.keyword("-ov", {"Y", "N"}, 1, true);
  if (ov < 0) appFail("Unknown over writing flag.\n");
  run.overwrite = ov == 0;
  run.zs = options.real("-zs", 1);
  // Values outside the range are pulled in rather than refused: 0.3 becomes 0.5 and 2 becomes 1.
  run.gap = std::clamp(options.real("-gp", 0.9), 0.5, 1.0);
  run.resampling = resamplingOf(options, "-rs");
  run.demResampling = resamplingOf(options, "-hrs");
  const char* in = options.get("-in");
  if (in == nullptr) appFail("Input image file missing.\n");
  run.input = openImage(in, "Error in open %s.\n");
  const ImageHead& ih = run.input.head();
  if (ih.paletteSize > 0) appFail("Index image is not supported.\n");
  run.tx = options.real("-tx", (ih.columns - 1) / 2.0);
  run.ty = options.real("-ty", (ih.rows - 1) / 2.0);
  run.tz = options.real("-tz", 0);
  chooseMode(run, options, zcGiven);
  run.vx = run.tx - run.xc;
  run.vy = run.ty - run.yc;
  run.vz = run.tz - run.zc;
  // The height goes in as zc − tz, the opposite sign of vz, so it is positive when the focal point
  // is above the target.
  run.R = rotateConfig(run.M.data(), run.vx, run.vy, run.zc - run.tz, &run.e, &run.f);
  // The orientation places the focal point, which a new polar output records.
  if (const char* ro = options.get("-ro")) readOrientation(run, ro);
  const ImageHead head = outputTemplate(run, options);
  run.outRows = head.rows;
  run.outColumns = head.columns;
  openOutput(run, options, head);
  // The pairs are matched against the opened output, whose band count can differ from -nbands when
  // an existing image is reused. Both lists grow together, so entry i of one belongs to entry i of
  // the other.
  for (const BandPair& p : bandPairs(ih.bands, run.output.head().bands, options.get("-b"))) {
    run.inBands.push_back(p.in);
    run.outBands.push_back(p.out);
  }
  run.angle = gtopParams(0, 0, run.groundColumns - 1, run.groundRows - 1, run.xc, run.yc, &run.rMin,
                         &run.rMax, &run.tMin, &run.tMax);
  // Over a DEM these two modes get half the radius range again at the far end: rMin = 100 and rMax
  // = 500 give rMax = 700.
  if (run.mode == kPolarDem || run.mode == kGtop3D) run.rMax += (run.rMax - run.rMin) / 2;
  if (const char* off = options.get("-off")) {
    if (std::sscanf(off, "%f,%f", &run.offx, &run.offy) != 2) appFail("Error parsing output image center.\n");
  }
}

int runMode(GtopRun& run) {
  switch (run.mode) {
    case kPolar:
      return gtopConvert(run);
    case kPolarDem:
      return gtopConvertDem(run, run.output.get());
    case kPtog:
      return ptogConvert(run);
    case kPtogView:
      return ptogConvertR(run);
    case kGtop3D:
      return gtop3D(run);
    case kGfp3D:
      return centerProjection(run);
    case kGtogr:
      return rOrient(run);
    // Of the eight modes only kOrthor has no case of its own and arrives here.
    default:
      return orthorC(run);
  }
}

}  // namespace

int pairCount(const GtopRun& run) {
  return static_cast<int>(run.inBands.size());
}

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int gtopAp(const char* prog, int argc, const char** argv) {
  return runApplication(
      prog, argc, argv, kUsage,
      {"-in", "-out",    "-dem",   "-zs",    "-xc", "-yc",  "-zc", "-tx", "-ty", "-tz", "-nr", "-nc",
       "-b",  "-nbands", "-imgid", "-pixel", "-rs", "-hrs", "-ov", "-op", "-ro", "-gp", "-off"},
      [](Options& options) {
        vorn::GtopRun run;
        parseGtop(run, options);
        run.source = run.input.get();
        // An output that is also the input would be changed while the mode still reads it, so the
        // samples are copied first and source points at the copy. The snapshot belongs to run and
        // lives as long as the mode needs it.
        if (run.input.get() == run.output.get() || run.dem.get() == run.output.get()) {
          run.snapshot = snapshotImage(run.input.get());
          run.source = run.snapshot.get();
        }
        if (runMode(run) == 0) appFailReported();  // each mode names its failure
        finishOutput(run.output.get(), 2);
      });
}
