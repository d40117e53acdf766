// rimage hist: rebuilds the histograms of an image and lists statistics or bins.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/command.h"
#include "core/options.h"
#include "rimage/handlers.h"

namespace vorn {

namespace {

// Rebuilds an image's histograms and answers with statistics, bin counts or an empty result.
// rimgHist reads its option pairs, has the store sample the image in steps of DX and DY, reports a
// failed write, and tells the clients if asked. The listing comes last and works on the image as
// looked up again, since the earlier pointer may no longer be valid.
constexpr int kRebuildHistograms = 2;

// An absent option takes the fallback. For a malformed number Tcl_GetInt leaves its message in the
// interpreter, and the caller returns with that as the result.
bool readInt(Tcl_Interp* interp, const char* text, int fallback, int& out) {
  if (text == nullptr) {
    out = fallback;
    return true;
  }
  return Tcl_GetInt(interp, text, &out) == TCL_OK;
}

void appendStats(Tcl_Interp* interp, RAMImage* image) {
  // A palette image answers one element per colour component.
  const int elements = image->imageHead.paletteSize > 0 ? 3 : image->imageHead.bands;
  for (int band = 0; band < elements; ++band) {
    double std = 0, mean = 0, min = 0, max = 0;
    ramImageStats(image, band, &std, &mean, &min, &max);
    char item[160];
    // The standard deviation comes first, then mean, minimum and maximum, as one list element.
    std::snprintf(item, sizeof item, "%.4f %.4f %.4f %.4f", std, mean, min, max);
    appendResultElement(interp, item);
  }
}

// Counts 5, 7 and 9 in one band give "{5  7 9} ".
std::string binsList(const RAMImage* image) {
  std::string text;
  if (image->hists == nullptr) return text;
  for (int band = 0; band < image->imageHead.bands; ++band) {
    const Hist& hist = image->hists[band];
    // One band without bins empties the whole answer, so a list never leaves out a band and shifts
    // those after it.
    if (hist.binCount < 1 || hist.bins == nullptr) return std::string();
    // Two blanks after the first count, as the list has always been written.
    text += "{" + std::to_string(hist.bins[0]) + " ";
    for (int i = 1; i < hist.binCount; ++i) text += " " + std::to_string(hist.bins[i]);
    text += "} ";
  }
  return text;
}

}  // namespace

int rimgHist(const RimgCall& call) {
  if (call.argc == 2) {
    setResult(call.interp, usageOf(call, " -imgid imgid [-dx DX] [-dy DY] [-u UPDATE] [-list stats|hist]"));
    return TCL_OK;
  }
  // The rows are read by position below, so a new option belongs at the end. A value that stays
  // null means the option was not given.
  OptionEntry table[] = {
      {"-imgid", nullptr}, {"-dx", nullptr}, {"-dy", nullptr}, {"-u", nullptr}, {"-list", nullptr}};
  if (parseOptions(table, wordsAfterSubcommand(call)) != 0) {
    setResult(call.interp, "syntax error");
    return TCL_ERROR;
  }
  const char* id = table[0].value;
  RAMImage* image = id != nullptr ? findImage(id) : nullptr;
  if (image == nullptr) {
    setResult(call.interp, std::string("Fail to find RAMIMG: ") + (id != nullptr ? id : ""));
    return TCL_ERROR;
  }
  int dx, dy, notify;
  if (!readInt(call.interp, table[1].value, 1, dx) || !readInt(call.interp, table[2].value, 1, dy) ||
      !readInt(call.interp, table[3].value, 0, notify)) {
    return TCL_ERROR;
  }
  // Steps below 1 are raised to 1, which reads every column or line.
  if (ramImageHist(image, kRebuildHistograms, std::max(dx, 1), std::max(dy, 1)) == nullptr) {
    setResult(call.interp, "Memory allocation error");
    return TCL_ERROR;
  }
  // Reading every line may push changed ones out of the cache and back to the file.
  if (const std::string failure = takeWriteError(image); !failure.empty()) {
    setResult(call.interp, failure);
    return TCL_ERROR;
  }
  // Reached only after the write check, so clients hear nothing when the command fails.
  if (notify != 0) updateClient(image, nullptr, 1);
  image = findImage(id);  // a client may have closed it
  Tcl_ResetResult(call.interp);
  const char* list = table[4].value;
  // The word is matched in any letter case. Another word, no word or a vanished image leaves the
  // result empty, and so does "hist" for pixel types outside the range tested below.
  if (image != nullptr && list != nullptr && strcasecmp(list, "stats") == 0) {
    appendStats(call.interp, image);
  } else if (image != nullptr && list != nullptr && strcasecmp(list, "hist") == 0 &&
             image->imageHead.pixelType >= PIXEL_1BIT && image->imageHead.pixelType <= PIXEL_BYTE) {
    setResult(call.interp, binsList(image));
  }
  return TCL_OK;
}

}  // namespace vorn
