// Chooses the fill and write-back of a slot by the layout the image's format record names.
#include <cerrno>
#include <cstring>

#include "store/cache.h"
#include "store/layouts.h"
#include "store/swap.h"

namespace vorn {

namespace {

// Marks a whole-image or volume fill, whose own writes through getLine must not fill again.
class FillGuard {
 public:
  explicit FillGuard(RAMImage* image) : record_(recordOf(image)) { record_.filling = true; }
  ~FillGuard() { record_.filling = false; }
  FillGuard(const FillGuard&) = delete;
  FillGuard& operator=(const FillGuard&) = delete;

 private:
  ImageRecord& record_;
};

void clearAllChanges(RAMImage* image) {
  std::memset(image->dirtyBits, 0, static_cast<size_t>(image->slots) / 8 + 1);
}

// After a fill of the whole canvas, also one that failed part way, every slot holds its line as
// the fill left it: a damaged file must not cost another whole fill for each line read.
void tagWholeCache(RAMImage* image) {
  const ImageHead& desc = image->imageHead;
  if (static_cast<int64_t>(desc.rows) * desc.bands > image->slots) return;
  for (int line = 0; line < desc.rows; ++line) {
    for (int band = 0; band < desc.bands; ++band)
      image->slotTags[slotOf(image, line, band)] = tagOf(image, line, band);
  }
}

}  // namespace

bool swapsSamples(const RAMImage* image) {
  const ImageHead& desc = image->imageHead;
  return formatOf(image).swapSamples && desc.swap != 0 && sampleBytes(desc.pixelType) > 1;
}

void fillSlots(RAMImage* image, int line, int band, int slot, bool read) {
  const FormatOps& ops = formatOf(image);
  if (image->fd < 0 || recordOf(image).filling) return;
  switch (ops.layout) {
    case Layout::none:
      return;
    case Layout::bandSequential:
    case Layout::bandInterleaved:
      fillBandLines(image, line, band, slot, read);
      return;
    case Layout::pixelRows:
    case Layout::bottomUpRows:
      fillRows(image, line, slot, read);
      return;
    case Layout::rowBlocks:
      fillBlock(image, line, slot, read);
      return;
    case Layout::wholeImage:
      if (ops.readImage != nullptr) {
        FillGuard guard(image);
        ops.readImage(image);
      }
      tagWholeCache(image);
      clearAllChanges(image);  // what was just read is the file's own content
      return;
    case Layout::volumes: {
      FillGuard guard(image);
      getRAMImageVolume(image, 1);
      tagWholeCache(image);
      clearAllChanges(image);
      return;
    }
  }
}

void writeSlots(RAMImage* image, int slot) {
  const FormatOps& ops = formatOf(image);
  switch (ops.layout) {
    case Layout::none:
      return;
    case Layout::bandSequential:
    case Layout::bandInterleaved:
      writeBandLines(image, slot);
      return;
    case Layout::pixelRows:
    case Layout::bottomUpRows:
    case Layout::rowBlocks:
      writeRows(image, slot);
      return;
    case Layout::volumes:  // decoded frames: written only by a format that has a writer
    case Layout::wholeImage:
      if (recordOf(image).filling) return;
      // One write covers every line: clear every changed bit, or a flush writes once per line.
      clearAllChanges(image);
      if (ops.writeImage != nullptr) {
        FillGuard guard(image);
        errno = 0;
        if (!ops.writeImage(image)) reportWriteFailure(image, errno);
      }
      return;
  }
}

}  // namespace vorn
