// The MPEG image type of the store: the probe of video files and the binding of a decoder to the
// new image, whose volumes are then its pictures.
#include "mpeg/image/mpeg_image.h"

#include <unistd.h>

#include "mpeg/bits/error.h"
#include "mpeg/decoder/stream_run.h"
#include "mpeg/runs/display.h"
#include "mpeg/runs/runs.h"

namespace vorn::mpeg {

namespace {

constexpr int kFrameDelay = 33;

// Reads the headers up to the first picture with a decoder that borrows fd.
int describeStream(int fd, ImageHead* head) {
  VideoDecoder d;
  d.base.fd = fd;
  std::string problem;
  try {
    d.base.start = recogniseStream(fd);
    const StreamKind kind = d.base.start.kind;
    if (kind == StreamKind::system || kind == StreamKind::elementary) {
      d.base.system = kind == StreamKind::system;
      d.base.restart();
      problem = d.initSequence(DecoderSettings{}, false);
      if (problem == "Error in read header") problem = "Error in read header.\n";
    } else {
      problem = "Error in read header.\n";
    }
  } catch (const DecodeError&) {
    problem = "-";  // already printed
  } catch (const std::exception&) {
    problem = "Error in read header.\n";
  }
  d.base.bits.attach(nullptr);
  d.base.source.reset();
  d.base.fd = -1;  // the store keeps the file
  if (!problem.empty()) {
    if (problem != "-") sayError(problem);
    return 0;
  }
  describeDisplayImage(d, head->path, *head);
  return IMG_MPEG;
}

constexpr FormatOps kMpegOps = [] {
  FormatOps ops;
  ops.name = "MPEG";
  ops.layout = Layout::volumes;
  ops.opened = bindImageDecoder;
  ops.seekVolume = seekImage;
  return ops;
}();

}  // namespace

int probeMpeg(int fd, const char* path, ImageHead* head, FormatData* data) {
  (void)path;
  (void)data;
  return describeStream(fd, head);
}

bool bindImageDecoder(RAMImage* image) {
  if (image == nullptr || image->imageHead.imageType != IMG_MPEG) return false;
  auto* o = new (std::nothrow) MpegObj;
  if (o == nullptr) return false;
  if (image->fd >= 0) ::close(image->fd);
  image->fd = -1;
  Options& p = o->options;
  p.outputType = kDisplay;
  p.displayFrames = 0;
  p.frameStore = 1;
  p.mainBitstream = 1;
  p.mainName = image->imageHead.path;
  o->boundImage = image;
  o->ownedByImage = true;
  image->volume = 0;
  image->volumeCount = -1;
  image->frameDelay = kFrameDelay;
  image->formatData = o;
  image->seekVolume = seekImage;
  image->destroyFormatData = destroyImageDecoder;
  if (rewind(*o) < 0 || (o->valid = image->formatData == o) == 0) {
    if (!o->errorText.empty()) sayError(o->errorText);
    destroyImageDecoder(image);
    return false;
  }
  o->valid = 1;
  return true;
}

void registerMpegFormat() {
  setFormatOps(IMG_MPEG, &kMpegOps);
  setLastProbe(probeMpeg);
}

}  // namespace vorn::mpeg
