#include "core/display_hooks.h"

namespace vorn {

DisplayHooks& displayHooks() {
  static DisplayHooks hooks{};
  return hooks;
}

}  // namespace vorn
