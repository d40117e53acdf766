// Script containers as "calc decompload NAME source" reads them: the text comes back as the
// result and is never evaluated.
#include <cstdint>

#include "calc/calc.h"
#include "common.h"

namespace {

Tcl_Interp* interp() {
  static Tcl_Interp* const kInterp = Tcl_CreateInterp();
  return kInterp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::fuzz::InputFile file(data, size);
  const char* argv[] = {"calc", "decompload", file.path().c_str(), "source"};
  vorn::calcDeCompLoad(interp(), 4, argv);
  Tcl_ResetResult(interp());
  return 0;
}
