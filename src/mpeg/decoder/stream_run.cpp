// Opening or rewinding the streams of a decoding core and stepping it one picture on, apart from
// the options and the output that a decoder object adds.
#include "mpeg/decoder/stream_run.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/file.h"

namespace vorn::mpeg {

namespace {

bool openOrRewind(Layer& layer, const std::string& path) {
  if (layer.fd >= 0) return true;  // read again from its start by the new source
  layer.fd = ::open(nativePath(path.c_str()).c_str(), O_RDONLY | O_CLOEXEC);
  return layer.fd >= 0;
}

}  // namespace

std::string rewindStreams(VideoDecoder& d, const DecoderSettings& settings, const std::string& mainPath,
                          const std::string& enhancementPath) {
  d.resetStreamState();
  if (!openOrRewind(d.base, mainPath)) return "Base layer input file " + mainPath + " not found\n";
  d.base.start = recogniseStream(d.base.fd);
  switch (d.base.start.kind) {
    case StreamKind::transport:
      return "Decoder currently does not parse transport streams\n";
    case StreamKind::unknown:
      return "Unable to recognize stream type\n";
    case StreamKind::system:
      d.base.system = true;
      break;
    case StreamKind::elementary:
      d.base.system = false;
      break;
  }
  d.base.restart();
  if (settings.twoStreams) {
    d.enhancement.system = d.base.system;
    if (!openOrRewind(d.enhancement, enhancementPath)) {
      return "enhancment layer bitstream file " + enhancementPath + " not found\n";
    }
    d.enhancement.restart();
  }
  return {};
}

int stepPicture(VideoDecoder& d, const DecoderSettings& settings, FrameSink& sink, bool output) {
  d.decodePicture(settings, sink, output);
  if (!d.secondField) {
    ++d.bitstreamFrame;
    ++d.sequenceFrame;
  }
  if (d.getHeaders(settings)) return 1;
  if (d.sequenceFrame != 0) d.outputLastFrame(sink);
  return 0;
}

}  // namespace vorn::mpeg
