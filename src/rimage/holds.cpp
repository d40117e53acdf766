// rimage close, lock, unlock, resident, update and volume: the script's holds, the system flag,
// notifications and volume steps of open images.
#include <string>

#include "core/command.h"
#include "rimage/handlers.h"

namespace vorn {

namespace {

// The image named by argv[2] for the one-ID subcommands, or null with "Can't found RAMIMG: ".
RAMImage* requireImage(const RimgCall& call) {
  RAMImage* image = findImage(call.argv[2]);
  if (image == nullptr) setResult(call.interp, std::string("Can't found RAMIMG: ") + call.argv[2]);
  return image;
}

// These subcommands answer a wrong word count with their usage and TCL_OK.
int usageOk(const RimgCall& call, const char* rest) {
  setResult(call.interp, usageOf(call, rest));
  return TCL_OK;
}

}  // namespace

int rimgClose(const RimgCall& call) {
  if (call.argc != 3) {
    setResult(call.interp, usageOf(call, " TAG | FILE"));
    return TCL_ERROR;
  }
  RAMImage* image = findImage(call.argv[2]);
  if (image == nullptr) {
    setResult(call.interp, std::string("Not found RAMIMG:") + call.argv[2]);
    return TCL_ERROR;
  }
  if (image->lockCount == 0) {
    setResult(call.interp, "Unmatched close.\n");
    return TCL_ERROR;
  }
  --image->lockCount;
  ++image->openCount;
  const std::string left = std::to_string(image->lockCount);
  const std::string failure = writeFailureBeforeRelease(image, nullptr);
  closeRAMImage(image, nullptr);
  setResult(call.interp, failure.empty() ? left : failure);
  return failure.empty() ? TCL_OK : TCL_ERROR;
}

int rimgLock(const RimgCall& call) {
  if (call.argc != 3) return usageOk(call, " imgID");
  RAMImage* image = requireImage(call);
  if (image == nullptr) return TCL_ERROR;
  attrRAMImage(image, RAMIMG_SYSTEM);
  return TCL_OK;
}

int rimgUnlock(const RimgCall& call) {
  if (call.argc != 3) return usageOk(call, " imgID");
  RAMImage* image = requireImage(call);
  if (image == nullptr) return TCL_ERROR;
  attrRAMImage(image, 0);
  return TCL_OK;
}

int rimgResident(const RimgCall& call) {
  if (call.argc < 3) return usageOk(call, " imgID");
  RAMImage* image = requireImage(call);
  if (image == nullptr) return TCL_ERROR;
  setResult(call.interp, image->fd < 0 ? "1" : "0");
  return TCL_OK;
}

int rimgUpdate(const RimgCall& call) {
  if (call.argc < 3 || call.argc > 4) return usageOk(call, " imgID [DISPLAY|CONFIG|ALL|DATA] (def: DISPLAY)");
  RAMImage* image = requireImage(call);
  if (image == nullptr) return TCL_ERROR;
  const std::string word = call.argc == 4 ? call.argv[3] : "DISPLAY";
  int flags;
  if (word == "DISPLAY") {
    flags = 2;
  } else if (word == "CONFIG") {
    flags = 1;
  } else if (word == "ALL") {
    flags = 3;
  } else if (word == "DATA") {
    inValidateRAMImage(image);  // discards changed lines on purpose
    flags = 2;
  } else {
    setResult(call.interp, "Invalid option: " + word);
    return TCL_ERROR;
  }
  updateClient(image, nullptr, flags);
  return TCL_OK;
}

int rimgVolume(const RimgCall& call) {
  if (call.argc < 3 || call.argc > 4) return usageOk(call, " imgID [vID]");
  RAMImage* image = requireImage(call);
  if (image == nullptr) return TCL_ERROR;
  if (call.argc == 4) {
    int volume;
    if (Tcl_GetInt(call.interp, call.argv[3], &volume) != TCL_OK) return TCL_ERROR;
    int answer = getRAMImageVolume(image, volume);
    if (answer == -2 && volume == 0) answer = getRAMImageVolume(image, 1);  // stepping wraps round
    if (answer == -1) {
      setResult(call.interp, "Error in seek");
      return TCL_ERROR;
    }
  }
  const int current = image->volume;
  // Changed lines of the volume left behind are written back before the seek.
  const std::string failure = takeWriteError(image);
  if (call.argc == 4) updateClient(image, nullptr, 1);
  if (!failure.empty()) {
    setResult(call.interp, failure);
    return TCL_ERROR;
  }
  setResult(call.interp, std::to_string(current));
  return TCL_OK;
}

}  // namespace vorn
