// Opening an image of any format through the store's probe chain, reading every band-line of
// its first volumes row by row (the order that suits every layout), and closing it.
#include <algorithm>
#include <cstdint>

#include "common.h"
#include "vorn/image.h"

namespace {

constexpr int kVolumesRead = 3;
// A short file may claim any size (the store reads zeros past its end): beyond this many bytes
// or band-lines only an even spread of them is read, so that a run stays within the timeout.
constexpr int64_t kMaxBytesRead = int64_t{8} << 20;
constexpr int64_t kMaxLinesRead = int64_t{1} << 18;

void readEveryLine(RAMImage* image) {
  const ImageHead& h = image->imageHead;
  const int64_t lines = int64_t{h.rows} * h.bands;
  // A miss in a pixel-interleaved file fills whole records (every band of a row).
  const int64_t perRead = std::max({image->lineBytes, h.recordBytes, 1});
  const int64_t wanted = std::clamp<int64_t>(kMaxBytesRead / perRead, 1, kMaxLinesRead);
  const int64_t step = lines <= wanted ? 1 : lines / wanted + 1;
  for (int64_t k = 0; k < lines; k += step) {
    getRAMImageLine(image, static_cast<int>(k / h.bands), static_cast<int>(k % h.bands), 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::fuzz::InputFile file(data, size);
  int err = 0;
  RAMImage* image = openRAMImage(nullptr, file.path().c_str(), nullptr, nullptr, &err);
  if (image == nullptr) return 0;
  readEveryLine(image);
  // Another volume is decoded whole (a video frame, a GIF frame): only small pictures go on.
  const int64_t pictureBytes = int64_t{image->imageHead.rows} * image->imageHead.bands * image->lineBytes;
  for (int volume = 2; volume <= kVolumesRead && pictureBytes <= kMaxBytesRead / 16; ++volume) {
    if (getRAMImageVolume(image, volume) <= 0) break;
    readEveryLine(image);
  }
  closeRAMImage(image, nullptr);
  return 0;
}
