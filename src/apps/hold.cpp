// Holding images for one application run: opening an input by ID, opening or else creating an
// output from a description, and the end of a run that writes back, checks and announces.
#include "apps/hold.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "apps/application.h"
#include "store/format.h"
#include "store/store.h"

namespace vorn {

ImageHold& ImageHold::operator=(ImageHold&& other) noexcept {
  if (this != &other) {
    release();
    image_ = std::exchange(other.image_, nullptr);
  }
  return *this;
}

void ImageHold::release() {
  if (image_ != nullptr) closeRAMImage(std::exchange(image_, nullptr), nullptr);
}

ImageHold tryOpenImage(const char* id, int* err) {
  *err = 0;
  return ImageHold(openRAMImage(id, id, nullptr, nullptr, err));
}

ImageHold openImage(const char* id, const char* message) {
  int err = 0;
  ImageHold hold = tryOpenImage(id, &err);
  if (!hold) appFail(std::strstr(message, "%s") ? format(message, id) : std::string(message), err);
  return hold;
}

namespace {

bool isWritable(const ImageHead& head) {
  const FormatOps& ops = formatOps(head.imageType);
  const bool hasWriter = ops.writeHeader != nullptr || ops.writeBlank != nullptr;
  return hasWriter && imageTypeRule(head.imageType).writtenBack && head.rows >= 1 && head.columns >= 1 &&
         head.bands >= 1 && head.pixelType >= 1 && head.pixelType <= 9;
}

}  // namespace

ImageHead newHead(const ImageHead& base, const char* path, int pixelType, int imageType, int bands) {
  ImageHead head = base;
  std::memset(head.path, 0, sizeof head.path);
  std::strncpy(head.path, path, sizeof head.path - 1);
  head.pixelType = pixelType;
  head.imageType = imageType;
  head.bands = bands;
  head.bits = pixelType >= 0 && pixelType <= 9 ? pixelBits(pixelType) : 0;
  // The flag is a bit order below 8 bits and a byte order above: it carries over only within one.
  const int baseBits = base.pixelType >= 1 && base.pixelType <= 9 ? pixelBits(base.pixelType) : 0;
  if ((baseBits < 8) != (head.bits < 8)) head.swap = 0;
  head.recordBytes = static_cast<int>(recordBytesFor(head, imageTypeRule(imageType).record));
  head.dataFd = -1;
  head.volumes = 0;
  // A palette belongs to one band of indices: a new file of several bands, or of samples wider
  // than a byte, shows its bands themselves (as a description configured so does).
  head.paletteSize = std::clamp(head.paletteSize, 0, bands == 1 ? indexLevels(pixelType) : 0);
  // Offset 0 asks the header writers for a file without a header; only a raw dump wants that.
  if (head.dataOffset <= 0) head.dataOffset = 1;
  return head;
}

void setGreyPalette(ImageHead& head) {
  head.paletteSize = 256;
  for (int i = 0; i < 256; ++i) {
    head.palette[i][0] = head.palette[i][1] = head.palette[i][2] = static_cast<unsigned char>(i);
  }
}

int ownFileType(int imageType) {
  return imageType == IMG_BSQ || imageType == IMG_BIP ? imageType : IMG_BIL;
}

ImageHold createImageFile(ImageHead head, bool overwrite, const char* message) {
  const std::string text = std::strstr(message, "%s") ? format(message, head.path) : std::string(message);
  if (!isWritable(head) || std::strlen(head.path) == 0) appFail(text);
  int err = 0;
  RAMImage* image = openRAMImageNew(&head, nullptr, overwrite ? 1 : 0, &err);
  if (image == nullptr) appFail(text, err);
  return ImageHold(image);
}

ImageHold openOrCreate(const char* id, const std::function<ImageHead()>& describe, bool overwrite,
                       const char* message) {
  int err = 0;
  if (ImageHold hold = tryOpenImage(id, &err)) return hold;
  return createImageFile(describe(), overwrite, message);
}

ImageHold snapshotImage(RAMImage* image) {
  const ImageHead& from = image->imageHead;
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/vorn-snapshot-XXXXXX";
  char* path = pattern.data();
  const int fd = ::mkstemp(path);
  if (fd < 0) appFail("Error in creating a temporary copy.\n");
  ::close(fd);
  ImageHead head = newHead(from, path, from.pixelType, IMG_BSQ, from.bands);
  head.dataOffset = 0;
  head.recordBytes = (from.columns * pixelBits(from.pixelType) + 7) / 8;
  head.swap = 0;
  int err = 0;
  RAMImage* copy = openRAMImageNew(&head, nullptr, 1, &err);
  ::unlink(path);
  if (copy == nullptr) appFail("Error in creating a temporary copy.\n", err);
  ImageHold hold(copy);
  // The copy keeps the raw samples, band-line by band-line, with the input's bit order.
  copy->imageHead.swap = from.pixelType <= PIXEL_4BITS ? from.swap : 0;
  for (int band = 0; band < from.bands; ++band) {
    for (int line = 0; line < from.rows; ++line) {
      const unsigned char* source = image->getLine(image, line, band, 1);
      unsigned char* target = copy->getLine(copy, line, band, 0);
      std::memcpy(target, source, static_cast<size_t>(image->lineBytes));
      updateRAMImageLine(copy, line, 0, from.columns, band);
    }
  }
  return hold;
}

void checkWrites(RAMImage* image) {
  // The store has printed the failure already, once, with the path and the system's error.
  if (hasWriteFailure(image)) {
    takeWriteFailure(image);
    appFailReported();
  }
}

void resetHistograms(RAMImage* image, std::span<const int> bands) {
  if (image->hists == nullptr) return;
  if (bands.empty()) {
    for (int band = 0; band < image->imageHead.bands; ++band) initHist(&image->hists[band]);
    return;
  }
  for (int band : bands) {
    if (band >= 0 && band < image->imageHead.bands) initHist(&image->hists[band]);
  }
}

void finishOutput(RAMImage* image, int flags) {
  flushRAMImage(image);
  checkWrites(image);
  if (flags != 0) updateClient(image, nullptr, flags);
}

}  // namespace vorn
