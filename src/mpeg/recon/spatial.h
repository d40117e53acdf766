// Spatial scalability from files: the decoded frames of the lower layer are read from plane
// files and upsampled into the spatial prediction of an enhancement picture.
#pragma once

#include <string>

#include "mpeg/headers/headers.h"
#include "mpeg/recon/frame.h"

namespace vorn::mpeg {

struct SpatialInput {
  const std::string& pattern;
  bool frameStore;  // -f: one file per plane, fields interleaved
  const SequenceHeader& sequence;
  const PictureHeader& picture;
  const Geometry& geometry;
  int trueFrameNumber;
};

// Checks the lower-layer values of a spatial sequence; an empty text when they can be used.
std::string checkSpatialSequence(const SequenceHeader& s);

// Reads the lower frame of the picture and writes its upsampled prediction into out (a store of
// the enhancement geometry). Unwinds with "Error in open" when a file is missing.
void spatialPrediction(const SpatialInput& in, FrameStore& out);

}  // namespace vorn::mpeg
