// Picture substitution: before a picture is decoded, the reference it will use is replaced by a
// frame read from files (three plane files per frame, or one file of concatenated frames).
#pragma once

#include <string>

#include "mpeg/recon/frame.h"

namespace vorn::mpeg {

// Per decoder, reset at each rewind.
struct SubstitutionState {
  int previousType = 0;
  int previousWasB = 0;
  int lastReference = 0, lastFrame = 0;              // the last frame or first field
  int lastAnchorReference = 0, lastAnchorFrame = 0;  // the last I or P frame or second field
};

struct SubstitutionInput {
  const std::string& pattern;
  bool bigPicture;
  const Geometry& geometry;
  int codingType, structure, temporalReference;
  bool secondField;
  int bitstreamFrame, sequenceFrame;
};

// Applies the substitution rules to the stores about to be used.
void substituteFrames(const SubstitutionInput& in, SubstitutionState& state, FrameStore& current,
                      FrameStore& forward, FrameStore& backward);

}  // namespace vorn::mpeg
