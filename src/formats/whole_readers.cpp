// Whole-file readers of the programming interface: each loads every band-line of an open image
// into its cache, in the order line × bands + band, from the image's current data offset. The
// changed lines are written back first, and the cache is replaced by one that holds every line,
// zeroed, with empty slot tags (the readers' block is not the line cache's content).
#include <algorithm>
#include <cstring>
#include <string>

#include "core/console.h"
#include "core/file.h"
#include "formats/gif.h"
#include "formats/textimage.h"
#include "vorn/formats.h"

namespace vorn {

int readXbmInto(RAMImage* image);

namespace {

int sampleSize(int pixelType) {
  switch (pixelType) {
    case PIXEL_BYTE:
      return 1;
    case PIXEL_SHORT:
    case PIXEL_USHORT:
      return 2;
    case PIXEL_LONG:
    case PIXEL_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// Installs the all-lines block; false when it cannot be had.
bool takeWholeCache(RAMImage* image) {
  if (image->fd < 0) return false;
  flushRAMImage(image);
  if (setRAMImageBuf(image, image->imageHead.rows) == 0) return false;
  if (image->linesPerBand < image->imageHead.rows) return false;
  std::memset(image->cache, 0, static_cast<size_t>(image->slots) * image->lineBytes);
  std::fill(image->slotTags, image->slotTags + image->slots, -1);
  return true;
}

uint8_t* bandLine(RAMImage* image, int64_t line, int band) {
  return image->cache + (line * image->imageHead.bands + band) * image->lineBytes;
}

// Bytes of one band-line in the file, never more than the cache holds.
size_t fileLineBytes(const RAMImage* image) {
  const ImageHead& h = image->imageHead;
  const int64_t p = (static_cast<int64_t>(h.columns) * pixelBits(h.pixelType) + 7) / 8;
  return static_cast<size_t>(std::min<int64_t>(p, image->lineBytes));
}

void spread(const uint8_t* row, int bands, int band, int columns, int size, uint8_t* out) {
  for (int x = 0; x < columns; ++x)
    std::memcpy(out + x * size, row + (static_cast<size_t>(x) * bands + band) * size, size);
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" {

VORN_EXPORT int _RimgReadBSQ(int fd, RAMImage* image) {
  if (!takeWholeCache(image)) return 0;
  const ImageHead& h = image->imageHead;
  const size_t n = std::min<size_t>(h.recordBytes, image->lineBytes);
  for (int band = 0; band < h.bands; ++band) {
    for (int line = 0; line < h.rows; ++line) {
      readAt(fd, bandLine(image, line, band), n,
             (static_cast<int64_t>(band) * h.rows + line) * h.recordBytes + image->volumeOffset);
    }
  }
  print("_RimgReadBSQ returns...\n");
  return 1;
}

VORN_EXPORT int _RimgReadBIL(int fd, RAMImage* image) {
  if (!takeWholeCache(image)) return 0;
  const ImageHead& h = image->imageHead;
  for (int line = 0; line < h.rows; ++line) {
    for (int band = 0; band < h.bands; ++band) {
      readAt(fd, bandLine(image, line, band), fileLineBytes(image),
             (static_cast<int64_t>(line) * h.bands + band) * h.recordBytes + image->volumeOffset);
    }
  }
  print("_RimgReadBIL returns...\n");
  return 1;
}

VORN_EXPORT int _RimgReadBIP(int fd, RAMImage* image) {
  if (!takeWholeCache(image)) return 0;
  const ImageHead& h = image->imageHead;
  const int size = sampleSize(h.pixelType);
  std::vector<uint8_t> row(fileLineBytes(image) * h.bands);
  for (int line = 0; line < h.rows && size > 0; ++line) {
    std::fill(row.begin(), row.end(), 0);
    readAt(fd, row.data(), row.size(), static_cast<int64_t>(line) * h.recordBytes + image->volumeOffset);
    for (int band = 0; band < h.bands; ++band)
      spread(row.data(), h.bands, band, h.columns, size, bandLine(image, line, band));
  }
  print("_RimgReadBIP returns...\n");
  return 1;
}

VORN_EXPORT int _RimgReadDIB(int fd, RAMImage* image) {
  if (!takeWholeCache(image)) return 0;
  const ImageHead& h = image->imageHead;
  const size_t p = fileLineBytes(image);
  std::vector<uint8_t> row(p * 3);
  for (int n = 0; n < h.rows && (h.bands == 1 || h.bands == 3); ++n) {
    const int line = h.rows - 1 - n;
    const int64_t at = static_cast<int64_t>(n) * h.recordBytes + image->volumeOffset;
    if (h.bands == 1) {
      readAt(fd, bandLine(image, line, 0), p, at);
      continue;
    }
    std::fill(row.begin(), row.end(), 0);
    readAt(fd, row.data(), row.size(), at);
    for (int band = 0; band < 3; ++band)
      spread(row.data(), 3, band, h.columns, 1, bandLine(image, line, band));
  }
  print("_RimgReadDIB returns...\n");
  return 1;
}

VORN_EXPORT int _RimgReadGIF(int fd, RAMImage* image) {
  if (image->imageHead.bands != 1 || !takeWholeCache(image)) {
    printError("Error of malloc in _RimgReadGIF.\n");
    return 0;
  }
  // Every image block is drawn in turn; the image's own frame state is left as it was.
  const int volume = image->volume, count = image->volumeCount, delay = image->frameDelay;
  const long long offset = image->volumeOffset;
  const int savedFd = image->fd;
  image->fd = fd;
  int result = 1;
  while ((result = readGifFrame(image, true)) == 1) {
  }
  std::fill(image->slotTags, image->slotTags + image->slots, -1);
  image->fd = savedFd;
  image->volume = volume;
  image->volumeCount = count;
  image->frameDelay = delay;
  image->volumeOffset = offset;
  return result == 0 ? 0 : 1;
}

VORN_EXPORT int _RimgReadXBMP(int fd, RAMImage* image) {
  if (!takeWholeCache(image)) return 0;
  const int savedFd = image->fd;
  image->fd = fd;
  const int result = readXbmInto(image);
  image->fd = savedFd;
  std::fill(image->slotTags, image->slotTags + image->slots, -1);
  return result;
}

}  // extern "C"
