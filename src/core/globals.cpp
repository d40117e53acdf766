// The process-wide state of the package core, in one record with one owner.
#include "core/globals.h"

#include "vorn/core.h"

namespace vorn {

Globals& globals() {
  static Globals state;
  return state;
}

XResources& xResources() {
  static XResources resources;
  return resources;
}

}  // namespace vorn

extern "C" {
VORN_EXPORT const char* VORN_PACKAGE_NAME = "Vorn";
VORN_EXPORT const char* VORN_PACKAGE_VERSION = "3.4";
}
