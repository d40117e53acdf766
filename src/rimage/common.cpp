// What the rimage subcommands share: their usage text, finding an image by ID, and the store's
// error and write-back failure in the result.
#include "core/command.h"
#include "rimage/handlers.h"
#include "store/record.h"
#include "store/store.h"

namespace vorn {

std::string usageOf(const RimgCall& call, const char* rest) {
  return std::string("Usage: ") + call.argv[0] + " " + call.argv[1] + rest;
}

RAMImage* findImage(const char* id) {
  RAMImage* image = getRAMImageByTag(id);
  return image != nullptr ? image : getRAMImageByName(id);
}

// The result first: Tcl_ResetResult would wipe error information added before it.
void setResultWithStoreError(Tcl_Interp* interp, const std::string& message, int code) {
  setResult(interp, message);
  Tcl_AddErrorInfo(interp, storeErrorText(code).c_str());
}

namespace {

// Whether giving back this hold (the client's link, else one open) leaves nothing holding it.
bool isLastHold(const RAMImage* image, const RAMImageClient* client) {
  if ((image->attributes & RAMIMG_SYSTEM) != 0 || image->lockCount > 0) return false;
  if (client == nullptr) return image->openCount <= 1 && image->clients == nullptr;
  return image->openCount == 0 && image->clients == client && client->next == nullptr;
}

}  // namespace

std::string takeWriteError(RAMImage* image) {
  const std::string failure = takeWriteFailure(image);
  return failure.empty() ? failure : "Error in writing " + failure;
}

std::string writeFailureBeforeRelease(RAMImage* image, const RAMImageClient* client) {
  if (isLastHold(image, client)) flushRAMImage(image);
  return takeWriteError(image);
}

OpenedImage::OpenedImage(const char* id) : image_(openRAMImage(id, id, nullptr, nullptr, &error_)) {}

OpenedImage::~OpenedImage() {
  if (image_ != nullptr) closeRAMImage(image_, nullptr);
}

}  // namespace vorn
