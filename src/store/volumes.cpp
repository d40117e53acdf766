// Memory residence of file-backed images and the volumes (pages, frames) of multi-volume files.
#include <unistd.h>

#include "core/console.h"
#include "store/cache.h"
#include "vorn/export.h"

using namespace vorn;

namespace {

int residentOn(RAMImage* image) {
  if (image->fd < 0) return 1;
  const ImageHead& desc = image->imageHead;
  // Lines that do not fit cannot survive the closing of the file: refuse.
  if (setRAMImageBuf(image, desc.rows) < desc.rows) return 0;
  for (int band = 0; band < desc.bands; ++band) {
    for (int line = 0; line < desc.rows; ++line) image->getLine(image, line, band, 1);
  }
  ::close(image->fd);
  image->fd = -1;
  return 1;
}

int residentOff(RAMImage* image) {
  if (image->fd >= 0) return 1;
  const ImageFile file = openImageFile(image->imageHead.path);
  image->fd = file.fd;
  recordOf(image).readOnlyErrno = file.readOnlyErrno;
  return image->fd >= 0 ? 1 : 0;
}

// Empties the cache after the volume moved and resets the statistics of every band.
void volumeChanged(RAMImage* image) {
  inValidateRAMImage(image);
  if (image->hists != nullptr) {
    for (int band = 0; band < image->imageHead.bands; ++band) initHist(&image->hists[band]);
  }
}

}  // namespace

extern "C" {

VORN_EXPORT int setRAMImageMemResident(RAMImage* image, int on) {
  // A cache for every line that cannot be had leaves the image as it was: the change fails.
  return cBoundary(0, [&] { return on ? residentOn(image) : residentOff(image); });
}

VORN_EXPORT int getRAMImageVolume(RAMImage* image, int n) {
  const ImageHead& desc = image->imageHead;
  if (image->seekVolume != nullptr) {
    flushRAMImage(image);  // the format is about to replace the cache's lines
    // A volume the format cannot decode (its frame or page damaged) is a failed seek.
    const int result = cBoundary(-1, [&] { return image->seekVolume(image, n); });
    if (result == -1) printError("Error in seek image: %s\n", desc.path);
    if (result == 0) printError("Can't seek image %s\n", desc.path);
    return result;
  }
  if (desc.volumes < 2) {
    image->volume = 1;
    image->volumeCount = 1;
    return -2;
  }
  image->volumeCount = desc.volumes;
  if (n > image->volumeCount || n < 0) n = image->volumeCount;
  if (n == 0) {
    if (image->volume >= image->volumeCount) return -2;
    n = image->volume + 1;
  }
  if (n != image->volume) {
    flushRAMImage(image);  // changed lines belong to the volume being left
    image->volumeOffset = desc.dataOffset + (n - 1) * pixelDataBytes(desc);
    volumeChanged(image);
  }
  image->volume = n;
  return n;
}

}  // extern "C"
