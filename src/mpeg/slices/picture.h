// Decoding of one coded picture (a frame or one field): slices, macroblocks and blocks into the
// frame store the caller chose. A damaged code costs the rest of its slice, never more.
#pragma once

#include "mpeg/headers/headers.h"
#include "mpeg/headers/layer.h"
#include "mpeg/recon/frame.h"

namespace vorn::mpeg {

struct PictureFrames {
  FrameStore* current;
  const FrameStore* forward;
  const FrameStore* backward;
  const FrameStore* spatial;  // the upsampled lower layer of a spatial enhancement picture, or null
};

struct PictureParams {
  const SequenceHeader& sequence;
  const PictureHeader& picture;
  const Geometry& geometry;
  Layer& base;
  Layer* enhancement;  // the second stream of SNR scalability or data partitioning, or null
  bool secondField;
  bool quiet;
  bool referenceIdct;
  int frameNumber;  // quoted by the motion-code message
};

void decodePictureData(const PictureParams& params, const PictureFrames& frames);

}  // namespace vorn::mpeg
