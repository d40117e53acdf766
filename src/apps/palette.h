// Class palettes of an output image: colours from class means, stored into the file's own
// palette without rewriting the rest of its header.
#pragma once

#include <span>
#include <vector>

#include "apps/hold.h"
#include "vorn/image.h"

namespace vorn {

// Stores the head's palette into the image's file: the palette fields of a DIB or TIFF, or of
// an own header; other files and memory images keep it in their description only.
void storePalette(RAMImage* image);

// The class image of a classification, opened by ID or else created (replacing a file of that
// name) from input: one band of bytes in a DIB, with the input's palette or, when it has none,
// a grey ramp that the class colours then replace. message as createImageFile takes it.
ImageHold openClassImage(const char* id, const ImageHead& input, const char* message);

// The values of a band within mean ± 2.5 standard deviations, held to its minimum and maximum
// (a band without spread takes its whole range), with those extremes.
struct SpreadWindow {
  double low = 0, high = 0, min = 0, max = 0;
};
SpreadWindow spreadWindow(RAMImage* image, int band);

// The colour of class means for one component: byte input takes the mean rounded and clamped
// to 0 … 255; wider input maps mean ± 2.5 standard deviations of its band (held to the band's
// range) onto 0 … 255.
class ColourScale {
 public:
  ColourScale() = default;
  // narrow: samples of at most 8 bits; otherwise the band's statistics are taken.
  ColourScale(RAMImage* image, int band, bool narrow);
  unsigned char operator()(double mean) const;

 private:
  bool narrow_ = true;
  double low_ = 0, range_ = 1;
};

}  // namespace vorn
