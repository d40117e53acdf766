// The decoding core of one decoder: reading headers of both layers, making and releasing the frame
// stores, and deciding which picture comes out next.
#include "mpeg/decoder/video_decoder.h"

#include <cstdint>
#include <utility>

#include "core/file.h"
#include "mpeg/bits/error.h"
#include "mpeg/recon/spatial.h"
#include "mpeg/slices/picture.h"

namespace vorn::mpeg {

namespace {

// Turns the headers and pictures of one or two layers into frames in display order. initSequence
// reads the first headers, checks the claimed size and allocates the stores; after that
// decodePicture and getHeaders alternate, and outputLastFrame closes the run. The newest reference
// frame sits in backward_, the one before it in forward_, and a B picture in aux_. secondField
// links the calls: while it is set, the next field picture completes the current frame, and the
// caller's frame counters must wait.
constexpr int kMaxWidth = 16384;
constexpr int kMaxMbRows = 1024;

// The frame stores and the display output are allocated for the size the sequence header
// claims. A picture's macroblocks cost the stream at least a third of a bit each (33 skipped
// ones in an 11-bit escape), so beyond a floor a file too short to hold one such picture
// carries a damaged claim.
constexpr int64_t kUnbackedMacroblockFloor = 8192;  // 1920 × 1088 and a little more
// 33 macroblocks in 11 bits are 3 per bit, so 24 per byte.
constexpr int64_t kMacroblocksPerByte = 24;

bool sizeBackedByFile(int fd, int horizontalSize, int mbRows) {
  // Width is rounded up to whole macroblocks: 1920 gives 120, which with 68 rows makes 8160, just
  // under the floor.
  const int64_t macroblocks = int64_t{(horizontalSize + 15) / 16} * mbRows;
  return claimBackedByFile(fd, macroblocks, kUnbackedMacroblockFloor, 0, kMacroblocksPerByte);
}

// Both layers share the sequence, group, picture and numbering records; only the bit reader and
// the layer headers differ.
HeaderContext contextOf(VideoDecoder& d, Layer& layer, bool base, bool quiet) {
  return HeaderContext{layer.bits,  layer.headers, d.sequence, d.group,          d.picture,
                       d.numbering, base,          quiet,      d.trueFrameNumber};
}

// Skips the slices of a picture that is not decoded.
void skipPictureData(BitReader& bits) {
  for (;;) {
    nextStartCode(bits);
    const uint32_t code = bits.show(32);
    // Slice start codes run from 0x101 to 0x1AF. Any other code ends the picture and is left
    // unread, so the next header search still finds it.
    if (code < 0x101 || code > 0x1AF) return;
    bits.skip(32);
  }
}

}  // namespace

// Geometry, initialised and the frame stores are left alone, so a rewound stream decodes into the
// stores it already has.
void VideoDecoder::resetStreamState() {
  sequence = SequenceHeader{};
  group = GroupHeader{};
  picture = PictureHeader{};
  numbering = FrameNumbering{};
  substitution_ = SubstitutionState{};
  base.headers = LayerHeaders{};
  enhancement.headers = LayerHeaders{};
  trueFrameNumber = 0;
  secondField = false;
  bitstreamFrame = sequenceFrame = 0;
  sequenceEnded = 0;
  olderProgressive_ = newerProgressive_ = 1;
}

bool VideoDecoder::getHeaders(const DecoderSettings& settings) {
  // Once stores exist, their size and chroma format go to readHeaders as the values to hold to;
  // before that, zeros are passed.
  const int lockW = initialised ? geometry.mbWidth : 0;
  const int lockH = initialised ? geometry.mbHeight : 0;
  const int lockC = initialised ? geometry.chromaFormat : 0;
  HeaderContext b = contextOf(*this, base, true, settings.quiet);
  const HeaderResult result = readHeaders(b, lockW, lockH, lockC);
  if (result == HeaderResult::newSequence) sequenceEnded = 1;
  const bool more = result == HeaderResult::picture;
  if (settings.twoStreams) {
    HeaderContext e = contextOf(*this, enhancement, false, settings.quiet);
    const bool enhancementMore = readHeaders(e, lockW, lockH, lockC) == HeaderResult::picture;
    // A mismatch is only reported: the base layer alone decides whether a picture follows.
    if (enhancementMore != more && !settings.quiet) sayError("streams out of sync\n");
  }
  // MPEG-1 has no picture coding extension to supply these fields, yet the later steps read them
  // for both standards.
  if (more && !base.headers.mpeg2) {
    // MPEG-1 pictures are progressive frames.
    picture.progressiveFrame = 1;
    picture.structure = kFramePicture;
    picture.framePredFrameDct = 1;
  }
  return more;
}

// Returns an empty text on success. With allocate false the geometry is set but initialised stays
// false, so a later call can still make the stores.
std::string VideoDecoder::initSequence(const DecoderSettings& settings, bool allocate) {
  if (!getHeaders(settings)) return "Error in read header";
  const int mode = base.headers.scalableMode;
  if (settings.twoStreams) {
    // Two streams are accepted if either the enhancement layer is SNR scalable or the base layer
    // is data partitioned. The latter splits the coefficients over both streams, so it is refused
    // when there is only one.
    if (enhancement.headers.scalableMode != kSnr && mode != kDataPartitioning)
      return "unsupported scalability mode\n";
  } else if (mode == kDataPartitioning) {
    return "unsupported scalability mode\n";
  }
  if (mode == kSpatial) {
    if (!settings.spatialFiles) return "unsupported scalability mode\n";
    std::string problem = checkSpatialSequence(sequence);
    if (!problem.empty()) return problem;
  }
  // MPEG-1 sequence headers lack these values. They are filled in before the checks below, which
  // refuse a chroma format of 0; 1 stands for 4:2:0.
  if (!base.headers.mpeg2) {
    sequence.progressiveSequence = 1;
    sequence.chromaFormat = 1;
    sequence.matrixCoefficients = 5;
  }
  const int mbRows = macroblockRows(sequence, base.headers.mpeg2);
  // Has to pass before anything is allocated, because the stores are sized from these numbers.
  // 1024 rows of 16 lines match the width limit of 16384.
  if (sequence.horizontalSize < 1 || sequence.horizontalSize > kMaxWidth || sequence.verticalSize < 1 ||
      mbRows > kMaxMbRows || sequence.chromaFormat == 0 ||
      !sizeBackedByFile(base.fd, sequence.horizontalSize, mbRows)) {
    return "Error in read header";
  }
  // A later sequence goes through the checks again but keeps the geometry and stores in use.
  if (initialised) return {};
  geometry = Geometry::of(sequence.horizontalSize, mbRows, sequence.chromaFormat);
  if (!allocate) return {};
  forward_.allocate(geometry);
  backward_.allocate(geometry);
  aux_.allocate(geometry);
  if (mode == kSpatial) spatial_.allocate(geometry);
  initialised = true;
  return {};
}

void VideoDecoder::releaseStores() {
  forward_.release();
  backward_.release();
  aux_.release();
  spatial_.release();
  // Also lifts the size lock in getHeaders and lets the next initSequence allocate afresh.
  initialised = false;
}

bool VideoDecoder::pictureDecodable() const {
  if (picture.structure == 0) return false;
  // A progressive sequence holds frame pictures only, so a field picture in it marks damaged data.
  if (picture.structure != kFramePicture && sequence.progressiveSequence) return false;
  return picture.codingType >= kIType && picture.codingType <= kDType;
}

// progressiveFrame is a parameter because the frame being written may be older than the picture
// decoded last.
FrameInfo VideoDecoder::frameInfo(int progressiveFrame) const {
  FrameInfo info;
  info.geometry = geometry;
  info.horizontalSize = sequence.horizontalSize;
  info.verticalSize = sequence.verticalSize;
  info.progressiveSequence = sequence.progressiveSequence;
  info.progressiveFrame = progressiveFrame;
  info.matrixCoefficients = sequence.matrixCoefficients;
  info.mpeg2 = base.headers.mpeg2;
  // A field pair completed by its bottom field began with the top one.
  info.topFirst =
      (picture.structure == kFramePicture && picture.topFieldFirst) || picture.structure == kBottomField;
  return info;
}

void VideoDecoder::decodePicture(const DecoderSettings& settings, FrameSink& sink, bool outputEnabled) {
  // An undecodable picture is passed over in both layers, leaving the stores and secondField as
  // they were.
  if (!pictureDecodable()) {
    skipPictureData(base.bits);
    if (settings.twoStreams) skipPictureData(enhancement.bits);
    return;
  }
  // A frame picture arrived where a second field was due: the unpaired field is given up, or the
  // swap below would be left out.
  if (picture.structure == kFramePicture && secondField) {
    say("odd number of field pictures\n");
    secondField = false;
  }
  FrameStore* current;
  if (picture.codingType == kBType) {
    current = &aux_;
  } else {
    // Swapping turns the newest reference into the older one and frees the oldest store for this
    // picture. A second field skips the swap, since it must land in the same frame as the first.
    if (!secondField) std::swap(forward_, backward_);
    current = &backward_;
  }
  if (settings.ersatz) {
    const SubstitutionInput in{settings.substitutePattern,
                               settings.bigPicture,
                               geometry,
                               picture.codingType,
                               picture.structure,
                               picture.temporalReference,
                               secondField,
                               bitstreamFrame,
                               sequenceFrame};
    substituteFrames(in, substitution_, *current, forward_, backward_);
  }
  const bool spatial = base.headers.spatialExtension && !spatial_.empty();
  // The prediction is built once per frame, so a second field reuses what the first one made.
  if (spatial && !secondField) {
    spatialPrediction(SpatialInput{settings.lowerPattern, settings.frameStore, sequence, picture, geometry,
                                   trueFrameNumber},
                      spatial_);
  }
  Layer* second = settings.twoStreams ? &enhancement : nullptr;
  const PictureParams params{sequence,       picture,     geometry,       base,
                             second,         secondField, settings.quiet, settings.referenceIdct,
                             trueFrameNumber};
  const PictureFrames frames{current, &forward_, &backward_, spatial ? &spatial_ : nullptr};
  decodePictureData(params, frames);
  // Comes before secondField is toggled, because reorderOutput reads it as "this picture is the
  // second field".
  if (outputEnabled) reorderOutput(sink);
  if (picture.structure != kFramePicture) secondField = !secondField;
}

void VideoDecoder::reorderOutput(FrameSink& sink) {
  const bool complete = picture.structure == kFramePicture || secondField;
  // Both fields of a first frame end here, as sequenceFrame rises only after a complete frame.
  if (sequenceFrame == 0) {
    newerProgressive_ = picture.progressiveFrame;
    return;
  }
  if (!complete) return;
  if (picture.codingType == kBType) {
    sink.writeFrame(FrameView::of(aux_), bitstreamFrame - 1, frameInfo(picture.progressiveFrame));
  } else {
    // The flags move along with the stores: the older one must take its value before the newer is
    // overwritten.
    olderProgressive_ = newerProgressive_;
    sink.writeFrame(FrameView::of(forward_), bitstreamFrame - 1, frameInfo(olderProgressive_));
    newerProgressive_ = picture.progressiveFrame;
  }
}

void VideoDecoder::outputLastFrame(FrameSink& sink) {
  if (secondField) {
    say("last frame incomplete, not stored\n");
    return;
  }
  // The newest reference is still unwritten at this point, because no later reference came to
  // release it.
  sink.writeFrame(FrameView::of(backward_), bitstreamFrame - 1, frameInfo(newerProgressive_));
}

}  // namespace vorn::mpeg
