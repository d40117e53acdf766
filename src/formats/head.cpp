// What every format module shares: the defaults of a probed description, the first bytes of a file,
// and the one check of the sizes and offsets a probe claims before the store trusts them.
#include "formats/head.h"

#include <algorithm>
#include <limits>

#include "core/file.h"
#include "store/format.h"

namespace vorn {

namespace {

constexpr int64_t kMaxRecord = std::numeric_limits<int32_t>::max();
constexpr int kMaxBands = 32767;

int bitsOf(int pixelType) {
  static constexpr int kBits[] = {0, 1, 4, 8, 16, 32, 32, 16, 32, 8};
  return pixelType >= 0 && pixelType <= 9 ? kBits[pixelType] : 0;
}

}  // namespace

void setPlainHead(ImageHead& head, int imageType, int pixelType, int bands) {
  head.imageType = imageType;
  head.pixelType = pixelType;
  head.bits = bitsOf(pixelType);
  head.bands = bands;
  head.mapType = MAP_GRID;
  head.top = head.left = 0;
  head.swap = 0;
  head.paletteSize = 0;
  head.background = -1;
  head.x0 = head.y0 = 0.0;
  head.dx = head.dy = 1.0;
}

std::vector<uint8_t> readFirstBytes(int fd, size_t n) {
  std::vector<uint8_t> bytes(n);
  const ssize_t got = readAt(fd, bytes.data(), n, 0);
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return bytes;
}

int64_t bandLineBytes(const ImageHead& head) {
  const int64_t bits = head.pixelType == PIXEL_UNKNOWN ? 8 : bitsOf(head.pixelType);
  return (static_cast<int64_t>(head.columns) * bits + 7) / 8;
}

bool plausibleHead(const ImageHead& head) {
  ImageHead checked = head;
  if (!checkHead(checked) || head.bands > kMaxBands || head.paletteSize > 256) return false;
  const int64_t line = bandLineBytes(head);
  if (line > kMaxRecord || line * head.bands > kMaxRecord) return false;
  return true;
}

}  // namespace vorn

namespace vorn {

void resetImageHists(RAMImage* image) {
  if (image->hists == nullptr) return;
  for (int b = 0; b < image->imageHead.bands; ++b) {
    Hist& h = image->hists[b];
    h.sum = h.sumSquares = h.count = h.mean = h.std = 0;
    h.min = std::numeric_limits<double>::max();
    h.max = -std::numeric_limits<double>::max();
    h.valid = 0;
    if (h.bins != nullptr) std::fill(h.bins, h.bins + h.binCount, 0);
  }
}

}  // namespace vorn
