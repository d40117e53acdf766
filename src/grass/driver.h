// The display-driver emulation's state: the GRASS interpreter in which the driver and the
// screen forms evaluate their scripts, and the one driver record, open or closed.
#pragma once

#include <tcl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>

#include "vorn/image.h"

namespace vorn::grass {

struct DisplayDriverState {
  std::string path;                                              // Tk path of the virtual display
  RAMImage* image = nullptr;                                     // held from open to close
  int colour = 255;                                              // drawing writes its low byte
  int penX = 0, penY = 0;                                        // image column and row
  int clipLeft = 0, clipRight = 0, clipTop = 0, clipBottom = 0;  // handed back, not applied
  double textWidth = 0.75, textHeight = 0.75;                    // pixels per font unit
  double rotation = 0;                                           // radians
  float sine = 0, cosine = 1;
  int colourCount = 256;
  int colourOffset = 0;
  std::array<std::array<unsigned char, 3>, 256> table{};
  bool paletteChanged = false;  // the views hold their own palette copy
};

// A computed position as an int, cut towards zero: beyond the range of int it stops at the end,
// and one that is not a number is 0.
inline int toPixel(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// The open driver, or none.
DisplayDriverState* openDriver();

Tcl_Interp* grassInterp();
void setGrassInterp(Tcl_Interp* interp);

// Closes the driver without writing its state back, giving back its hold of the image.
void dropDriver();

// Evaluates the words as one global command in the GRASS interpreter; each word is one list
// element. The interpreter must exist.
int evalWords(std::initializer_list<std::string> words);

}  // namespace vorn::grass
