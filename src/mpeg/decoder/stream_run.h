// Opening, recognising and stepping the streams of a decoding core: the part of a run that
// needs no options record and no output type.
#pragma once

#include <string>

#include "mpeg/decoder/video_decoder.h"

namespace vorn::mpeg {

// Opens (or rewinds) the streams, recognises the main stream's kind and restarts both layers
// with every stream-derived value cleared. Returns an error text, empty on success.
std::string rewindStreams(VideoDecoder& d, const DecoderSettings& settings, const std::string& mainPath,
                          const std::string& enhancementPath);

// Decodes one picture and reads the next headers; 1 while pictures follow, 0 at the end of the
// stream (the last frame has then been output).
int stepPicture(VideoDecoder& d, const DecoderSettings& settings, FrameSink& sink, bool output);

}  // namespace vorn::mpeg
