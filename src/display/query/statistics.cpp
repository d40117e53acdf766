// The histogram and statistics queries of a view (whole image, exported mask or polygons) and
// the test rectangle of graph.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/command.h"
#include "core/failure.h"
#include "display/configure/configure.h"
#include "display/configure/resources.h"
#include "display/configure/stats.h"
#include "display/masks/maskcmd.h"
#include "display/query/query.h"
#include "display/render/render.h"
#include "vorn/core.h"
#include "vorn/region.h"

namespace vorn {
namespace {

// Reports histograms and summary statistics per channel, where a channel is an image band or, in a
// palette view, one of the three colour components. Both queries obtain a Hist array and let
// GimgCalcStats reduce it to one GimgStats per channel index, which is then formatted as text.
// Index -1 stands for the palette indices themselves. The statistics query can also run over a
// mask or polygons, in which case it may own the histograms and must delete them, or it can update
// the image's histograms and reconfigure the view. A small drawing command closes the set.
int channelCount(const GimgMaster* m, const RAMImage* image) {
  return paletteView(m) ? 3 : image->imageHead.bands;
}

void histText(std::string& out, const GimgStats& s, std::string_view type) {
  // The view is read through data() as a C string, so the text passed in must end in a null
  // character, as the command words do.
  if (stricmp(type.data(), "normalize") == 0) {
    const int n = std::clamp(s.binCount, 0, 256);
    // Bins are scaled to the tallest one: counts 5, 20 and 10 print 25.000 100.000 50.000. If all
    // are empty, top is 0 and zeros are printed without dividing.
    const int top = n > 0 ? *std::max_element(s.bins, s.bins + n) : 0;
    for (int i = 0; i < n; ++i) appendf(out, "%.3f ", top > 0 ? s.bins[i] * 100.0 / top : 0.0);
    return;
  }
  appendf(out, "{%-.1f %-.8f %-.8f %-.8f %-.8f} ", s.count, s.mean, s.std, s.min, s.max);
  const bool all = stricmp(type.data(), "long") == 0;
  for (int i = 0; i < std::clamp(s.binCount, 0, 256); ++i) {
    // The short form leaves out empty bins, which is why the bin number is printed with each
    // count.
    if (all || s.bins[i] != 0) appendf(out, "{%d %d} ", i, s.bins[i]);
  }
}

enum class StatsKind { stats, std, mean, min, max };

StatsKind statsKind(std::string_view word) {
  constexpr std::pair<std::string_view, StatsKind> kKinds[] = {{"stats", StatsKind::stats},
                                                               {"std", StatsKind::std},
                                                               {"mean", StatsKind::mean},
                                                               {"min", StatsKind::min},
                                                               {"max", StatsKind::max}};
  for (const auto& [name, kind] : kKinds) {
    // A prefix is enough and table order settles ties: "s" and "st" mean stats, "std" means std,
    // "m" means mean, "mi" min and "ma" max. An empty word would be a prefix of every name, so it
    // is refused.
    if (!word.empty() && name.starts_with(word)) return kind;
  }
  fail("unknown stats.");
}

// Histograms over the image, its exported mask or polygons; owned tells whether the caller
// must delete them.
Hist* statsHistograms(GimgMaster* m, RAMImage* image, int argc, const char** argv, bool update, bool* owned) {
  *owned = false;
  Hist* hists = nullptr;
  // The argument count chooses the source: up to three words use the whole image, a bare "mask"
  // uses the exported mask, and words after it are polygons. The caller has already checked that
  // the fourth word is "mask".
  if (argc <= 3) {
    hists = ramImageHist(image, update ? 2 : 0, 4, 4);
  } else if (argc == 4) {
    if (m->maskImage == nullptr) fail("No mask image available.\n");
    hists = ramImageHistWithMask(image, m->maskImage, 1, 1, update);
    *owned = !update;
  } else {
    Polyg* polygons = parsePolygFromObj(m->interp, argc - 4, argv + 4);
    if (polygons == nullptr) fail("Error in parsing ROIs.\n");
    // The parsed polygons are needed only to build the combined segments and are deleted at once.
    // If no segments result, hists stays null and the common failure below reports it.
    Polyg* segments = polygComb(polygons);
    polygDelete(polygons);
    if (segments != nullptr) {
      hists = ramImageHistWithROI(image, segments, update);
      polygDelete(segments);
    }
    *owned = !update;
  }
  if (hists == nullptr) fail("Error in image histogram calculation");
  return hists;
}

}  // namespace
}  // namespace vorn

using namespace vorn;

extern "C" {

int gimgPrintHist(GimgMaster* m, int argc, const char** argv) {
  if (argc > 4) fail(std::string("wrong # args: should be \"") + argv[0] + " " + argv[1] + " ?band?\"");
  long band = 1;
  if (argc > 2) {
    if (!isValidInteger(argv[2])) fail(std::string("Invalid band number: ") + argv[2]);
    band = std::atol(argv[2]);
  }
  // A negative band asks for the number of channels, and is answered before the type is checked or
  // a histogram is needed.
  if (band < 0) {
    RAMImage* image = queryImage(m);
    std::string out;
    appendf(out, "%d", channelCount(m, image));
    appendResult(m->interp, out);
    return TCL_OK;
  }
  const char* type = argc > 3 ? argv[3] : "short";
  if (stricmp(type, "short") != 0 && stricmp(type, "long") != 0 && stricmp(type, "normalize") != 0) {
    fail(std::string("Unknown histogram type: ") + type);
  }
  RAMImage* image = queryImage(m);
  Hist* hists = ramImageHist(image, 0, 4, 4);
  if (hists == nullptr) fail("Error in image histogram calculation");
  // At least 1, because the count is the divisor of the modulo below.
  const int channels = std::max(channelCount(m, image), 1);
  GimgStats s;
  // Bands count from 1 and wrap, so band 5 of 3 channels uses index 1. In a palette view band 0
  // gives -1, the palette indices.
  GimgCalcStats(m, hists, static_cast<int>((band - 1) % channels), &s);
  std::string out;
  histText(out, s, type);
  appendResult(m->interp, out);
  return TCL_OK;
}

int gimgStats(GimgMaster* m, int argc, const char** argv) {
  // The subcommand word itself names the statistic to print.
  const StatsKind kind = statsKind(argv[1]);
  const std::string usage = std::string("Wrong # args. should be: \"") + argv[0] + " " + argv[1] +
                            "[normalize|[true|{}]] [mask args]\"";
  bool normalize = false, update = false;
  if (argc > 2) {
    const std::string_view word = argv[2];
    if (word == "normalize") {
      normalize = true;
    } else if (word == "update") {
      // "true" and an empty word are accepted too, but leave both flags off.
      update = true;
    } else if (!word.empty() && word != "true") {
      fail(usage);
    }
  }
  if (argc > 3 && std::string_view(argv[3]) != "mask") fail(usage);
  RAMImage* image = queryImage(m);
  bool owned = false;
  Hist* hists = statsHistograms(m, image, argc, argv, update, &owned);
  // An update prints no numbers: the view is configured again from its image and the result is
  // cleared. Nothing needs deleting, as owned is false in this case.
  if (update) {
    gimgConfigByRimg(m);
    Tcl_ResetResult(m->interp);
    return TCL_OK;
  }
  std::string out;
  GimgStats s{};
  // A palette view covers the indices at -1 and then the three colour components; otherwise each
  // band is covered once.
  const int first = paletteView(m) ? -1 : 0;
  const int last = paletteView(m) ? 2 : image->imageHead.bands - 1;
  for (int index = first; index <= last; ++index) {
    GimgCalcStats(m, hists, index, &s);
    double mean = s.mean, std = s.std, low = s.min, high = s.max;
    // The limits become distances from the mean in deviations: mean 100, std 20, min 60 and max
    // 180 print as 0, 1, -2 and 4. With std 0 the plain numbers stay.
    if (normalize && std != 0) {
      low = (low - mean) / std;
      high = (high - mean) / std;
      mean = 0;
      std = 1;
    }
    switch (kind) {
      case StatsKind::stats:
        appendf(out, "{%-.3f %-.3f %-.3f %-.3f} ", mean, std, low, high);
        break;
      case StatsKind::std:
        appendf(out, "%-.3f ", std);
        break;
      case StatsKind::mean:
        appendf(out, "%-.3f ", mean);
        break;
      case StatsKind::min:
        appendf(out, "%-.3f ", low);
        break;
      case StatsKind::max:
        appendf(out, "%-.3f ", high);
        break;
    }
  }
  // The count comes from the last channel handled, or is 0.0 if the loop never ran, since the
  // structure starts zeroed.
  appendf(out, "%.1f", s.count);
  if (owned) deleteHist(hists, image->imageHead.bands);
  appendResult(m->interp, out);
  return TCL_OK;
}

int gimgGraph(GimgMaster* m, int argc, const char** argv) {
  if (m->viewPort.pixmap == 0) fail("view port not defined.\n");
  if (argc < 3) fail(std::string("Usage: ") + argv[0] + " " + argv[1] + " id coords\n");
  if (m->drawGC == nullptr && gimgInitDrawGC(m) != 0) fail("Error in creating drawGC.\n");
  // Xlib outlines width + 1 by height + 1 pixels, so the frame covers 0 to 128 in both directions.
  XDrawRectangle(m->display, m->viewPort.pixmap, m->windowGC, 0, 0, 128, 128);
  gimgRedrawDisplay(m);
  return TCL_OK;
}

}  // extern "C"
