// Opening, creating and closing images: the holds of calling code, scripts and clients.
#include <cstring>

#include "store/cache.h"
#include "store/record.h"
#include "vorn/core.h"
#include "vorn/formats.h"

using namespace vorn;

namespace {

// Drops the changed lines of an image whose file is about to be replaced by a new one.
void dropChanges(RAMImage* image) {
  if (image->fd < 0) return;
  inValidateRAMImage(image);
}

RAMImage* openLocked(const char* tag, const char* path, ImageHead* desc, RAMImageClient* client, int* err) {
  RAMImage* image = getRAMImageByTag(tag);
  if (image != nullptr && path != nullptr && std::strncmp(path, image->imageHead.path, VORN_PATH_MAX) != 0) {
    if (createRAMImage(path, nullptr, image, err) != nullptr) {
      *err = 0;
      ++image->openCount;
      linkRAMImageClient(client, image);
      return image;
    }
    if (*err == RAMERR_MEMORY) return nullptr;
    image = getRAMImageByTag(path);
  }
  if (desc != nullptr && path == nullptr) {
    if (image == nullptr) {
      image = residentRAMImage(desc, nullptr, err);
      if (image == nullptr) return nullptr;
      linkRAMImage(tag, image);
    } else if ((image->attributes & RAMIMG_SYSTEM) != 0 || image->fd != -1) {
      *err = noteStoreFailure(RAMERR_SYSTEM);
      return nullptr;
    } else if (residentRAMImage(desc, image, err) == nullptr) {
      return nullptr;
    }
  }
  if (image == nullptr && desc == nullptr) image = getRAMImageByName(path);
  if (image == nullptr) {
    image = createRAMImage(path, desc, nullptr, err);
    if (image == nullptr) return nullptr;
    linkRAMImage(tag, image);
  }
  ++image->openCount;
  linkRAMImageClient(client, image);
  *err = 0;
  return image;
}

RAMImage* openNew(ImageHead* desc, RAMImageClient* client, int overwrite, int* err) {
  if (!overwrite && fileExist(desc->path) == 0) {
    *err = noteStoreFailure(RAMERR_EXISTS);
    return nullptr;
  }
  // An image open on this path would write its old lines into the new file: drop them and
  // describe it from the new file instead.
  RAMImage* open = getRAMImageByName(desc->path);
  if (open != nullptr) dropChanges(open);
  // Whatever makes the creation fail, the code is the creation's; a failing call gives its reason.
  int errnum = -1;
  const auto failed = [&](const Caught& caught) {
    if (caught.kind == FailureKind::io) errnum = caught.errnum;
  };
  if (cBoundary(
          -1, [&] { return createImageFile(*desc); }, failed) < 0) {
    *err = noteStoreFailure(RAMERR_CREATE, errnum);
    return nullptr;
  }
  // The new file is described by the caller's head when it has no header, else probed.
  ImageHead* given = desc->dataOffset == 0 ? desc : nullptr;
  RAMImage* image = open != nullptr && open->fd >= 0 ? open : nullptr;
  if (image != nullptr) {
    if (createRAMImage(desc->path, given, image, err) == nullptr) return nullptr;
  } else {
    image = createRAMImage(desc->path, given, nullptr, err);
    if (image == nullptr) return nullptr;
    linkRAMImage(nullptr, image);
  }
  ++image->openCount;
  linkRAMImageClient(client, image);
  if (image == open) updateClient(image, nullptr, 3);
  *err = 0;
  return image;
}

}  // namespace

extern "C" {

VORN_EXPORT RAMImage* openRAMImage(const char* tag, const char* path, ImageHead* desc, RAMImageClient* client,
                                   int* err) {
  int cell = 0;
  if (err == nullptr) err = &cell;
  *err = 0;
  return storeBoundary(err, RAMERR_OPEN, [&] { return openLocked(tag, path, desc, client, err); });
}

VORN_EXPORT RAMImage* openRAMImageNew(ImageHead* desc, RAMImageClient* client, int overwrite, int* err) {
  int cell = 0;
  if (err == nullptr) err = &cell;
  *err = 0;
  if (desc == nullptr || !pathFits(desc->path)) {
    *err = noteStoreFailure(RAMERR_CREATE);
    return nullptr;
  }
  return storeBoundary(err, RAMERR_CREATE, [&] { return openNew(desc, client, overwrite, err); });
}

VORN_EXPORT int closeRAMImage(RAMImage* image, RAMImageClient* client) {
  if (image == nullptr) return 0;
  if (client == nullptr || !unlinkRAMImageClient(client, image)) {
    if (image->openCount > 0) --image->openCount;
  }
  if (image->lockCount > 0 || image->openCount > 0 || image->clients != nullptr) return image->openCount;
  if ((image->attributes & RAMIMG_SYSTEM) != 0) return 0;
  unlinkRAMImage(image);
  flushRAMImage(image);
  destroyRAMImage(image);
  return 0;
}

}  // extern "C"

namespace vorn {

bool flushAllImages() {
  bool ok = true;
  for (RAMImage* image = head; image != nullptr; image = image->next) {
    flushRAMImage(image);
    if (hasWriteFailure(image)) ok = false;
  }
  return ok;
}

}  // namespace vorn
