// The rimage command: its defaults record, the subcommand table and the dispatch.
#include <tcl.h>

#include <span>
#include <string>

#include "analysis/entries.h"
#include "core/command.h"
#include "rimage/application.h"
#include "rimage/capture.h"
#include "rimage/config.h"
#include "rimage/handlers.h"
#include "transform/entries.h"
#include "vorn/package.h"

namespace vorn {

namespace {

constexpr const char* kVersion = "3.4";

// The list names tiff and leaves out bind, as scripts have always seen it.
constexpr const char* kCommandList =
    "Commands: cache calc canvas cget classify clipboard close configure copy create crop data dist draw egv "
    "gconv gdem georef getIndices gisoc gfftrans gstat gtop hist isvalid list lock open pcalc ptable "
    "resident "
    "rform rotate section setIndices smetric statinfo trans tiff unlock update version volume window";

// An image that cannot be opened is an answer, not an error: the result starts from "0" and the
// command still returns TCL_OK. TCL_ERROR is kept for a wrong number of words.
int rimgIsValid(const RimgCall& call) {
  if (call.argc != 3) {
    setResult(call.interp, usageOf(call, " imgid"));
    return TCL_ERROR;
  }
  const char* id = call.argv[2];
  // An image found by this lookup is answered without opening anything.
  if (findImage(id) != nullptr) {
    setResult(call.interp, "1");
    return TCL_OK;
  }
  int error = 0;
  RAMImage* image = openRAMImage(id, id, nullptr, nullptr, &error);
  if (image != nullptr) {
    // The open was only a test, so its hold is given back at once and the command leaves none
    // behind.
    closeRAMImage(image, nullptr);
    setResult(call.interp, "1");
  } else {
    setResultWithStoreError(call.interp, "0", error);
  }
  return TCL_OK;
}

int rimgVersion(const RimgCall& call) {
  setResult(call.interp, kVersion);
  return TCL_OK;
}

// In matching order: the first row whose name the word abbreviates to at least its length wins.
// The application subcommands join as rows {"name", length, application<entryAp>}.
constexpr Subcommand<RimgHandler> kSubcommands[] = {
    {"cache", 4, rimgCache},
    {"calc", 4, application<rimgCalcAp>},
    {"cget", 4, rimgCGet},
    {"classify", 4, application<classifyAp>},
    {"clipboard", 4, rimgCaptureClipboard},
    {"create", 4, rimgCreate},
    {"configure", 4, rimgConfig},
    {"copy", 4, application<cropRimgAp>},
    {"crop", 4, application<cropRimgAp>},
    {"close", 4, rimgClose},
    {"canvas", 4, rimgCaptureCanvas},
    {"data", 3, application<dataRimgAp>},
    {"dist", 3, application<gdistAp>},
    {"draw", 3, rimgDraw},
    {"egv", 3, application<egvAp>},
    {"gfftrans", 3, application<gFFTransAp>},
    {"gconv", 3, application<gconvAp>},
    {"georef", 3, application<georefRimgAp>},
    {"gisoc", 3, application<gisoAp>},
    {"getIndices", 3, rimgGetIndices},
    {"gstat", 3, application<statRimgAp>},
    {"gtop", 3, application<gtopAp>},
    {"gdem", 3, application<gdemAp>},
    {"hist", 2, rimgHist},
    {"isvalid", 2, rimgIsValid},
    {"list", 2, rimgList},
    {"lock", 2, rimgLock},
    {"open", 3, rimgOpen},
    {"pcalc", 1, application<pcalcAp>},
    {"ptable", 1, application<gptableApp>},
    {"bind", 2, rimgBind},
    {"resident", 2, rimgResident},
    {"rform", 2, application<rfmRimgAp>},
    {"rotate", 2, application<gRotateAp>},
    {"smetric", 2, application<sysMetricAp>},
    {"section", 2, application<sectRimgAp>},
    {"setIndices", 1, rimgSetIndices},
    {"statinfo", 1, application<statInfoAp>},
    {"trans", 2, application<copyRimgAp>},
    {"unlock", 2, rimgUnlock},
    {"update", 2, rimgUpdate},
    {"version", 1, rimgVersion},
    {"volume", 1, rimgVolume},
    {"window", 1, rimgCaptureWindow},
};

// The client data is the defaults record allocated in Rimg_Init; each handler receives it through
// RimgCall. A bare command answers the list with TCL_OK, while an unknown word is an error.
int rimgCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 2) {
    setResult(interp, kCommandList);
    return TCL_OK;
  }
  // Row order and minimum lengths decide together. "se" reaches section, which stands before
  // setIndices, but "s" is too short for section and smetric and falls through to setIndices. A
  // new row can therefore change what existing abbreviations mean.
  const auto* row = findSubcommand(std::span<const Subcommand<RimgHandler>>(kSubcommands), argv[1]);
  if (row == nullptr) {
    setResult(interp, "Unknown command");
    return TCL_ERROR;
  }
  // Handlers start with an empty result, so one that returns TCL_OK without setting anything
  // answers an empty string.
  Tcl_ResetResult(interp);
  // The handler gets the full name from the table besides the typed word: for "canv", argv[1]
  // stays "canv" and the name is "canvas".
  return row->handler(RimgCall{static_cast<ImageHead*>(data), interp, argc, argv, row->name});
}

// Tcl calls this when the command is deleted or replaced, which ends the life of the defaults
// record.
void rimgDeleteProc(ClientData data) {
  delete static_cast<ImageHead*>(data);
}

}  // namespace

// Turns an application's answer into a Tcl status: 0 is a failed run, -1 an unknown command, and
// any other value, negative ones included, a success. Each case replaces the result that stood
// before, on success with an empty one.
int applicationResult(Tcl_Interp* interp, int answer, const char* command, const char* subcommand) {
  if (answer == 0) {
    setResult(interp, std::string("Exec error from ") + command + " " + subcommand);
    return TCL_ERROR;
  }
  if (answer == -1) {
    setResult(interp, "Unknown command");
    return TCL_ERROR;
  }
  Tcl_ResetResult(interp);
  return TCL_OK;
}

}  // namespace vorn

// Creates the rimage command with its defaults record; 0 on success, 1 when it cannot.
extern "C" VORN_EXPORT int Rimg_Init(Tcl_Interp* interp) {
  // A defaults record that cannot be allocated leaves no command: the 1 tells the package.
  return vorn::cBoundary(1, [&] {
    // Each call makes its own record. Once the command exists it owns the record and frees it
    // through rimgDeleteProc.
    auto* defaults = new ImageHead(vorn::rimgDefaultHead());
    if (Tcl_CreateCommand(interp, "rimage", vorn::guardedProc<vorn::rimgCmd>, defaults,
                          vorn::rimgDeleteProc) == nullptr) {
      // No command was made, so the delete procedure will not run and the record has to be freed
      // here.
      delete defaults;
      return 1;
    }
    return 0;
  });
}
