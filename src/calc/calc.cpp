// Dispatch of the calc command. Each subcommand is one row of kCalcSubcommands; a module that
// serves a subcommand adds its row here, in the order below.
#include "calc/calc.h"

#include <span>
#include <string>

#include "analysis/entries.h"
#include "core/command.h"
#include "geometry/commands.h"
#include "geometry/gcp.h"
#include "transform/entries.h"
#include "vorn/package.h"

namespace vorn {

namespace {

constexpr const char* kCommands =
    "Commands: bands chars clrscr correl comptest compsave egv decompload d2r fgets fplane ftime "
    "freeDisk geocalc makefft malloc memid meter panic test rand refImgCoord rrand r2d scramble xyzRotate";

// calc egv and calc makefft run an application that prints its own errors: a failure is the
// command's error, as in rimage; the usage is a normal answer.
int calcApplication(Tcl_Interp* interp, int answer, const char* word) {
  if (answer == 0) {
    setResult(interp, std::string("Exec error from calc ") + word);
    return TCL_ERROR;
  }
  Tcl_ResetResult(interp);
  return TCL_OK;
}

int calcEgv(Tcl_Interp* interp, int argc, const char** argv) {
  return calcApplication(interp, egvAp("calc egv", argc - 2, argv + 2), "egv");
}

int calcMakefft(Tcl_Interp* interp, int argc, const char** argv) {
  return calcApplication(interp, gmakefft(argc - 1, argv + 1), "makefft");
}

// Rows are matched in this order, one a line; the minimum length is that of the first letter.
constexpr Subcommand<CalcHandler> kCalcSubcommands[] = {
    {"bands", 4, calcBands},
    {"chars", 5, calcChars},
    {"correl", 5, calcCorrel},
    {"comptest", 5, calcCompressTest},
    {"compsave", 5, calcCompSave},
    {"clrscr", 5, calcClrscr},
    {"egv", 3, calcEgv},
    {"d2r", 3, calcDegree2Rad},
    {"decompload", 3, calcDeCompLoad},
    {"ftime", 3, calcFtime},
    {"fplane", 3, calcFplane},
    {"freeDisk", 3, calcFreeDisk},
    {"fgets", 3, calcFgets},
    {"geocalc", 5, calcGeoCalc},
    {"makefft", 4, calcMakefft},
    {"malloc", 4, calcMalloc},
    {"memid", 4, calcMemid},
    {"meter", 4, calcMeter},
    {"panic", 3, calcPanic},
    {"r2d", 3, calcRad2Degree},
    {"refImgCoord", 3, calcRefImgCoord},
    {"rand", 3, calcRand},
    {"rrand", 3, calcRealRand},
    {"scramble", 4, calcScramble},
    {"test", 4, calcTest},
    {"xyzRotate", 3, calcXyzRotate},
};

int calcCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 2) {
    setResult(interp, kCommands);
    return TCL_OK;
  }
  const auto* row = findSubcommand(std::span<const Subcommand<CalcHandler>>(kCalcSubcommands), argv[1]);
  if (row == nullptr) {
    setResult(interp, "Unknown command");
    return TCL_OK;
  }
  return row->handler(interp, argc, argv);
}

}  // namespace

}  // namespace vorn

extern "C" VORN_EXPORT int Calc_Init(Tcl_Interp* interp) {
  return Tcl_CreateCommand(interp, "calc", vorn::guardedProc<vorn::calcCmd>, nullptr, nullptr) != nullptr ? 0
                                                                                                          : 1;
}
