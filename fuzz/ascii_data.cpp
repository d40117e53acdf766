// Pixel values given as text (rimage data): written into small memory-resident images of a few
// pixel types, band counts and palettes.
#include <cstdint>
#include <cstring>

#include "common.h"
#include "vorn/image.h"

namespace {

RAMImage* memoryImage(const char* tag, int rows, int columns, int bands, int pixelType, int paletteSize) {
  ImageHead head{};
  std::strncpy(head.path, tag, sizeof head.path - 1);
  head.pixelType = pixelType;
  head.imageType = IMG_MBSQ;
  head.mapType = MAP_GRID;
  head.rows = rows;
  head.columns = columns;
  head.bands = bands;
  head.bits = pixelBits(pixelType);
  head.recordBytes = (columns * head.bits + 7) / 8;
  head.paletteSize = paletteSize;
  head.background = -1;
  head.dx = head.dy = 1.0;
  head.dataFd = -1;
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
  for (const auto& k : kinds) {
    RAMImage* image = memoryImage("fuzz-ascii", k.rows, k.columns, k.bands, k.pixelType, k.paletteSize);
    if (image == nullptr) continue;
    parseASCIIData(image, text.c_str());
    closeRAMImage(image, nullptr);
  }
  return 0;
}
