// rimage ptable: the distinct pixel tuples of a byte image over a range of rows, sorted and
// counted, written as a pixel-table file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/entries.h"
#include "analysis/ptable_build.h"
#include "apps/application.h"
#include "apps/hold.h"
#include "core/bands.h"
#include "core/console.h"
#include "core/file.h"
#include "vorn/export.h"

namespace vorn {

namespace {

// Builds a pixel table from a byte image and writes it to a file. buildTableFile checks the image
// first, then opens the output, turns the options into 0-based bands and rows, and hands both to
// makePixelTable. Bad input ends the run through appFail, which the code relies on not to return.
// The table counts as written once both putPTable and commit succeed.
constexpr const char* kUsage =
    "Usage: %s -in IN -pt PT -sr SR -er ER -b BANDS\n"
    "    where\n"
    "        IN:    input image file;\n"
    "        PT:    output pixel table file (def: IN up to its first dot, then .lku);\n"
    "        SR:    start row (def: 1);\n"
    "        ER:    end row (def: the last row);\n"
    "        BANDS: bands b1,b2,... (def: all bands).\n";

// The name up to the first dot of the whole text, as scripts have always found their tables.
std::string defaultTableName(const std::string& in) {
  // Without a dot, find gives npos and substr keeps the whole name: scene.v2.img and scene both
  // become scene.lku.
  return in.substr(0, in.find('.')) + ".lku";
}

std::vector<int32_t> tableBands(const char* text, int bands) {
  std::vector<int32_t> list;
  if (text == nullptr) {
    for (int b = 0; b < bands; ++b) list.push_back(b);
    return list;
  }
  for (const double item : parseNumberList(text)) {
    const int b = static_cast<int>(item);
    // The size is tested before the push, so a given list holds at most kMaxTableBands entries.
    // Repeated bands are kept: 3,3 gives 2,2.
    if (b < 1 || b > bands || static_cast<int>(list.size()) >= kMaxTableBands)
      appFail("Illegal band number.\n");
    list.push_back(b - 1);
  }
  if (list.empty()) appFail("Illegal band number.\n");
  return list;
}

void buildTableFile(Options& options) {
  const char* in = options.get("-in");
  if (in == nullptr) appFail("Input file missing.\n");
  ImageHold image = openImage(in, "Error in open:%s\n");
  const ImageHead& head = image.head();
  if (head.paletteSize > 0) appFail("Unsupported index image.\n");
  if (head.pixelType != PIXEL_BYTE) appFail("Unsupported pixel type.\n");
  const std::string name = options.has("-pt") ? std::string(options.get("-pt")) : defaultTableName(in);
  ReplacingFile file(name);
  if (!file) appFail(format("Error in open: %s\n", name.c_str()));
  const std::vector<int32_t> bands = tableBands(options.get("-b"), head.bands);
  const int startRow = std::max(options.integer("-sr", 1) - 1, 0);
  // The 1-based last row is also the 0-based row after it, so nothing is subtracted: -sr 11 -er 20
  // gives 10 and 20, a span of ten rows.
  const int endRow = std::min(options.integer("-er", head.rows), head.rows);
  const PTable table = makePixelTable(image.get(), bands, startRow, endRow);
  if (!putPTable(file.fd(), table) || !file.commit()) appFail(format("Error in writing %s\n", name.c_str()));
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int gptableApp(const char* prog, int argc, const char** argv) {
  return runApplicationUnknownToStdout(prog, argc, argv, kUsage, {"-in", "-pt", "-sr", "-er", "-b"},
                                       buildTableFile);
}
