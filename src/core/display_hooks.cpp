// The one record of display entries that the lower floors call; the display module fills it at
// start-up, so nothing below it includes the display.
#include "core/display_hooks.h"

namespace vorn {

DisplayHooks& displayHooks() {
  static DisplayHooks hooks{};
  return hooks;
}

}  // namespace vorn
