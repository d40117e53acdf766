// rimage draw: a polyline or a filled polygon of one value drawn into a band of an image.
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/command.h"
#include "core/failure.h"
#include "display/masks/maskcmd.h"
#include "rimage/capture.h"
#include "vorn/region.h"

namespace vorn {
namespace {

// The image's hold and the point list, given back on every path.
struct DrawHolds {
  RAMImage* image = nullptr;
  Polyg* points = nullptr;
  ~DrawHolds() {
    if (points != nullptr) polygDelete(points);
    if (image != nullptr) closeRAMImage(image, nullptr);
  }
};

}  // namespace

int rimgDraw(const RimgCall& call) {
  Tcl_Interp* interp = call.interp;
  const char** argv = call.argv;
  if (call.argc < 5 || call.argc > 7) {
    setResult(interp,
              std::string("Usage: ") + argv[0] + " " + argv[1] + " imgID graphID coordList ?value? ?band?\n");
    return TCL_OK;
  }
  DrawHolds holds;
  int err = 0;
  holds.image = openRAMImage(argv[2], argv[2], nullptr, nullptr, &err);
  if (holds.image == nullptr) fail(std::string("Error in open: ") + argv[2] + "\n");
  const std::string_view shape = argv[3];
  if (shape != "line" && shape != "polygon") fail("Unknown graphic id\n");
  const long value = call.argc > 5 ? std::atol(argv[5]) : 0;
  if (value < 0 || value > 255) fail(std::string("Invalid color value: ") + argv[5] + "\n");
  const long band = call.argc > 6 ? std::atol(argv[6]) : 1;
  if (band < 1 || band > holds.image->imageHead.bands) fail("Invalid band number.\n");
  holds.points = parsePolygFromPl(interp, shape == "line" ? 4 : 6, argv[4]);
  if (holds.points == nullptr) fail("Error in parsing polygon.\n");
  RAMImage* image = holds.image;
  if (shape == "line") {
    rimgDrawPolyLine(image, static_cast<int>(band - 1), static_cast<int>(value), holds.points);
  } else {
    rimgDrawPolygon(image, static_cast<int>(band - 1), static_cast<int>(value), holds.points);
  }
  // The band's statistics no longer hold.
  if (image->hists != nullptr) invalidateHist(&image->hists[band - 1]);
  Tcl_ResetResult(interp);
  return TCL_OK;
}

}  // namespace vorn
