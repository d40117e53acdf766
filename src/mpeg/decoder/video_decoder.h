// The decoding core of one decoder: its two input layers, the values of the last headers, the
// frame stores, the counters and the output order. Everything here is per decoder and is reset
// by a rewind; nothing is shared between decoders.
#pragma once

#include <string>

#include "mpeg/headers/headers.h"
#include "mpeg/headers/layer.h"
#include "mpeg/output/frame_sink.h"
#include "mpeg/recon/frame.h"
#include "mpeg/recon/substitute.h"

namespace vorn::mpeg {

struct DecoderSettings {
  bool quiet = false;
  bool referenceIdct = false;
  bool twoStreams = false;
  bool spatialFiles = false;  // -l: the lower layer of a spatial enhancement comes from files
  bool ersatz = false;        // -x: picture substitution
  bool bigPicture = false;    // -g
  bool frameStore = false;    // -f
  std::string lowerPattern;
  std::string substitutePattern;
};

class VideoDecoder {
 public:
  // Forgets everything the streams set: headers, numbering, reordering, fields, counters.
  void resetStreamState();
  // Reads the next picture's headers of both layers; false at the end of the stream.
  bool getHeaders(const DecoderSettings& settings);
  // Applies the MPEG-1 defaults, checks the header values and allocates the stores once.
  // Returns an error text, empty on success.
  std::string initSequence(const DecoderSettings& settings, bool allocate = true);
  void releaseStores();
  // Decodes one picture; with output enabled, hands the frame that became ready to sink.
  void decodePicture(const DecoderSettings& settings, FrameSink& sink, bool outputEnabled);
  // The last reference frame at the end of the stream.
  void outputLastFrame(FrameSink& sink);

  FrameInfo frameInfo(int progressiveFrame) const;
  bool pictureDecodable() const;

  Layer base, enhancement;
  SequenceHeader sequence;
  GroupHeader group;
  PictureHeader picture;
  FrameNumbering numbering;
  int trueFrameNumber = 0;
  Geometry geometry;
  bool initialised = false;
  bool secondField = false;
  int bitstreamFrame = 0;  // frames decoded since the rewind, in stream order
  int sequenceFrame = 0;
  int sequenceEnded = 0;  // a new sequence header of another size ended the stream

 private:
  void reorderOutput(FrameSink& sink);

  FrameStore forward_, backward_, aux_, spatial_, lower_[2];
  SubstitutionState substitution_;
  int olderProgressive_ = 1, newerProgressive_ = 1;  // progressive_frame of the two references
  friend struct SpatialInput;
};

}  // namespace vorn::mpeg
