// The global gimg command: the names of the display images, the palette cells, the rgb24 flag
// and the package version.
#include "package/gimg_command.h"

#include <cstdlib>
#include <span>
#include <string>

#include "core/command.h"
#include "core/display_hooks.h"
#include "core/globals.h"
#include "package/palette.h"
#include "vorn/core.h"

namespace vorn {

namespace {

constexpr int kMinWord = 3;

int gimgNamesWord(Tcl_Interp* interp, int, const char**) {
  const auto names = displayHooks().names;
  return names != nullptr ? names(interp) : TCL_OK;
}

int gimgRgb24(Tcl_Interp* interp, int argc, const char** argv) {
  if (argc > 2) {
    xResources().rgb24 = static_cast<int>(std::atol(argv[2]));
  } else {
    setResult(interp, std::to_string(xResources().rgb24));
  }
  return TCL_OK;
}

int gimgVersion(Tcl_Interp* interp, int, const char**) {
  setResult(interp, VORN_PACKAGE_VERSION);
  return TCL_OK;
}

using GimgHandler = int (*)(Tcl_Interp*, int, const char**);

constexpr Subcommand<GimgHandler> kGimgSubcommands[] = {
    {"names", kMinWord, gimgNamesWord},
    {"palette", kMinWord, gimgPalette},
    {"rgb24", kMinWord, gimgRgb24},
    {"version", kMinWord, gimgVersion},
};

}  // namespace

int vornGimgCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 2) {
    setResult(interp, std::string("Usage: ") + argv[0] + " names palette rgb24\n");
    return TCL_OK;
  }
  const auto* row = findSubcommand(std::span<const Subcommand<GimgHandler>>(kGimgSubcommands), argv[1]);
  if (row == nullptr) {
    setResult(interp, "unknown gimg command\n");
    return TCL_OK;
  }
  return row->handler(interp, argc, argv);
}

void gimgCmdDeleteProc(ClientData) {
  freePaletteCells(false);
}

}  // namespace vorn
