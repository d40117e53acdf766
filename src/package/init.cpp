// The package entry: Vorn_Init provides the package "Vorn" in an interpreter with Tk.
#include "package/init.h"

#include <tcl.h>
#include <tk.h>

#include "core/command.h"
#include "core/console.h"
#include "core/display_hooks.h"
#include "core/globals.h"
#include "core/preserve.h"
#include "package/gimg_command.h"
#include "package/modules.h"
#include "vorn/core.h"
#include "vorn/package.h"

namespace vorn {

namespace {

constexpr const char* kLoadLibraries = "foreach s $vornAppScripts {calc decompload [file join $gimgHome $s]}";

void captureDisplay(Tcl_Interp* interp) {
  Tk_Window main = Tk_MainWindow(interp);
  if (main == nullptr) {
    Tcl_ResetResult(interp);  // Tk leaves its complaint in the result
    return;
  }
  XResources& x = xResources();
  if (x.disp != nullptr) return;
  Tk_MakeWindowExist(main);
  x.disp = Tk_Display(main);
  x.scrnNumber = Tk_ScreenNumber(main);
  x.scrnPtr = ScreenOfDisplay(x.disp, x.scrnNumber);
  x.cmap = Tk_Colormap(main);
  x.depth = Tk_Depth(main);
  if (x.depth > 24) x.rgb24 = 1;
}

}  // namespace

int vornInit(Tcl_Interp* interp) {
  copyVornGlobal(interp, interp);
  if (const int code = Tcl_PkgProvide(interp, VORN_PACKAGE_NAME, VORN_PACKAGE_VERSION); code != TCL_OK)
    return code;
  if (globals().packageSetUp) return TCL_OK;
  captureDisplay(interp);
  StdIOScope scope(interp);
  const auto init = displayHooks().init;
  const int code = init != nullptr ? init(interp) : TCL_OK;
  if (code == TCL_OK) Tcl_SetPanicProc(userPanic);
  return code;
}

int appInit(Tcl_Interp* interp) {
  const Preserved holdInterp(interp);
  int code = initVornModules(interp);
  if (code == TCL_OK) {
    Tcl_CreateCommand(interp, "gimg", guardedProc<vornGimgCmd>, nullptr, gimgCmdDeleteProc);
    Tcl_EvalEx(interp, "wm iconify .", -1, TCL_EVAL_GLOBAL);
    Tcl_ResetResult(interp);
    code = Tcl_EvalEx(interp, kLoadLibraries, -1, TCL_EVAL_GLOBAL);
  }
  return code;
}

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int Vorn_Init(Tcl_Interp* interp) {
  return guard(interp, [&] {
    // Tk must be initialised in this interpreter: its first call in a process without it crashes.
    if (Tcl_PkgPresent(interp, "Tk", "8.6", 0) == nullptr) {
      setResult(interp, "Vorn needs Tk: package require Tk before loading it");
      return TCL_ERROR;
    }
    StdIOScope scope(interp);
    int code = vornInit(interp);
    if (code == TCL_OK) code = appInit(interp);
    if (code != TCL_OK) return code;
    if (!globals().packageSetUp) {
      Tcl_CreateExitHandler(vornExitProc, nullptr);
      globals().packageSetUp = 1;
    }
    scope.keep();
    return TCL_OK;
  });
}
