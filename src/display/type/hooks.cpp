// Fills the entries the package start-up and the global gimg command reach the display through.
#include "core/display_hooks.h"
#include "display/configure/palette.h"
#include "display/registry.h"
#include "display/type/gimg.h"

namespace vorn {
namespace {

unsigned long* allocPaletteHook(Display* display, Colormap colormap, unsigned char (*table)[3], int n) {
  return AllocPal(display, colormap, table, n);
}

const bool installed = [] {
  DisplayHooks& hooks = displayHooks();
  hooks.init = Gimg_Init;
  hooks.names = gimgNames;
  hooks.deleteAll = gimgDeleteAll;
  hooks.colorIndices = createClrIndices;
  hooks.allocPalette = allocPaletteHook;
  hooks.queryColors = TkQueryColors;
  return true;
}();

}  // namespace
}  // namespace vorn
