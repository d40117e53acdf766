// Stroke-font files: the bytes are loaded as a glyph file into a fresh store and read as a font
// index file; the glyphs the index names are then measured and printed as a text command would.
#include <cstdint>

#include "common.h"
#include "grass/fonts.h"

namespace {

using namespace vorn::grass;

Tcl_Interp* interp() {
  static Tcl_Interp* const instance = Tcl_CreateInterp();
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::fuzz::InputFile file(data, size);
  FontStore store;
  fontLoad(store, file.path().c_str());
  for (const GlyphSlot& slot : store.slots) {
    if (slot.length != 0) fontPrintCoord(interp(), store, slot, kGlyphOrigin);
  }
  const auto index = fontDefIndex("fuzz", file.path().c_str());
  if (index) {
    fontCalcBase(store, *index);
    for (const int number : index->glyphs) {
      if (const GlyphSlot* slot = fontGetSymbol(store, number)) fontPrintCoord(interp(), store, *slot, 0);
    }
  }
  Tcl_ResetResult(interp());
  return 0;
}
