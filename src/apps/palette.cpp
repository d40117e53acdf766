// Palettes of class images: colours spread over the class means and written into the output's
// stored palette only, so the rest of its header stays as the application left it.
#include "apps/palette.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/utility.h"
#include "vorn/formats.h"

namespace vorn {

void storePalette(RAMImage* image) {
  if (image->fd < 0) return;
  ImageHead& head = image->imageHead;
  switch (head.imageType) {
    case IMG_BSQ:
    case IMG_BIL:
    case IMG_BIP:
      initImageHead(image->fd, 0, &head);
      break;
    default:
      updateImageIndices(image->fd, &head, image->formatData);
  }
}

SpreadWindow spreadWindow(RAMImage* image, int band) {
  double std = 0, mean = 0;
  SpreadWindow w;
  ramImageStats(image, band, &std, &mean, &w.min, &w.max);
  if (std == 0) std = FLT_MAX;
  w.low = std::max(mean - 2.5 * std, w.min);
  w.high = std::min(mean + 2.5 * std, w.max);
  return w;
}

ColourScale::ColourScale(RAMImage* image, int band, bool narrow) : narrow_(narrow) {
  if (narrow) return;
  const SpreadWindow w = spreadWindow(image, band);
  low_ = w.low;
  range_ = w.high - w.low == 0 ? 1e-17 : w.high - w.low;
}

unsigned char ColourScale::operator()(double mean) const {
  if (!(mean == mean)) return 0;
  const double value = narrow_ ? mean : (mean - low_) / range_ * 255;
  return static_cast<unsigned char>(std::clamp(roundHalfAway(value), 0, 255));
}

ImageHold openClassImage(const char* id, const ImageHead& input, const char* message) {
  const auto describe = [&] {
    ImageHead head = newHead(input, id, PIXEL_BYTE, IMG_DIB, 1);
    if (head.paletteSize <= 0) setGreyPalette(head);
    return head;
  };
  return openOrCreate(id, describe, true, message);
}

}  // namespace vorn
