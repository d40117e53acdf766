// Opening an image of any format through the store's probe chain, reading every band-line of
// its first volumes row by row (the order that suits every layout), showing each volume as a
// gimg view would (the display's pixel pipeline, without an X server), and closing it.
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common.h"
#include "display/configure/palette.h"
#include "display/configure/stats.h"
#include "display/ports.h"
#include "display/render/line.h"
#include "display/render/packing.h"
#include "vorn/image.h"

namespace {

constexpr int kVolumesRead = 3;
// A short file may claim any size (the store reads zeros past its end): beyond this many bytes
// or band-lines only an even spread of them is read, so that a run stays within the timeout.
constexpr int64_t kMaxBytesRead = int64_t{8} << 20;
constexpr int64_t kMaxLinesRead = int64_t{1} << 14;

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

// A view's size: pictures larger than this many pixels a side are shown shrunk to it.
constexpr int kViewSide = 256;

// The view of a gimg image of default options: band 1 in grey (three channels of bands 1-3 for
// an image of three or more bands, the palette's colours for a palette image), stretched over each
// band's range from the display statistics (a large picture keeps the 0-255 range), rows sampled
// through the display ports, dithered into cells and packed for a 24-bit and a 16-bit visual.
void showAsView(RAMImage* image, bool withStats) {
  const ImageHead& h = image->imageHead;
  if (h.columns <= 0 || h.rows <= 0 || h.bands <= 0) return;
  const double zoom = std::min(1.0, static_cast<double>(kViewSide) / std::max(h.columns, h.rows));
  const int width = std::max(1, static_cast<int>(h.columns * zoom));
  const int height = std::max(1, static_cast<int>(h.rows * zoom));
  DisplayPort cp{}, rp{};
  dpInit(&cp);
  dpInit(&rp);
  if (dpOpen(&cp, width, 0, 0, zoom) == nullptr || dpOpen(&rp, height, 0, 0, zoom) == nullptr) {
    dpClose(&cp);
    dpClose(&rp);
    return;
  }
  int first, end;
  dpRange(&cp, h.columns, &first, &end);
  const bool palette = h.paletteSize > 0;
  const int channels = h.bands >= 3 && !palette ? 3 : 1;
  unsigned char lookup[3][256];
  float low[3], high[3];
  for (int c = 0; c < channels; ++c) {
    GimgStats st{};
    low[c] = 0;
    high[c] = 255;
    // A palette image's statistics are those of a colour component of its entries.
    if (withStats && GimgCalcStats0(image, c, &st) && st.count > 0 && !palette) {
      low[c] = static_cast<float>(st.min);
      high[c] = static_cast<float>(st.max);
    }
    CreateFunctionTable(lookup[c], 256, 0, 255, 0, 255, nullptr, 1.0, 0);
  }
  unsigned char cells[256][3];
  const int cellCount = createClrIndices(cells, 0, 6, 6, 6);
  unsigned char levels[256], indices[256];
  signed char errorTable[256];
  colorQuantify(errorTable, levels, 6, nullptr, 0);
  for (int v = 0; v < 256; ++v) indices[v] = static_cast<unsigned char>(v * 6 / 256);
  std::vector<std::vector<unsigned char>> lines(3, std::vector<unsigned char>(static_cast<size_t>(width)));
  std::vector<unsigned char> previous(static_cast<size_t>(width)), sum(static_cast<size_t>(width));
  std::vector<signed char> errorLine(static_cast<size_t>(width) + 2);
  std::vector<unsigned char> out(static_cast<size_t>(width) * 4);
  Visual direct{};
  direct.c_class = TrueColor;
  direct.red_mask = 0xff0000;
  direct.green_mask = 0xff00;
  direct.blue_mask = 0xff;
  direct.bits_per_rgb = 8;
  vorn::PixelPacking packing24, packing16;
  vorn::makePacking(&direct, 32, nullptr, 0, packing24);
  direct.red_mask = 0xf800;
  direct.green_mask = 0x7e0;
  direct.blue_mask = 0x1f;
  vorn::makePacking(&direct, 16, nullptr, 0, packing16);
  const int channelBands[3] = {0, 1, 2};
  // As for the reading above, a view of records of many bands shows an even spread of its rows.
  const int64_t perRow = int64_t{channels} * std::max({image->lineBytes, h.recordBytes, 1});
  const int64_t rowsShown = std::clamp<int64_t>(kMaxBytesRead / perRow, 1, height);
  const int step = static_cast<int>((height + rowsShown - 1) / rowsShown);
  for (int r = 0; r < height; r += step) {
    const int row = rp.map[r];
    if (row < 0 || row >= h.rows) continue;
    for (int c = 0; c < channels; ++c) {
      getDataForDisp(image, row, std::min(c, h.bands - 1), cp.map, first, end, width, low[c], high[c],
                     lookup[c], lines[c].data());
    }
    if (palette) {
      unsigned char* three[3] = {lines[0].data(), lines[1].data(), lines[2].data()};
      vorn::paletteComponents(h.palette, channelBands, 2, width, three);
    } else {
      for (int c = channels; c < 3; ++c) lines[c] = lines[0];
    }
    vorn::packRow(packing24, lines[0].data(), lines[1].data(), lines[2].data(), width, out.data());
    if (h.pixelType == PIXEL_BYTE && !palette) {
      // Byte samples on direct colour go straight from the band-lines to pixels.
      uint32_t parts[3][256];
      const unsigned char* bandLines[3] = {};
      for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v) parts[c][v] = packing24.parts[c][lookup[std::min(c, channels - 1)][v]];
        bandLines[c] = image->getLine(image, row, std::min(c, h.bands - 1), 1);
      }
      int shifts[3];
      const int* shifted = vorn::tableShifts(parts, shifts) ? shifts : nullptr;
      if (bandLines[0] != nullptr && bandLines[1] != nullptr && bandLines[2] != nullptr)
        vorn::packFused(parts, shifted, bandLines, cp.map, first, end, vorn::mapStep(cp.map, first, end),
                        width, 4, out.data());
    }
    vorn::packRow(packing16, lines[0].data(), lines[1].data(), lines[2].data(), width, out.data());
    std::fill(sum.begin(), sum.end(), 0);
    dithering3(width, sum.data(), lines[0].data(), levels, indices, errorTable, errorLine.data(), 4, r % 2);
    filter4(width, lines[1].data(), previous.data(), 2.0f, 0, r == 0, 0);
    for (auto& cell : sum) cell = static_cast<unsigned char>(cell % std::max(cellCount, 1));
  }
  dpClose(&cp);
  dpClose(&rp);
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
  const bool small = pictureBytes <= kMaxBytesRead / 16;
  showAsView(image, small);
  for (int volume = 2; volume <= kVolumesRead && small; ++volume) {
    if (getRAMImageVolume(image, volume) <= 0) break;
    readEveryLine(image);
    showAsView(image, true);
  }
  closeRAMImage(image, nullptr);
  return 0;
}
