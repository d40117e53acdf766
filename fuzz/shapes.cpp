// Shape descriptions of the mask subcommand: the text is split as a Tcl list into words, which
// are parsed as a chain of rings and as a segment-list expression (scan-converted and combined).
#include <cstdint>

#include "common.h"
#include "display/masks/maskcmd.h"
#include "vorn/region.h"

namespace {

Tcl_Interp* interp() {
  static Tcl_Interp* const instance = Tcl_CreateInterp();
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = vorn::fuzz::textOf(data, size);
  int count = 0;
  const char** words = nullptr;
  if (Tcl_SplitList(nullptr, text.c_str(), &count, &words) != TCL_OK) return 0;
  polygDelete(parsePolygFromObj(interp(), count, words));
  int err = 0;
  polygDelete(parseSegFromObj(interp(), nullptr, count, words, &err));
  if (count >= 1) {
    polygDelete(parsePolygFromPl(interp(), 0, words[0]));
    polygDelete(parsePolygFromOv(interp(), words[0]));
  }
  ckfree(words);
  Tcl_ResetResult(interp());
  return 0;
}
