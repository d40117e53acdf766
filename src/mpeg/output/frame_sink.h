// What the picture decoding hands to an output: a finished frame with the values that name and
// lay it out, through a sink that each output type implements.
#pragma once

#include "mpeg/recon/frame.h"

namespace vorn::mpeg {

struct FrameInfo {
  Geometry geometry;
  int horizontalSize = 0, verticalSize = 0;
  int progressiveSequence = 1, progressiveFrame = 1;
  int matrixCoefficients = 5;
  int mpeg2 = 0;
  int topFirst = 1;  // the top field is shown first
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // A frame leaves the decoder in display order; number counts frames in stream order.
  virtual void writeFrame(const FrameView& frame, int number, const FrameInfo& info) = 0;
};

}  // namespace vorn::mpeg
