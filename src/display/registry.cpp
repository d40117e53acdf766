// The registry of masters: slots filled at creation and emptied at deletion, searched by command.
#include "display/registry.h"

#include <cstring>
#include <string>

#include "core/command.h"
#include "core/console.h"

namespace vorn {
namespace {

GimgMaster** registry = nullptr;

}  // namespace

GimgMaster** registrySlots() {
  return registry;
}

void openRegistry() {
  if (registry != nullptr) return;
  registry = reinterpret_cast<GimgMaster**>(ckalloc(sizeof(GimgMaster*) * kRegistrySlots));
  std::memset(static_cast<void*>(registry), 0, sizeof(GimgMaster*) * kRegistrySlots);
}

void closeRegistry() {
  ckfree(registry);
  registry = nullptr;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

int gimgAdd(GimgMaster* master) {
  if (registry != nullptr) {
    for (int i = 0; i < kRegistrySlots; ++i) {
      if (registry[i] == nullptr) {
        registry[i] = master;
        return 1;
      }
    }
  }
  printError("Fail to add the gimg.\n");
  return 0;
}

void gimgErase(GimgMaster* master) {
  if (registry == nullptr) return;
  for (int i = 0; i < kRegistrySlots; ++i) {
    if (registry[i] == master) registry[i] = nullptr;
  }
}

GimgMaster* gimgGetByName(Tcl_Interp* interp, const char* name) {
  if (name == nullptr || registry == nullptr) return nullptr;
  // Resolve the name to a command, so that names in a namespace and renamed commands are found.
  Tcl_Command command = Tcl_FindCommand(interp, name, nullptr, 0);
  if (command == nullptr) return nullptr;
  GimgMaster* found = nullptr;
  forEachMaster([&](GimgMaster* m) {
    if (found == nullptr && m->interp == interp && m->imageCmd == command && !m->deleted) found = m;
  });
  return found;
}

int gimgNames(Tcl_Interp* interp) {
  std::string names;
  forEachMaster([&](GimgMaster* m) {
    names += m->imageName;
    names += ' ';
  });
  appendResult(interp, names);
  return TCL_OK;
}

}  // extern "C"
