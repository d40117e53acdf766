// The band layouts of the line cache (band-sequential and band-interleaved by line): each
// band-line is one record, and sequential runs are read and written with one system call.
#include <algorithm>
#include <array>

#include "store/cache.h"
#include "store/io.h"
#include "store/layouts.h"
#include "store/swap.h"

namespace vorn {

namespace {

constexpr size_t kRunBytes = 256 << 10;
constexpr int kMaxRun = 512;

// The next band-line in file order.
int fileStep(const RAMImage* image) {
  return formatOf(image).layout == Layout::bandSequential ? image->imageHead.bands : 1;
}

int64_t bandLinePosition(const RAMImage* image, int t) {
  const ImageHead& desc = image->imageHead;
  const int64_t line = t / desc.bands;
  const int64_t band = t % desc.bands;
  const int64_t record = formatOf(image).layout == Layout::bandSequential ? band * desc.rows + line : t;
  return record * desc.recordBytes + image->volumeOffset;
}

// Band-lines a run may cover: runs need records without gaps. A read keeps half the cache
// behind it, or only the line before in a single pass; a write evicts nothing, so it takes
// every changed band-line that follows.
int runLimit(const RAMImage* image, bool reading) {
  if (image->imageHead.recordBytes != image->lineBytes) return 1;
  const int bytes = static_cast<int>(kRunBytes / static_cast<size_t>(std::max(image->lineBytes, 1)));
  if (!reading) return std::clamp(bytes, 1, kMaxRun);
  const int k = image->linesPerBand;
  const int lines = std::max(recordOf(image).singlePasses > 0 ? k - 1 : k / 2, 1);
  const int perLine = fileStep(image) == 1 ? image->imageHead.bands : 1;
  return std::clamp(std::min(lines * perLine, bytes), 1, kMaxRun);
}

bool sameBandRun(const RAMImage* image, int t, int next) {
  return fileStep(image) == 1 || next % image->imageHead.bands == t % image->imageHead.bands;
}

// Whether band-line t continues a sequential reader: the one the image served last, or, in a
// band-sequential file read row by row across its bands, the reader of t's band, whose line
// before t is still in the cache.
bool continuesReader(const RAMImage* image, int t) {
  if (t == recordOf(image).nextSequential) return true;
  const int bands = image->imageHead.bands;
  if (formatOf(image).layout != Layout::bandSequential || bands < 2 || t < bands) return false;
  const int before = t - bands;
  return image->slotTags[before % image->slots] == before;
}

}  // namespace

void fillBandLines(RAMImage* image, int line, int band, int slot, bool read) {
  if (!read) return;
  ImageRecord& record = recordOf(image);
  const int t = tagOf(image, line, band);
  const int step = fileStep(image);
  const int64_t last = static_cast<int64_t>(image->imageHead.rows) * image->imageHead.bands;
  const size_t bytes = static_cast<size_t>(image->lineBytes);
  std::array<int, kMaxRun> slots;
  std::array<iovec, kMaxRun> iov;
  slots[0] = slot;
  iov[0] = {slotAddress(image, slot), bytes};
  int n = 1;
  if (continuesReader(image, t)) {
    const int limit = runLimit(image, true);
    for (int64_t next = t + step; next < last && n < limit; next += step) {
      const int tag = static_cast<int>(next);
      const int s = static_cast<int>(next % image->slots);
      if (image->slotTags[s] == tag || !sameBandRun(image, t, tag)) break;
      evictSlot(image, s);
      image->slotTags[s] = tag;
      slots[n] = s;
      iov[n++] = {slotAddress(image, s), bytes};
    }
  }
  readVector(image, {iov.data(), static_cast<size_t>(n)}, bandLinePosition(image, t));
  if (swapsSamples(image)) {
    for (int i = 0; i < n; ++i)
      pixelByteSwap(image->imageHead.pixelType, image->imageHead.columns, slotAddress(image, slots[i]));
  }
  record.nextSequential = t + static_cast<int64_t>(n) * step;
}

void writeBandLines(RAMImage* image, int slot) {
  const int t = image->slotTags[slot];
  const int step = fileStep(image);
  const int64_t last = static_cast<int64_t>(image->imageHead.rows) * image->imageHead.bands;
  const int limit = runLimit(image, false);
  const size_t bytes = static_cast<size_t>(image->lineBytes);
  std::array<int, kMaxRun> slots;
  std::array<iovec, kMaxRun> iov;
  slots[0] = slot;
  int n = 1;
  for (int64_t next = t + step; next < last && n < limit; next += step) {
    const int tag = static_cast<int>(next);
    const int s = static_cast<int>(next % image->slots);
    if (image->slotTags[s] != tag || !isDirty(image, s) || !sameBandRun(image, t, tag)) break;
    clearDirty(image, s);
    slots[n++] = s;
  }
  const bool swap = swapsSamples(image);
  const ImageHead& desc = image->imageHead;
  for (int i = 0; i < n; ++i) {
    if (swap) pixelByteSwap(desc.pixelType, desc.columns, slotAddress(image, slots[i]));
    iov[i] = {slotAddress(image, slots[i]), bytes};
  }
  writeVector(image, {iov.data(), static_cast<size_t>(n)}, bandLinePosition(image, t));
  if (swap) {
    for (int i = 0; i < n; ++i) pixelByteSwap(desc.pixelType, desc.columns, slotAddress(image, slots[i]));
  }
}

}  // namespace vorn
