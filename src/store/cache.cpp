// The line cache: allocation, the slot rule, hits and misses, changed bits and write-back.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/console.h"
#include "store/cache.h"
#include "store/packed.h"
#include "vorn/export.h"

using namespace vorn;

namespace vorn {

namespace {

constexpr int kMinLines = 4;
constexpr int kMaxLines = 127;
constexpr int64_t kCacheBytes = 262143;  // a new cache just passes 256 KiB
constexpr size_t kTagAlign = alignof(int64_t);

bool memoryResident(const RAMImage* image) {
  return image->fd < 0;
}

// Adjusts the asked lines per band to the image's type and residence.
int adjustLines(const RAMImage* image, int k) {
  const ImageHead& desc = image->imageHead;
  const FormatOps& ops = formatOf(image);
  const int fixed = imageTypeRule(desc.imageType).linesPerBand;
  if (fixed > 0) return fixed;
  if (ops.linesPerBand != nullptr) k = ops.linesPerBand(image, k);
  if (ops.layout == Layout::wholeImage || ops.layout == Layout::volumes) return desc.rows;
  if (k > desc.rows || memoryResident(image)) k = desc.rows;
  return std::max(k, 1);
}

struct CacheBlock {
  uint8_t* base = nullptr;
  size_t areaOffset = 0;
  size_t tagOffset = 0;
  size_t bitOffset = 0;
};

// Slots and packed area hold fill; the tags and changed bits are left to the caller. A zero
// fill comes from calloc, whose large blocks are fresh pages already zero: a cache of a whole
// image is then not written once before its first fill.
CacheBlock allocateCache(size_t slots, size_t lineBytes, size_t area, int fill) {
  CacheBlock block;
  block.areaOffset = slots * lineBytes;
  const size_t tags = block.areaOffset + area;
  block.tagOffset = (tags + kTagAlign - 1) / kTagAlign * kTagAlign;
  block.bitOffset = block.tagOffset + slots * sizeof(int);
  const size_t bytes = block.bitOffset + slots / 8 + 1;
  block.base = static_cast<uint8_t*>(fill == 0 ? std::calloc(bytes, 1) : std::malloc(bytes));
  if (block.base != nullptr && fill != 0) std::memset(block.base, fill, tags);
  return block;
}

}  // namespace

int bandLineBytes(int pixelType, int columns) {
  const int64_t w = columns;
  switch (pixelBits(pixelType)) {
    case 0:
      return columns;
    case 1:
      return static_cast<int>((w + 7) / 8);
    case 4:
      return static_cast<int>((w + 1) / 2);
    default:
      return static_cast<int>(w * (pixelBits(pixelType) / 8));
  }
}

int initialLinesPerBand(int bands, int lineBytes) {
  for (int64_t k = kMinLines; k <= kMaxLines; ++k) {
    const int64_t n = bands * k;
    if (n * lineBytes + 4 * n + n / 8 + 1 > kCacheBytes) return static_cast<int>(k);
  }
  return kMaxLines;
}

void raiseRecordBytes(ImageHead& head, Record rule) {
  if (rule == Record::asGiven) return;
  const int64_t least = recordBytesFor(head, rule);
  if (head.recordBytes < least) head.recordBytes = static_cast<int>(least);
}

int64_t pixelDataBytes(const ImageHead& head) {
  const int64_t bytes = static_cast<int64_t>(head.recordBytes) * head.rows;
  return imageTypeRule(head.imageType).record == Record::bandLine ? bytes * head.bands : bytes;
}

void evictSlot(RAMImage* image, int slot) {
  if (image->slotTags[slot] >= 0 && isDirty(image, slot)) image->flushLine(image, slot);
}

}  // namespace vorn

extern "C" {

VORN_EXPORT int setRAMImageBuf(RAMImage* image, int linesPerBand) {
  flushRAMImage(image);
  const ImageHead& desc = image->imageHead;
  const int bands = desc.bands;
  int k = adjustLines(image, std::max(linesPerBand, 1));
  const bool packed = isPackedType(desc.imageType);
  const size_t area = packed ? static_cast<size_t>(desc.recordBytes) * static_cast<size_t>(desc.rows) : 0;
  const int fill = desc.background < 0 ? 0 : desc.background & 0xFF;
  CacheBlock block;
  for (;;) {
    block = allocateCache(static_cast<size_t>(bands) * static_cast<size_t>(k), image->lineBytes, area, fill);
    if (block.base != nullptr) break;
    if (memoryResident(image) || k <= bands) {
      printError("Fatal error of malloc in: setRAMImageBuf\n");
      return 0;  // the image keeps the cache it had
    }
    k -= bands;
  }
  const int n = bands * k;
  auto* tags = reinterpret_cast<int*>(block.base + block.tagOffset);
  const bool keepTags = memoryResident(image) && !packed;
  for (int s = 0; s < n; ++s) tags[s] = keepTags ? s : -1;
  std::memset(block.base + block.bitOffset, 0, static_cast<size_t>(n) / 8 + 1);
  // A memory image's cache is its only copy of the pixels: carry them over.
  if (memoryResident(image) && image->cache != nullptr) {
    const size_t oldSlots = static_cast<size_t>(image->slots) * image->lineBytes;
    std::memcpy(block.base, image->cache, std::min(oldSlots, block.areaOffset));
    if (packed) std::memcpy(block.base + block.areaOffset, packedArea(image), area);
  }
  freeCache(image);
  image->cache = block.base;
  image->slotTags = tags;
  image->dirtyBits = block.base + block.bitOffset;
  image->linesPerBand = k;
  image->slots = n;
  recordOf(image).nextSequential = -1;
  return k;
}

VORN_EXPORT void inValidateRAMImage(RAMImage* image) {
  if (image->slots == 0) return;
  const bool everyLine = memoryResident(image) && image->linesPerBand >= image->imageHead.rows;
  if (everyLine) return;  // a memory image keeps every line; there is nothing to read again
  for (int s = 0; s < image->slots; ++s) image->slotTags[s] = -1;
  std::memset(image->dirtyBits, 0, static_cast<size_t>(image->slots) / 8 + 1);
  recordOf(image).nextSequential = -1;
}

VORN_EXPORT void updateRAMImageLine(RAMImage* image, int line, int start, int count, int band) {
  if (image->slots == 0 || line < 0 || line >= image->imageHead.rows || band < 0 ||
      band >= image->imageHead.bands) {
    return;
  }
  if (image->imageHead.imageType == IMG_MBSQ) {
    setDirty(image, band * image->imageHead.rows + line);
    return;
  }
  setDirty(image, slotOf(image, line, band));
}

VORN_EXPORT unsigned char* getRAMImageLine(RAMImage* image, int line, int band, int read) {
  const ImageHead& desc = image->imageHead;
  if (image->slots == 0 || line < 0 || line >= desc.rows || band < 0 || band >= desc.bands) return nullptr;
  if (desc.imageType == IMG_MBSQ) return slotAddress(image, band * desc.rows + line);
  const int t = tagOf(image, line, band);
  const int s = slotOf(image, line, band);
  if (image->slotTags[s] == t) return slotAddress(image, s);
  // A fill that could not finish leaves the band-line blank rather than another line's pixels.
  const auto blank = [&](const Caught&) {
    image->slotTags[s] = t;
    std::memset(slotAddress(image, s), 0, static_cast<size_t>(image->lineBytes));
  };
  cBoundary(
      0,
      [&] {
        evictSlot(image, s);
        image->slotTags[s] = t;
        fillSlots(image, line, band, s, read != 0);
        return 0;
      },
      blank);
  return slotAddress(image, s);
}

VORN_EXPORT void flushRAMImageLine(RAMImage* image, int slot) {
  if (slot < 0 || slot >= image->slots) return;
  clearDirty(image, slot);
  if (memoryResident(image) || image->slotTags[slot] < 0) return;
  // A writer that throws failed to write: reported with its system error, else as memory.
  const auto failed = [&](const Caught& caught) {
    reportWriteFailure(image, caught.kind == FailureKind::io && caught.errnum != 0 ? caught.errnum : ENOMEM);
  };
  cBoundary(
      0,
      [&] {
        writeSlots(image, slot);
        return 0;
      },
      failed);
}

VORN_EXPORT void flushRAMImage(RAMImage* image) {
  if (image == nullptr || image->slots == 0 || image->flushLine == nullptr) return;
  for (int s = 0; s < image->slots; ++s) {
    if (isDirty(image, s)) image->flushLine(image, s);
  }
}

}  // extern "C"
