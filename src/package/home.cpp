// The package home directory and the start-up globals every application interpreter gets.
#include <tcl.h>

#include "vorn/core.h"

namespace {

constexpr const char* kDefaultAppScripts = "program.lib";
constexpr const char* kDefaultConScripts = "program.lib contk.lib";

}  // namespace

extern "C" {

VORN_EXPORT const char* getGimgHome(Tcl_Interp* interp) {
  if (const char* home = Tcl_GetVar(interp, "gimgHome", TCL_GLOBAL_ONLY); home != nullptr) return home;
  const char* found = Tcl_GetVar2(interp, "env", "GHOME", TCL_GLOBAL_ONLY);
  if (found == nullptr) found = Tcl_GetVar(interp, "vornHome", TCL_GLOBAL_ONLY);
  if (found == nullptr) found = Tcl_GetVar2(interp, "env", "VORN", TCL_GLOBAL_ONLY);
  if (found != nullptr) return Tcl_SetVar(interp, "gimgHome", found, TCL_GLOBAL_ONLY);
  Tcl_EvalEx(interp, "set gimgHome [pwd]", -1, TCL_EVAL_GLOBAL);
  Tcl_ResetResult(interp);
  const char* home = Tcl_GetVar(interp, "gimgHome", TCL_GLOBAL_ONLY);
  return home != nullptr ? home : ".";
}

VORN_EXPORT void copyVornGlobal(Tcl_Interp* from, Tcl_Interp* to) {
  Tcl_DString home;
  Tcl_DStringInit(&home);
  Tcl_DStringAppend(&home, getGimgHome(from), -1);
  Tcl_SetVar(to, "gimgHome", Tcl_DStringValue(&home), TCL_GLOBAL_ONLY);
  Tcl_DStringFree(&home);
  const char* app = Tcl_GetVar(from, "vornAppScripts", TCL_GLOBAL_ONLY);
  Tcl_SetVar(to, "vornAppScripts", app != nullptr ? app : kDefaultAppScripts, TCL_GLOBAL_ONLY);
  const char* con = Tcl_GetVar(from, "vornConScripts", TCL_GLOBAL_ONLY);
  Tcl_SetVar(to, "vornConScripts", con != nullptr ? con : kDefaultConScripts, TCL_GLOBAL_ONLY);
}

}  // extern "C"
