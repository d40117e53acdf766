// calc geocalc: the entry of the ground-control-point calculator, with its option words, the
// record it works on and the coefficients it answers.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/command.h"
#include "core/console.h"
#include "core/options.h"
#include "core/text.h"
#include "geometry/gcp.h"
#include "vorn/core.h"

namespace vorn {

namespace {

// Runs one fit from the option words, or hands over to the interactive calculator when none are
// given. The records in -data go into a temporary record, which is fitted, turned into a four-part
// list and, with -file, also saved. The record is held by a smart pointer, so every return path
// releases it.
constexpr const char* kUsage =
    "Usage: geocalc -order ORDER -data DATA -file FILE\n"
    "       geocalc -help\n\n"
    "    where:     ORDER    the order of the polynomial.\n"
    "               DATA     the list of GCP records.\n"
    "               FILE     the file of the result.\n";

// The arrays go first because their pointers live in the structure. That structure came from
// tclAlloc and so goes back through tclFree, not geoCalcDestroy.
struct RecordFree {
  void operator()(GeoCalc* g) const {
    geoCalcFree(g);
    tclFree(g);
  }
};
using RecordHold = std::unique_ptr<GeoCalc, RecordFree>;

RecordHold newRecord() {
  auto* g = static_cast<GeoCalc*>(tclAlloc(sizeof(GeoCalc)));
  if (g == nullptr) throw std::bad_alloc();
  std::memset(g, 0, sizeof(GeoCalc));
  geoCalcInit(g);
  return RecordHold(g);
}

std::string coefficientList(double first, const double* coef, int n) {
  std::string text = format("%15.7E", first);
  for (int k = 1; k < n; ++k) text += " " + format("%15.7E", coef[k]);
  return text;
}

int geoCalcWithOptions(Tcl_Interp* interp, int argc, const char** argv) {
  OptionEntry table[] = {{"-order", nullptr}, {"-data", nullptr}, {"-file", nullptr}};
  if (std::strcmp(argv[1], "-help") == 0 ||
      parseOptions(table, std::span<const char* const>(argv + 1, static_cast<size_t>(argc - 1))) != 0) {
    print("%s", kUsage);
    Tcl_ResetResult(interp);
    return TCL_OK;
  }
  // Without -order the fit is linear, needing at least three selected points.
  const int order = table[0].value != nullptr ? std::atoi(table[0].value) : 1;
  int count = 0;
  const char** elements = nullptr;
  // Missing -data becomes an empty list, which then fails in the fit for lack of points.
  if (Tcl_SplitList(interp, table[1].value != nullptr ? table[1].value : "", &count, &elements) != TCL_OK) {
    return TCL_ERROR;
  }
  struct ListFree {
    void operator()(const char** p) const { Tcl_Free(reinterpret_cast<char*>(p)); }
  };
  const std::unique_ptr<const char*, ListFree> list(elements);
  RecordHold record = newRecord();
  // A record that does not parse is reported and left out; the fit goes on with the others.
  for (int i = 0; i < count; ++i) geoCalcAddRec(record.get(), elements[i]);
  if (!fitControlPoints(*record, order)) {
    setResult(interp, "Not enough selected GCPs!");
    return TCL_ERROR;
  }
  GeoCalc& g = *record;
  // The result reads {{id dx dy} ...} {X2 coefficients} {Y2 coefficients} {msrj msri msr}. The
  // errors need no separator: they are not negative, so %15.7E leaves at least one leading blank.
  std::string result = "{";
  for (int i = 0; i < g.count; ++i) {
    const ControlPoint& p = g.points[i];
    result += (i == 0 ? "{" : " {") + format("%d %.3f %.3f", p.id, p.dx, p.dy) + "}";
  }
  result += "} {" + coefficientList(g.meanX2 + g.colCoef[0], g.colCoef, g.nTerms) + "} {" +
            coefficientList(g.meanY2 + g.rowCoef[0], g.rowCoef, g.nTerms) + "} {" + format("%15.7E", g.msrj) +
            format("%15.7E", g.msri) + format("%15.7E", g.msr) + "}";
  // A file that cannot be written fails the command: the fit would otherwise seem saved.
  if (table[2].value != nullptr && geoCalcPutFunc(&g, table[2].value) != 1) {
    setResult(interp, format("Error in writing %s", table[2].value));
    return TCL_ERROR;
  }
  setResult(interp, result);
  return TCL_OK;
}

}  // namespace

int runGeoCalcConsole(Tcl_Interp* interp);

int calcGeoCalc(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc <= 2) return runGeoCalcConsole(interp);
  // Drops the "calc" word, so argv[1] is the first option there.
  return geoCalcWithOptions(interp, argc - 1, argv + 1);
}

}  // namespace vorn
