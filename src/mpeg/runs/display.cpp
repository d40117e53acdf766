// The display image of a decoder: its palette image opened and released, output frames dithered
// into the queue of ready pictures, and the next one copied into the image.
#include "mpeg/runs/display.h"

#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "mpeg/bits/error.h"
#include "mpeg/output/dither.h"
#include "mpeg/runs/runs.h"
#include "store/cache.h"

namespace vorn::mpeg {

namespace {

constexpr int kFrameDelay = 33;  // milliseconds

// Maps the error number that openRAMImage leaves in err to a message; any number outside 1 to 4,
// zero included, gives the last text.
const char* openFailureText(int code) {
  switch (code) {
    case 1:
      return "memmory allocation error\n";
    case 2:
      return "the opened image is of unknown type\n";
    case 3:
      return "open image file error\n";
    case 4:
      return "error to modify a system RAMIMG\n";
    default:
      return "unknown error\n";
  }
}

}  // namespace

// Needs a decoder whose sequence is already set up, because the size comes from its geometry and
// the colours from its matrix coefficients. rewindLocked therefore runs initSequence before the
// image is opened.
void describeDisplayImage(const VideoDecoder& core, const std::string& path, ImageHead& head) {
  head = ImageHead{};
  std::snprintf(head.path, sizeof head.path, "%s", path.c_str());
  const Geometry& g = core.geometry;
  head.pixelType = PIXEL_BYTE;
  head.imageType = IMG_MPEG;
  head.mapType = MAP_GRID;
  head.dataOffset = 128;
  head.bands = 1;
  head.bits = 8;
  head.columns = g.codedWidth;
  head.rows = g.codedHeight;
  // One byte per pixel and no padding: showNextPicture copies a picture in one block and drops it
  // when the image's line length differs from its columns.
  head.recordBytes = head.columns;
  head.swap = 0;
  head.background = -1;
  head.dx = head.dy = 1.0;
  head.dataFd = -1;
  head.paletteSize = 240;
  const auto palette = displayPalette(core.sequence.matrixCoefficients);
  for (int i = 0; i < 240; ++i) {
    head.palette[i][0] = palette[i].r;
    head.palette[i][1] = palette[i].g;
    head.palette[i][2] = palette[i].b;
  }
}

// Takes the image name over from any decoder now using it, opens the image with a fresh
// description, then ties image and decoder together through formatData and the two callbacks. On
// failure the decoder stays unbound.
int openDisplayImage(MpegObj& o) {
  if (o.options.outputName.empty()) o.options.outputName = defaultDisplayName();
  const std::string path = o.options.outputName;
  ImageHead head;
  describeDisplayImage(o.core, path, head);
  // The callback address shows whether formatData really points to a decoder; with any other
  // callback the pointer must not be cast.
  if (RAMImage* old = getRAMImageByName(path.c_str())) {
    // The display image of another decoder: that decoder lets it go and decodes on without it.
    auto* other =
        old->destroyFormatData == destroyImageDecoder ? static_cast<MpegObj*>(old->formatData) : nullptr;
    if (other != nullptr && other != &o && other->displayImage && !other->ownedByImage)
      releaseDisplayImage(*other);
  }
  // The name is looked up again because the release above closes the image, so the earlier pointer
  // may no longer be valid. Clearing the attribute lifts the system mark set at the end of this
  // function, which would otherwise stand in the way of opening the image anew.
  if (RAMImage* old = getRAMImageByName(path.c_str())) attrRAMImage(old, 0);
  int err = 0;
  RAMImage* image = openRAMImage(path.c_str(), nullptr, &head, nullptr, &err);
  if (image == nullptr) {
    sayError(openFailureText(err));
    o.errorText = "RIMAGE open error\n";
    return -1;
  }
  // Re-making an image of another decoder has unbound that decoder (destroyImageDecoder).
  image->volume = 0;
  // The number of pictures is unknown until decodeOne reaches the end of the stream and sets it to
  // the pictures shown plus those still queued.
  image->volumeCount = -1;
  image->frameDelay = kFrameDelay;
  image->formatData = &o;
  image->destroyFormatData = destroyImageDecoder;
  image->seekVolume = seekImage;
  o.boundImage = image;
  o.displayImage = true;
  attrRAMImage(image, RAMIMG_SYSTEM);
  updateClient(image, nullptr, 1);
  return 1;
}

// Can be called repeatedly: without an image opened by this decoder it only empties the queue. An
// image that is bound but not marked as opened here is left alone.
void releaseDisplayImage(MpegObj& o) {
  o.ready.clear();
  RAMImage* image = o.boundImage;
  if (image == nullptr || !o.displayImage) return;
  o.boundImage = nullptr;
  o.displayImage = false;
  // The links are cut on both sides before the close, so that if the image goes away then,
  // destroyImageDecoder is not called on a decoder that is still in use.
  image->formatData = nullptr;
  image->seekVolume = nullptr;
  image->destroyFormatData = nullptr;
  attrRAMImage(image, 0);
  closeRAMImage(image, nullptr);
}

void ditherFrame(MpegObj& o, const FrameView& frame, const FrameInfo& info) {
  const Geometry& g = info.geometry;
  const size_t size = static_cast<size_t>(g.codedWidth) * g.codedHeight;
  std::vector<uint8_t> first(size);
  if (info.progressiveSequence) {
    ditherPicture(frame, g, DitherMode::frame, first.data());
    o.ready.push_back(std::move(first));
    return;
  }
  // The finer field dithering applies only to chroma format 1; other formats use the plain field
  // modes even when the option is set.
  const bool hiQ = g.chromaFormat == 1 && o.options.hiQdither;
  const DitherMode top = hiQ ? DitherMode::topFieldHiQ : DitherMode::topField;
  const DitherMode bottom = hiQ ? DitherMode::bottomFieldHiQ : DitherMode::bottomField;
  // The field that comes first in time is queued first, so the queue is in display order. A
  // 720x480 interlaced frame queues two buffers of 345600 bytes each.
  ditherPicture(frame, g, info.topFirst ? top : bottom, first.data());
  o.ready.push_back(std::move(first));
  // A progressive frame, or every frame with -f, shows as its first field alone.
  if (o.options.displayFrames || info.progressiveFrame) return;
  std::vector<uint8_t> second(size);
  ditherPicture(frame, g, info.topFirst ? bottom : top, second.data());
  o.ready.push_back(std::move(second));
}

// True means that a picture left the queue, not that it was shown: without an image, or with one
// that does not fit, the picture is dropped. Loops such as showAllReady rely on this to come to an
// end.
bool showNextPicture(MpegObj& o) {
  if (o.ready.empty()) return false;
  std::vector<uint8_t> picture = std::move(o.ready.front());
  o.ready.pop_front();
  RAMImage* image = o.boundImage;
  if (image == nullptr) return true;
  const ImageHead& h = image->imageHead;
  const size_t bytes = static_cast<size_t>(h.rows) * h.columns * h.bands;
  // The cache must hold every line of every band at once, since the whole picture is copied into
  // it below.
  if (image->slots != h.rows * h.bands && setRAMImageBuf(image, h.rows) < h.rows) {
    sayError("Error of malloc in display_image.\n");
    return true;
  }
  if (bytes > picture.size() || image->lineBytes != h.columns) return true;
  std::memcpy(image->cache, picture.data(), bytes);
  // Every line now holds the current picture: tag each slot so a read never refills it.
  for (int band = 0; band < h.bands; ++band) {
    for (int line = 0; line < h.rows; ++line) {
      const int slot = slotOf(image, line, band);
      image->slotTags[slot] = tagOf(image, line, band);
      clearDirty(image, slot);
    }
  }
  // The histograms belong to the picture just overwritten, so they start again.
  if (image->hists != nullptr) {
    for (int band = 0; band < h.bands; ++band) initHist(&image->hists[band]);
  }
  // Counts the pictures shown since the rewind, which set it to 0, so the first picture becomes
  // volume 1. seek compares its target with this value.
  ++image->volume;
  image->frameDelay = kFrameDelay;
  return true;
}

}  // namespace vorn::mpeg
