// Pixel values given as text (rimage data): written into small memory-resident images of a few
// pixel types, band counts and palettes.
#include <cstdint>
#include <cstring>

#include "common.h"
#include "support/app_fixture.h"
#include "vorn/image.h"

namespace {

// Gives a null image on failure and drops the error code. The palette size goes into the head
// after memoryHead has filled it, since that call takes no palette argument.
RAMImage* memoryImage(const char* tag, int rows, int columns, int bands, int pixelType, int paletteSize) {
  ImageHead head = vorn::testing::memoryHead(tag, rows, columns, bands, pixelType);
  head.paletteSize = paletteSize;
  int err = 0;
  return openRAMImage(tag, nullptr, &head, nullptr, &err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = vorn::fuzz::textOf(data, size);
  const struct {
    int rows, columns, bands, pixelType, paletteSize;
  } kinds[] = {{5, 7, 3, PIXEL_BYTE, 0},
               {3, 4, 1, PIXEL_1BIT, 2},
               {4, 9, 2, PIXEL_FLOAT, 0},
               {2, 3, 1, PIXEL_BYTE, 16},
               {6, 5, 4, PIXEL_SHORT, 0}};
  // The whole text is parsed afresh for each kind, so one input can be too long for one image and
  // too short for another: 3 x 4 x 1 takes 12 samples, 5 x 7 x 3 takes 105. Each image is closed
  // before the next opens under the same tag.
  for (const auto& k : kinds) {
    RAMImage* image = memoryImage("fuzz-ascii", k.rows, k.columns, k.bands, k.pixelType, k.paletteSize);
    if (image == nullptr) continue;
    parseASCIIData(image, text.c_str());
    closeRAMImage(image, nullptr);
  }
  return 0;
}
