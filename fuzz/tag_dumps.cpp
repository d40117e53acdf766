// The element and tag dumps of a file that is not open as an image: "dicom data" of every
// element (sequences and their items included) and "tiff data" of every entry of the first
// directories, each value read from the file as the commands read it.
#include <tcl.h>

#include <cstdint>
#include <cstdlib>

#include "common.h"

extern "C" int Dicom_Init(Tcl_Interp* interp);
extern "C" int Tiff_Init(Tcl_Interp* interp);

namespace {

// Enough elements and directories for any seed; each dump walks the file anew.
constexpr const char* kScript = R"(
if {![catch {dicom data $path} elements]} {
    foreach e [lrange $elements 0 47] {
        catch {dicom data $path {*}$e}
        if {![info exists seen([lindex $e 0])]} {
            set seen([lindex $e 0]) 1
            catch {dicom data $path [lindex $e 0]}
        }
    }
    array unset seen
}
catch {tiff data $path}
if {![catch {tiff data $path -volume} volumes] && [string is integer -strict $volumes]} {
    for {set v 1} {$v <= min($volumes, 4)} {incr v} {
        if {[catch {tiff data $path -volume $v} entries]} continue
        foreach entry [lrange $entries 0 63] {catch {tiff data $path -volume $v [lindex $entry 0]}}
    }
}
)";

Tcl_Interp* interpreter() {
  static Tcl_Interp* interp = [] {
    Tcl_Interp* made = Tcl_CreateInterp();
    if (Dicom_Init(made) != 0 || Tiff_Init(made) != 0) std::abort();
    return made;
  }();
  return interp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::fuzz::InputFile file(data, size);
  Tcl_Interp* interp = interpreter();
  Tcl_SetVar(interp, "path", file.path().c_str(), TCL_GLOBAL_ONLY);
  Tcl_Eval(interp, kScript);
  Tcl_ResetResult(interp);
  return 0;
}
