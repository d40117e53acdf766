#include "core/command.h"
#include "rimage/handlers.h"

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
  Tcl_AddErrorInfo(interp, ramimgError(code));
}

OpenedImage::OpenedImage(const char* id) : image_(openRAMImage(id, id, nullptr, nullptr, &error_)) {}

OpenedImage::~OpenedImage() {
  if (image_ != nullptr) closeRAMImage(image_, nullptr);
}

}  // namespace vorn
