// Decoding an MPEG video stream from a file picture by picture, each output frame read whole.
#include <cstdint>

#include "common.h"
#include "mpeg/bits/error.h"
#include "mpeg/decoder/stream_run.h"

namespace {

using namespace vorn::mpeg;

// Enough pictures to pass every picture type and reordering of a short stream.
constexpr int kMaxPictures = 64;

// Reads the first and last sample of each plane, so that the sanitizers check the planes handed
// out against the geometry that describes them.
struct TouchingSink : FrameSink {
  unsigned sum = 0;
  void writeFrame(const FrameView& f, int, const FrameInfo& info) override {
    const Geometry& g = info.geometry;
    for (int c = 0; c < 3; ++c) {
      const size_t n = g.planeSize(c);
      if (n != 0) sum += f.plane[c][0] + f.plane[c][n - 1];
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::fuzz::InputFile file(data, size, ".m2v");
  DecoderSettings settings;
  settings.quiet = true;
  VideoDecoder decoder;
  TouchingSink sink;
  try {
    if (!rewindStreams(decoder, settings, file.path(), "").empty()) return 0;
    if (!decoder.initSequence(settings).empty()) return 0;
    for (int n = 0; n < kMaxPictures && stepPicture(decoder, settings, sink, true) == 1; ++n) {
    }
  } catch (const DecodeError&) {
    // A damaged stream ends the run, as at the decoder's entries.
  }
  return 0;
}
