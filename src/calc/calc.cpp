// Dispatch of the calc command. Each subcommand is one row of kCalcSubcommands; a module that
// serves a subcommand adds its row here, in the order below.
#include "calc/calc.h"

#include <span>

#include "core/command.h"
#include "transform/entries.h"

namespace vorn {

namespace {

// The tool prints its own errors; its answer does not reach the result.
int calcMakefft(Tcl_Interp* interp, int argc, const char** argv) {
  gmakefft(argc - 1, argv + 1);
  Tcl_ResetResult(interp);
  return TCL_OK;
}

constexpr const char* kCommands =
    "Commands: bands chars clrscr correl comptest compsave egv decompload d2r fgets fplane ftime "
    "freeDisk geocalc makefft malloc memid meter panic test rand refImgCoord rrand r2d scramble xyzRotate";

// Rows are matched in this order; the minimum length is that of the first letter. The rows of
// egv (e, 3), d2r (before decompload), fplane (after ftime), geocalc (g, 5), makefft (first of
// m), r2d and refImgCoord (first of r) and xyzRotate (x, 3) belong to the modules that serve them.
constexpr Subcommand<CalcHandler> kCalcSubcommands[] = {
    {"bands", 4, calcBands},
    {"chars", 5, calcChars},
    {"correl", 5, calcCorrel},
    {"comptest", 5, calcCompressTest},
    {"compsave", 5, calcCompSave},
    {"clrscr", 5, calcClrscr},
    {"decompload", 3, calcDeCompLoad},
    {"ftime", 3, calcFtime},
    {"freeDisk", 3, calcFreeDisk},
    {"fgets", 3, calcFgets},
    {"makefft", 4, calcMakefft},
    {"malloc", 4, calcMalloc},
    {"memid", 4, calcMemid},
    {"meter", 4, calcMeter},
    {"panic", 3, calcPanic},
    {"rand", 3, calcRand},
    {"rrand", 3, calcRealRand},
    {"scramble", 4, calcScramble},
    {"test", 4, calcTest},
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

extern "C" [[gnu::visibility("default")]] int Calc_Init(Tcl_Interp* interp) {
  return Tcl_CreateCommand(interp, "calc", vorn::guardedProc<vorn::calcCmd>, nullptr, nullptr) != nullptr ? 0
                                                                                                          : 1;
}
