// Command procedures that run an application under a fixed name, for other extensions.
#include "core/command.h"
#include "rimage/application.h"
#include "transform/entries.h"
#include "vorn/transform.h"

namespace vorn {

namespace {

int runNamed(ApplicationEntry entry, const char* prog, Tcl_Interp* interp, int argc, const char** argv) {
  // The first two words are the command and subcommand, so the entry gets what follows: four words
  // leave two. With two or fewer the count is 0 and argv goes along unshifted.
  const int words = argc > 2 ? argc - 2 : 0;
  const int answer = entry(prog, words, argc > 2 ? argv + 2 : argv);
  return applicationResult(interp, answer, argc > 0 ? argv[0] : "", argc > 1 ? argv[1] : "");
}

int copyProc(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  // The application is given this fixed name, while applicationResult gets the words as typed.
  return runNamed(copyRimgAp, "rimage copy", interp, argc, argv);
}

int georefProc(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  return runNamed(georefRimgAp, "rimage georef", interp, argc, argv);
}

}  // namespace

}  // namespace vorn

extern "C" VORN_EXPORT int rimgCopy(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  return vorn::guardedProc<vorn::copyProc>(data, interp, argc, argv);
}

extern "C" VORN_EXPORT int rimgGeoref(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  // data only completes the command signature; georefProc does not use it.
  return vorn::guardedProc<vorn::georefProc>(data, interp, argc, argv);
}
