// One decoder object: its options, its decoding core, the pictures ready for its display image,
// the image it shows them in, and the flags of its run. Commands, the image store and the MPEG
// image type hold decoders only as this record.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "mpeg/decoder/video_decoder.h"
#include "mpeg/output/files.h"
#include "vorn/image.h"

namespace vorn::mpeg {

enum OutputType { kYuv = 0, kSif = 1, kTga = 2, kPpm = 3, kDisplay = 4, kRimg = 6, kNone = 9 };

struct Options {
  int outputType = kYuv;
  int hiQdither = 0;
  int quiet = 0;
  int trace = 0, verbose = 0, verify = 0, stats = 0;
  int twoStreams = 0;
  int spatial = 0;
  int referenceIdct = 0;
  int frameStore = 0;
  int frameStoreAsked = 0;  // -f was given (the display forces frameStore, not this)
  int ersatz = 0;
  int bigPicture = 0;
  int userData = 0;
  int mainBitstream = 0;
  int displayFrames = 0;  // the second field of an interlaced frame is not shown on its own
  std::string outputName, substituteName, mainName, enhancementName, lowerName;

  DecoderSettings settings() const;
};

struct MpegObj {
  Options options;
  VideoDecoder core;
  std::deque<std::vector<uint8_t>> ready;  // palette pictures waiting to be shown, in order
  RAMImage* boundImage = nullptr;
  bool displayImage = false;  // boundImage is a display image this decoder opened
  bool ownedByImage = false;  // the image frees the decoder when it goes
  int valid = 0;
  int stopFlag = 0;
  int endOfStream = 0;
  int busy = 0;         // runs in progress (console output can re-enter)
  bool doomed = false;  // deleted during a run: freed when the run ends
  int playPending = 0;  // an idle play step is scheduled
  std::string errorText;
  OutputBuffers outputBuffers;
};

// The default name of display images ("mpeg2.dec" until set).
std::string& defaultDisplayName();

}  // namespace vorn::mpeg
