// The sample movers of the copying applications: one is picked per run from the two pixel types,
// so the loops that move a row never branch on the type.
#include "apps/samples.h"

#include <algorithm>
#include <cstring>

namespace vorn {

SampleMover::SampleMover(int inputPixelType, int outputPixelType) {
  const int bits = pixelBits(inputPixelType);
  if (inputPixelType == outputPixelType && bits >= 8) {
    kind_ = Kind::raw;  // LONG above 2^24, ULONG and SBYTE must not pass through floats
    sampleBytes_ = static_cast<size_t>(bits / 8);
  } else if (bits <= 8 && inputPixelType != PIXEL_SBYTE) {  // a byte would lose the sign
    kind_ = Kind::bytes;
    sampleBytes_ = 1;
  } else {
    kind_ = Kind::floats;
    sampleBytes_ = sizeof(float);
  }
}

void SampleMover::read(RAMImage* image, int line, int band, int start, int count, void* run) const {
  switch (kind_) {
    case Kind::bytes:
      getByteBILData(image, line, start, count, band, static_cast<unsigned char*>(run));
      return;
    case Kind::floats:
      getFloatBILData(image, line, start, count, band, static_cast<float*>(run));
      return;
    case Kind::raw:
      break;
  }
  auto* out = static_cast<unsigned char*>(run);
  const ImageHead& head = image->imageHead;
  const bool inside = line >= 0 && line < head.rows && band >= 0 && band < head.bands;
  const int first = std::max(start, 0), end = std::min(start + count, head.columns);
  if (!inside || first >= end) {
    std::memset(out, 0, static_cast<size_t>(count) * sampleBytes_);
    return;
  }
  // Only the samples outside the line are zeros; the rest are copied over.
  const size_t before = static_cast<size_t>(first - start) * sampleBytes_;
  const size_t inner = static_cast<size_t>(end - first) * sampleBytes_;
  std::memset(out, 0, before);
  std::memset(out + before + inner, 0, static_cast<size_t>(count) * sampleBytes_ - before - inner);
  const unsigned char* slot = image->getLine(image, line, band, 1);
  std::memcpy(out + before, slot + static_cast<size_t>(first) * sampleBytes_, inner);
}

void SampleMover::write(RAMImage* image, int line, int band, int start, int count, const void* run) const {
  switch (kind_) {
    case Kind::bytes:
      putByteBILData(image, line, start, count, band, static_cast<const unsigned char*>(run));
      return;
    case Kind::floats:
      putFloatBILData(image, line, start, count, band, static_cast<const float*>(run));
      return;
    case Kind::raw:
      break;
  }
  const ImageHead& head = image->imageHead;
  if (line < 0 || line >= head.rows || band < 0 || band >= head.bands || start < 0) return;
  const int end = std::min(start + count, head.columns);
  if (start >= end) return;
  const bool whole = start == 0 && end == head.columns;  // a whole band-line needs no read first
  unsigned char* slot = image->getLine(image, line, band, whole ? 0 : 1);
  std::memcpy(slot + static_cast<size_t>(start) * sampleBytes_, run,
              static_cast<size_t>(end - start) * sampleBytes_);
  updateRAMImageLine(image, line, start, end - start, band);
}

void reverseSamples(void* run, int count, size_t size) {
  auto* bytes = static_cast<unsigned char*>(run);
  unsigned char tmp[8];
  for (int i = 0, j = count - 1; i < j; ++i, --j) {
    std::memcpy(tmp, bytes + i * size, size);
    std::memcpy(bytes + i * size, bytes + j * size, size);
    std::memcpy(bytes + j * size, tmp, size);
  }
}

}  // namespace vorn
