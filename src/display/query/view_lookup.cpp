// enhance, getLookup, setLookup and setRange: the lookup tables of a view and the ranges they span.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/command.h"
#include "core/failure.h"
#include "core/utility.h"
#include "display/configure/configure.h"
#include "display/configure/lookup.h"
#include "display/configure/view.h"
#include "display/query/query.h"
#include "display/query/view_edit.h"
#include "vorn/core.h"

using namespace vorn;

namespace {

// Changes how stored values map to screen bytes: the enhancement function, the user's own tables
// and the low and high limit of each channel. Edits to the user tables and the limits end in
// rebuildTables, which recreates the lookup tables with the function and factor already in use and
// refreshes the client only if the view's update flag is set. Choosing an enhancement creates the
// tables with the new function and always updates the display.
void rebuildTables(GimgMaster* m) {
  GimgCreateLookup(m, m->funcInUse, static_cast<float>(m->stdFactor));
  if (m->update) gimgUpdateClient(m);
}

}  // namespace

extern "C" {

int gimgEnhance(GimgMaster* m, int argc, const char** argv) {
  // Called only for its check: without an image the command fails here.
  queryImage(m);
  if (argc != 3 && argc != 4)
    fail(std::string("Usage: ") + argv[0] + " " + argv[1] + " [linear | hists | histeq] [std]");
  const double std = argc == 4 ? std::atof(argv[3]) : 2.5;
  constexpr std::pair<const char*, int> kModes[] = {
      {"hists", kFuncHists}, {"linear", kFuncLinear}, {"histeq", kFuncHistEq}, {"none", kFuncNone}};
  int function = 0;
  for (const auto& [name, code] : kModes) {
    // 0 means no match yet, so this works only while the codes in the table are non-zero. Case is
    // ignored.
    if (function == 0 && stricmp(argv[2], name) == 0) function = code;
  }
  if (function == 0) fail("Unknown enhance mode.");
  GimgCreateLookup(m, function, static_cast<float>(std));
  gimgUpdateDisplay(m);
  return TCL_OK;
}

int gimgGetLookup(GimgMaster* m, int argc, const char** argv) {
  if (argc > 3) fail(std::string("Usage: ") + argv[0] + " getLookup");
  const int n = m->head.paletteSize > 0 ? m->head.paletteSize : 256;
  // Without a further word the user's tables are listed; with one, whatever it says, the tables in
  // use are.
  const unsigned char(*tables)[256] = argc == 2 ? m->userTables : m->lookupTables;
  std::string out;
  for (int i = 0; i < n; ++i) appendf(out, "{%d %d %d %d} ", i, tables[0][i], tables[1][i], tables[2][i]);
  appendResult(m->interp, out);
  return TCL_OK;
}

int gimgSetLookup(GimgMaster* m, int argc, const char** argv) {
  if (argc < 2 || argc > 3) fail(std::string("Usage: ") + argv[0] + " setLookup [lutList]");
  if (argc == 2) {
    for (int k = 0; k < 3; ++k) {
      // Identity: each byte maps to itself.
      for (int i = 0; i < 256; ++i) m->userTables[k][i] = static_cast<unsigned char>(i);
    }
    return TCL_OK;
  }
  int count = 0;
  const char** items = nullptr;
  if (Tcl_SplitList(m->interp, argv[2], &count, &items) != TCL_OK) fail("Error in Tcl_SplitList.\n");
  for (int e = 0; e < count; ++e) {
    int index = -1;
    float v[3];
    const int got = std::sscanf(items[e], "%d %f %f %f", &index, &v[0], &v[1], &v[2]);
    // An item without a leading index in 0..255 is skipped silently, and the rest of the list
    // still applies.
    if (got < 1 || index < 0 || index > 255) continue;
    // Only the values actually read are stored, so "10 5" changes entry 10 of the first table
    // alone. The mask wraps instead of clamping: 300 becomes 44.
    for (int k = 0; k + 1 < got; ++k)
      m->userTables[k][index] = static_cast<unsigned char>(roundHalfAway(v[k]) & 0xff);
  }
  // Tcl_SplitList returns the array and its strings as one block, so a single free releases both.
  Tcl_Free(reinterpret_cast<char*>(items));
  rebuildTables(m);
  return TCL_OK;
}

int gimgSetRange(GimgMaster* m, int argc, const char** argv) {
  const std::string usage = std::string("Usage: ") + argv[0] + "setRange {low0 hihg0 low1 high1 low2 high2}";
  if (argc > 3) fail(usage);
  if (argc == 2) {
    for (int k = 0; k < 3; ++k) {
      m->low[k] = 0;
      m->high[k] = 255;
    }
  } else {
    double v[6];
    const int got = std::sscanf(argv[2], "%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    // Limits come in pairs, and the check precedes any store, so "0 100 5" fails with the ranges
    // untouched. "10 200" sets the first channel and leaves the other two.
    if (got != 2 && got != 4 && got != 6) fail(usage);
    for (int k = 0; k < got / 2; ++k) {
      m->low[k] = v[2 * k];
      m->high[k] = v[2 * k + 1];
    }
  }
  rebuildTables(m);
  return TCL_OK;
}

}  // extern "C"
