// Reading the sequence, group, picture and slice headers of one stream, and numbering frames
// across groups of pictures.
#include "mpeg/headers/headers.h"

#include "mpeg/headers/extensions.h"

#include <cstdio>
#include <string>

#include "mpeg/bits/error.h"
#include "mpeg/headers/tables.h"

namespace vorn::mpeg {

namespace {

// These values include the 0x000001 prefix, because readHeaders compares them with a full 32-bit
// read.
constexpr uint32_t kPictureStart = 0x100;
constexpr uint32_t kSequenceHeader = 0x1B3;
constexpr uint32_t kSequenceEnd = 0x1B7;
constexpr uint32_t kGroupStart = 0x1B8;

void sequenceHeader(HeaderContext& c) {
  BitReader& b = c.bits;
  SequenceHeader& s = c.sequence;
  // Sizes, bit rate and buffer size are assigned whole, which drops the high bits of an earlier
  // extension; sequenceExtension has to follow to put them back.
  s.horizontalSize = static_cast<int>(b.get(12));
  s.verticalSize = static_cast<int>(b.get(12));
  s.aspectRatio = static_cast<int>(b.get(4));
  s.frameRateCode = static_cast<int>(b.get(4));
  s.bitRate = static_cast<int>(b.get(18));
  marker(b);
  s.vbvBufferSize = static_cast<int>(b.get(10));
  s.constrained = static_cast<int>(b.get(1));
  Matrices& q = c.layer.q;
  q.loaded[0] = b.get1();
  if (q.loaded[0]) {
    readMatrix(b, q.intra);
  } else {
    // A matrix that is not sent returns to its default, so nothing loaded for an earlier sequence
    // survives a new header.
    q.intra = kDefaultIntraMatrix;
  }
  q.loaded[1] = b.get1();
  if (q.loaded[1]) {
    readMatrix(b, q.nonIntra);
  } else {
    q.nonIntra.fill(16);
  }
  // Copied only after both luma matrices are final; a later quantMatrixExtension may replace the
  // copies.
  q.chromaIntra = q.intra;
  q.chromaNonIntra = q.nonIntra;
}

void groupHeader(HeaderContext& c) {
  if (c.baseLayer) {
    // temporal_reference restarts with each group, so the group is numbered from just past the
    // highest frame so far: after frame 11 the base is 12. The initial highest of -1 makes the
    // first base 0. Only the base layer does this, since both layers describe the same frames.
    c.numbering.base = c.numbering.highest + 1;
    c.numbering.groupReset = 1;
  }
  BitReader& b = c.bits;
  GroupHeader& g = c.group;
  g.dropFrame = b.get1();
  g.hours = static_cast<int>(b.get(5));
  g.minutes = static_cast<int>(b.get(6));
  marker(b);
  g.seconds = static_cast<int>(b.get(6));
  g.pictures = static_cast<int>(b.get(6));
  g.closedGop = b.get1();
  g.brokenLink = b.get1();
}

void skipExtraInformation(BitReader& b) {
  // extra_bit_picture / extra_bit_slice: each 1 announces a byte; bounded by the padding's zeros.
  while (b.get1()) b.skip(8);
}

void pictureHeader(HeaderContext& c) {
  BitReader& b = c.bits;
  PictureHeader& p = c.picture;
  c.layer.spatialExtension = 0;
  p.temporalReference = static_cast<int>(b.get(10));
  p.codingType = static_cast<int>(b.get(3));
  p.vbvDelay = static_cast<int>(b.get(16));
  // Fields that the coding type does not carry keep the values of an earlier picture.
  if (p.codingType == kPType || p.codingType == kBType) {
    p.fullPelForward = b.get1();
    p.forwardFCode = static_cast<int>(b.get(3));
  }
  if (p.codingType == kBType) {
    p.fullPelBackward = b.get1();
    p.backwardFCode = static_cast<int>(b.get(3));
  }
  skipExtraInformation(b);
}

}  // namespace

// Extends the 10-bit temporal_reference across its wrap at 1024. Take base 0 and a last reference
// of 1022: a P picture with 1 sets wrap and gets 1025, a B picture with 1023 still gets 1023, and
// one with 0 gets 1024. The next P picture, with 4, moves base to 1024 and gets 1028.
int FrameNumbering::next(int temporalReference, int codingType) {
  // The second field of a frame repeats the reference of the first and must not move base a second
  // time.
  if (codingType != kBType && temporalReference != lastReference) {
    if (wrap) {
      base += 1024;
      wrap = 0;
    }
    // A smaller reference right after a group header is a restart and not a wrap, which is what
    // groupReset tells apart.
    if (temporalReference < lastReference && !groupReset) wrap = 1;
    lastReference = temporalReference;
    groupReset = 0;
  }
  int number = base + temporalReference;
  if (wrap && temporalReference <= lastReference) number += 1024;
  if (number > highest) highest = number;
  return number;
}

void nextStartCode(BitReader& bits) {
  bits.align();
  // Terminates: past the end the reader yields sequence end codes.
  while (bits.show(24) != 1) bits.skip(8);
}

HeaderResult readHeaders(HeaderContext& c, int lockedMbWidth, int lockedMbHeight, int lockedChroma) {
  for (;;) {
    nextStartCode(c.bits);
    const uint32_t code = c.bits.get(32);
    switch (code) {
      case kPictureStart:
        pictureHeader(c);
        readExtensionsAndUserData(c);
        if (c.baseLayer)
          c.trueFrameNumber = c.numbering.next(c.picture.temporalReference, c.picture.codingType);
        return HeaderResult::picture;
      case kSequenceHeader: {
        // Saved before reading, because the header and its extensions overwrite both records in
        // place and the new size is known only afterwards.
        const SequenceHeader before = c.sequence;
        const LayerHeaders layerBefore = c.layer;
        sequenceHeader(c);
        readExtensionsAndUserData(c);
        if (lockedMbWidth > 0) {
          const int width = (c.sequence.horizontalSize + 15) / 16;
          const int height = macroblockRows(c.sequence, c.layer.mpeg2);
          const int chroma = c.layer.mpeg2 ? c.sequence.chromaFormat : 1;
          // The comparison is in macroblocks, so a width going from 718 to 720 (45 macroblocks
          // both times) does not end the stream.
          if (width != lockedMbWidth || height != lockedMbHeight || chroma != lockedChroma) {
            c.sequence = before;
            c.layer = layerBefore;
            return HeaderResult::newSequence;
          }
        }
        break;
      }
      case kSequenceEnd:
        return HeaderResult::end;
      case kGroupStart:
        groupHeader(c);
        readExtensionsAndUserData(c);
        break;
      default:
        if (!c.quiet) {
          char text[64];
          std::snprintf(text, sizeof text, "Unexpected next_start_code %08x (ignored)\n", code);
          sayError(text);
        }
    }
  }
}

int readSliceHeader(BitReader& b, LayerHeaders& layer, const SequenceHeader& sequence) {
  // The optional fields must be consumed in this order, since a wrong condition here would shift
  // every later bit of the slice.
  const int extension = (layer.mpeg2 && sequence.verticalSize > 2800) ? static_cast<int>(b.get(3)) : 0;
  if (layer.scalableMode == kDataPartitioning) layer.priorityBreakpoint = static_cast<int>(b.get(7));
  const int code = static_cast<int>(b.get(5));
  if (!layer.mpeg2) {
    layer.quantiserScale = code;
  } else {
    // Code 9 gives 10 from the non-linear table and 18 from the linear scale; code 31 gives 112
    // and 62.
    layer.quantiserScale = layer.qScaleType ? kNonLinearQuantiserScale[code] : code << 1;
  }
  if (b.get1()) {
    layer.intraSlice = b.get1();
    b.skip(1);  // slice_picture_id_enable
    b.skip(6);  // slice_picture_id
    skipExtraInformation(b);
  } else {
    layer.intraSlice = 0;
  }
  return extension;
}

int macroblockRows(const SequenceHeader& sequence, bool mpeg2) {
  if (!mpeg2 || sequence.progressiveSequence) return (sequence.verticalSize + 15) / 16;
  // Rounds up to an even number of rows so that each field has whole macroblocks: a height of 1072
  // gives 68 rows here but 67 when progressive.
  return 2 * ((sequence.verticalSize + 31) / 32);
}

}  // namespace vorn::mpeg
