// rimage configure, cget and create: descriptions of the defaults record and of open images.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "rimage/config.h"
#include "rimage/handlers.h"
#include "store/store.h"
#include "vorn/formats.h"

namespace vorn {

namespace {

// The pixels of a memory image survive a configure that keeps its layout.
bool sameLayout(const ImageHead& a, const ImageHead& b) {
  return a.rows == b.rows && a.columns == b.columns && a.bands == b.bands && a.pixelType == b.pixelType &&
         a.imageType == b.imageType;
}

void dropHistograms(RAMImage* image) {
  deleteHist(image->hists, image->imageHead.bands);
  image->hists = nullptr;
}

// Same size, bands and samples: the band-lines in the cache stay valid.
bool sameSamples(const ImageHead& a, const ImageHead& b) {
  return a.rows == b.rows && a.columns == b.columns && a.bands == b.bands && a.pixelType == b.pixelType;
}

// A file image given a memory layout reads all its lines, closes its file and takes its tag as
// path; its pixels stay when their size does.
bool becomeMemoryImage(RAMImage* image, ImageHead& copy, int& error) {
  std::strncpy(copy.path, image->tag, VORN_PATH_MAX - 1);
  copy.path[VORN_PATH_MAX - 1] = '\0';
  flushRAMImage(image);
  if (setRAMImageMemResident(image, 1) == 0) {
    error = RAMERR_MEMORY;
    return false;
  }
  if (sameSamples(copy, image->imageHead)) {
    image->imageHead = copy;
    return true;
  }
  return residentRAMImage(&copy, image, &error) != nullptr;
}

// Re-describes the image from its new description; false with the store's error code.
bool redescribe(RAMImage* image, ImageHead& copy, bool newPath, int& error) {
  if (image->fd >= 0 && isMemoryImageType(copy.imageType)) return becomeMemoryImage(image, copy, error);
  flushRAMImage(image);
  if (image->fd < 0) {
    // A memory image keeps its pixels unless its layout changes.
    if (sameLayout(copy, image->imageHead)) {
      image->imageHead = copy;
      return true;
    }
    return residentRAMImage(&copy, image, &error) != nullptr;
  }
  // A new file is probed; the same file is described by the copy, under which the cache is rebuilt.
  return updateRAMImage(copy.path, newPath ? nullptr : &copy, image, &error) != nullptr;
}

int configureImage(const RimgCall& call) {
  RAMImage* image = getRAMImageByTag(call.argv[2]);
  if (image == nullptr) {
    setResult(call.interp, std::string("Not found the ramimg tagged by: ") + call.argv[2]);
    return TCL_ERROR;
  }
  ImageHead copy = image->imageHead;
  const int words = call.argc - 3;
  if (rimgConfigParams(&copy, call.interp, words, call.argv + 3, ConfigTarget::openImage) != TCL_OK) {
    return TCL_ERROR;
  }
  if (words < 2) return TCL_OK;
  if ((image->attributes & RAMIMG_SYSTEM) != 0) {
    setResult(call.interp, "Can't config a locked RAMIMG.\n");
    return TCL_ERROR;
  }
  const bool newPath = std::strncmp(copy.path, image->imageHead.path, VORN_PATH_MAX) != 0;
  if (!newPath && image->fd >= 0 && sameHead(copy, image->imageHead)) return TCL_OK;
  dropHistograms(image);
  int error = 0;
  if (!redescribe(image, copy, newPath, error)) {
    setResultWithStoreError(call.interp, std::string("Update ramimg error in open file: ") + copy.path,
                            error);
    return TCL_ERROR;
  }
  if (image->fd < 0 && setRAMImageBuf(image, image->imageHead.rows) == 0) {
    setResult(call.interp, "Memory allocation error");
    return TCL_ERROR;
  }
  // The changed lines went back to the file before the new description took its place; a write
  // that failed there is this command's error, told after the clients heard of the change.
  const std::string failure = takeWriteError(image);
  updateClient(image, nullptr, 1);
  if (!failure.empty()) {
    setResult(call.interp, failure);
    return TCL_ERROR;
  }
  Tcl_ResetResult(call.interp);
  return TCL_OK;
}

}  // namespace

int rimgConfig(const RimgCall& call) {
  if (call.argc == 2 || call.argv[2][0] == '-') {
    return rimgConfigParams(call.defaults, call.interp, call.argc - 2, call.argv + 2);
  }
  return configureImage(call);
}

int rimgCGet(const RimgCall& call) {
  if (call.argc == 2 || (call.argc == 3 && call.argv[2][0] != '-')) {
    setResult(call.interp, usageOf(call, " [TAG] option"));
    return TCL_ERROR;
  }
  if (call.argc == 3) return rimgConfigValue(*call.defaults, call.interp, call.argv[2]);
  OpenedImage image(call.argv[2]);
  if (image.get() == nullptr) {
    setResultWithStoreError(call.interp, std::string("Error in open ") + call.argv[2], image.error());
    return TCL_ERROR;
  }
  return rimgConfigValue(image.get()->imageHead, call.interp, call.argv[3]);
}

bool isListed(const RAMImage* image) {
  for (const RAMImage* listed = getRAMImage(); listed != nullptr; listed = listed->next) {
    if (listed == image) return true;
  }
  return false;
}

// Images open from the new file drop their lines, which belong to the old file, and are described
// again from the new one.
void redescribeOpenImagesOf(const char* path) {
  std::vector<RAMImage*> images;
  for (RAMImage* image = getRAMImage(); image != nullptr; image = image->next) {
    if (image->fd >= 0 && std::strncmp(image->imageHead.path, path, VORN_PATH_MAX) == 0)
      images.push_back(image);
  }
  for (RAMImage* image : images) {
    inValidateRAMImage(image);
    dropHistograms(image);
    int error = 0;
    updateRAMImage(path, nullptr, image, &error);
  }
  // Clients may run scripts that close images, so they hear of it after every image is done.
  for (RAMImage* image : images) {
    if (isListed(image)) updateClient(image, nullptr, 1);
  }
}

int rimgCreate(const RimgCall& call) {
  int first = 2;
  bool overwrite = false;
  if (call.argc > 2 && std::strcmp(call.argv[2], "overwrite") == 0) {
    overwrite = true;
    ++first;
  }
  const int words = call.argc - first;
  if (words >= 2 && rimgConfigParams(call.defaults, call.interp, words, call.argv + first) != TCL_OK) {
    return TCL_ERROR;
  }
  const ImageHead& defaults = *call.defaults;
  if (defaults.imageType == IMG_MBSQ || defaults.imageType == IMG_MBIL || defaults.imageType == IMG_MBIP) {
    setResult(call.interp, "Can't create a memory resident image on disk.\n");
    return TCL_ERROR;
  }
  if (!overwrite && access(defaults.path, F_OK) == 0) {
    setResult(call.interp, "Image file already exists");
    return TCL_ERROR;
  }
  ImageHead description = defaults;
  const bool created = createImage(&description) >= 0;
  if (created) redescribeOpenImagesOf(defaults.path);
  setResult(call.interp, created ? "1" : "0");
  return TCL_OK;
}

}  // namespace vorn
