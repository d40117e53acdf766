// The order in which start-up initialises the modules, and the exit steps that belong to them,
// so the exit handler needs to know no module.
#include "package/modules.h"

#include "core/globals.h"
#include "rimage/dicom_tiff_tags.h"
#include "store/store.h"
#include "vorn/formats.h"

// Each module init answers 0 (or TCL_OK) on success and creates the commands of its module.
// Add a module by declaring its init here and adding it to kModules in start-up order:
// rimage, calc, the GUI builder, grass, etran, mpeg, dicom, tiff.
extern "C" {
int Rimg_Init(Tcl_Interp* interp);
int Calc_Init(Tcl_Interp* interp);
int Comb_Init(Tcl_Interp* interp);
int Grass_Init(Tcl_Interp* interp);
int Etran_Init(Tcl_Interp* interp);
void conDeleteAll(int eventFlags);
int Mpeg_Init(Tcl_Interp* interp);
int Dicom_Init(Tcl_Interp* interp);
int Tiff_Init(Tcl_Interp* interp);
}

namespace vorn {

namespace {

struct Module {
  const char* name;
  int (*init)(Tcl_Interp*);
};

// One module a line, in start-up order.
constexpr Module kModules[] = {
    {"rimage", Rimg_Init}, {"calc", Calc_Init},   {"comb", Comb_Init},
    {"grass", Grass_Init}, {"etran", Etran_Init}, {"mpeg", Mpeg_Init},
    {"dicom", Dicom_Init}, {"tiff", Tiff_Init},   {nullptr, nullptr},  // end
};

// The exit handler's steps of other modules: in the flush phase the store writes back every
// listed image; the console module closes its slots; the tag dictionaries and the format
// registry are freed last.
struct ExitStep {
  ExitPhase phase;
  void (*run)();
};

// After a failed start-up script the host deletes its interpreter before it exits. Idle handlers
// left behind for it (Tk's theme change among them) would then run in a deleted interpreter and
// report that as a background error, so without the package's interpreter no idle events run.
void closeConsoles() {
  conDeleteAll(globals().tclInterp != nullptr ? TCL_ALL_EVENTS : TCL_ALL_EVENTS & ~TCL_IDLE_EVENTS);
}

constexpr ExitStep kExitSteps[] = {
    {ExitPhase::flush, [] { flushAllImages(); }},
    {ExitPhase::consoles, closeConsoles},
    {ExitPhase::release, clearDicomTags},
    {ExitPhase::release, clearTiffTags},
    {ExitPhase::release, imgTypeFree},
    {ExitPhase::release, nullptr},  // end
};

}  // namespace

int initVornModules(Tcl_Interp* interp) {
  for (const Module& module : kModules) {
    if (module.init == nullptr) break;
    if (const int code = module.init(interp); code != 0) return code;
  }
  return TCL_OK;
}

void runExitSteps(ExitPhase phase) {
  for (const ExitStep& step : kExitSteps) {
    if (step.run == nullptr) break;
    if (step.phase == phase) step.run();
  }
}

}  // namespace vorn
