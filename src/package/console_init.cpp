// The entry of the console variant: the package runs as a console application, and a host with
// Tk's own console window has it connected to the package console.
#include <dlfcn.h>
#include <tcl.h>
#include <tk.h>

#include <cstring>

#include "console/console_app.h"
#include "core/command.h"
#include "core/console.h"
#include "core/globals.h"
#include "package/init.h"
#include "package/modules.h"
#include "vorn/core.h"
#include "vorn/package.h"

extern "C" int Etran_Init(Tcl_Interp* interp);

namespace vorn {

namespace {

// Tk's console command: an object command of the Tk library whose client data begins with the
// console's interpreter. A script's procedure or our own console command is none of that.
Tcl_Interp* tkConsoleInterp(Tcl_Interp* interp) {
  Tcl_CmdInfo info;
  if (!Tcl_GetCommandInfo(interp, "console", &info) || !info.isNativeObjectProc || info.objProc == nullptr ||
      info.objClientData == nullptr)
    return nullptr;
  Dl_info where;
  if (dladdr(reinterpret_cast<void*>(info.objProc), &where) == 0 || where.dli_fname == nullptr)
    return nullptr;
  if (std::strstr(where.dli_fname, "libtk") == nullptr) return nullptr;
  return *static_cast<Tcl_Interp**>(info.objClientData);
}

}  // namespace

void patchTkCon(Tcl_Interp* interp) {
  Tcl_Interp* con = tkConsoleInterp(interp);
  if (con == nullptr) return;
  setStdIO(con);
  Tcl_CreateCommand(con, "setConStdIO", console::setConStdIOCmd, nullptr, nullptr);
  globals().consoleApp = 1;
  console::consoleStdin(interp);
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  int code = Tcl_EvalEx(interp, "calc decompload [file join $gimgHome conpatch.lib]", -1, TCL_EVAL_GLOBAL);
  if (code != TCL_OK)
    code = Tcl_EvalEx(interp, "source [file join $gimgHome conpatch.tcl]", -1, TCL_EVAL_GLOBAL);
  Tcl_RestoreInterpState(interp, saved);
  if (code != TCL_OK) appendResult(interp, "Failed to patch console!");
}

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int Console_Init(Tcl_Interp* interp) {
  return guard(interp, [&] {
    if (Tcl_PkgPresent(interp, "Tk", "8.6", 0) == nullptr) {
      setResult(interp, "Vorn needs Tk: package require Tk before loading it");
      return TCL_ERROR;
    }
    StdIOScope scope(interp);
    int code = vornInit(interp);
    if (code != TCL_OK) return code;
    console::hooks() = {appInit, initVornModules};
    setStdIO(nullptr);
    code = AppCon_Init(interp);
    if (code == TCL_OK) {
      globals().consoleApp = 1;
      code = Etran_Init(interp);
    }
    if (code == TCL_OK) {
      const char* interactive = Tcl_GetVar(interp, "tcl_interactive", TCL_GLOBAL_ONLY);
      if (interactive != nullptr && interactive[0] == '0') {
        code = Tcl_EvalEx(interp, "vorn attach", -1, TCL_EVAL_GLOBAL);
        Tcl_SetVar(interp, "tcl_interactive", "1", TCL_GLOBAL_ONLY);
      } else {
        code = Tcl_EvalEx(interp, "vorn create", -1, TCL_EVAL_GLOBAL);
        patchTkCon(interp);
      }
    }
    if (code != TCL_OK) {
      // Without the console nothing could show the message: the process's channels come back.
      globals().consoleApp = 0;
      Tcl_InterpState saved = Tcl_SaveInterpState(interp, code);
      console::restoreStdChannels(interp);
      code = Tcl_RestoreInterpState(interp, saved);
      return code;
    }
    if (!globals().packageSetUp) {
      Tcl_CreateExitHandler(vornExitProc, nullptr);
      globals().packageSetUp = 1;
    }
    scope.keep();
    return TCL_OK;
  });
}
