#include "package/modules.h"

#include <span>

// Each module init answers 0 (or TCL_OK) on success and creates the commands of its module.
// Add a module by declaring its init here and adding it to kModules in start-up order.
extern "C" {
int Etran_Init(Tcl_Interp* interp);
}

namespace vorn {

namespace {

struct Module {
  const char* name;
  int (*init)(Tcl_Interp*);
};

constexpr Module kModules[] = {
    {"etran", Etran_Init}, {nullptr, nullptr},  // end
};

}  // namespace

int initVornModules(Tcl_Interp* interp) {
  for (const Module& module : kModules) {
    if (module.init == nullptr) break;
    if (module.init(interp) != 0) return TCL_ERROR;
  }
  return TCL_OK;
}

}  // namespace vorn
