// The package entry: Vorn_Init provides the package "Vorn" in an interpreter with Tk.
#include <tcl.h>
#include <tk.h>

#include "core/command.h"
#include "core/console.h"

namespace {

constexpr const char* kPackageName = "Vorn";
constexpr const char* kPackageVersion = "3.4";

}  // namespace

extern "C" [[gnu::visibility("default")]] int Vorn_Init(Tcl_Interp* interp) {
  Tcl_Interp* previous = setStdIO(interp);
  if (Tcl_PkgProvide(interp, kPackageName, kPackageVersion) != TCL_OK) {
    setStdIO(previous);
    return TCL_ERROR;
  }
  return TCL_OK;
}
