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

// Dictionary entries of each value representation the dumps show, sequences among them (a
// sequence is followed only where the dictionary names it one).
constexpr const char* kDictionary = R"(
dicom add {0008 0016 UI 1 1 SOPClassUID} {0008 1140 SQ 1 1 ReferencedImageSequence} \
    {0008 1150 UI 1 1 ReferencedSOPClassUID} {0040 a043 SQ 1 1 ConceptNameCodeSequence} \
    {0008 0100 SH 1 1 CodeValue} {0010 0010 PN 1 1 PatientName} {0028 0010 US 1 1 Rows} \
    {0028 0011 US 1 1 Columns} {0028 1052 DS 1 1 RescaleIntercept} {0028 0030 DS 2 2 PixelSpacing} \
    {0018 0050 DS 1 1 SliceThickness} {0020 0013 IS 1 1 InstanceNumber} {7fe0 0010 OB 1 1 PixelData} \
    {0008 0020 DA 1 1 StudyDate} {0028 0008 IS 1 1 NumberOfFrames}
tiff add {256 ImageWidth} {257 ImageLength} {258 BitsPerSample} {273 StripOffsets} {33550 ModelPixelScale}
)";

Tcl_Interp* interpreter() {
  static Tcl_Interp* interp = [] {
    Tcl_Interp* made = Tcl_CreateInterp();
    if (Dicom_Init(made) != 0 || Tiff_Init(made) != 0 || Tcl_Eval(made, kDictionary) != TCL_OK) std::abort();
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
