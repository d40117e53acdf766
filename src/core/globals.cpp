#include "core/globals.h"

namespace vorn {

Globals& globals() {
  static Globals state;
  return state;
}

}  // namespace vorn
