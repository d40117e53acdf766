#include "mpeg/headers/headers.h"

#include <cstdio>
#include <string>

#include "mpeg/bits/error.h"
#include "mpeg/headers/tables.h"

namespace vorn::mpeg {

namespace {

constexpr uint32_t kPictureStart = 0x100;
constexpr uint32_t kUserData = 0x1B2;
constexpr uint32_t kSequenceHeader = 0x1B3;
constexpr uint32_t kExtension = 0x1B5;
constexpr uint32_t kSequenceEnd = 0x1B7;
constexpr uint32_t kGroupStart = 0x1B8;

// The fixed 1 bits between fields are read and not looked at.
void marker(BitReader& bits) {
  bits.skip(1);
}

void readMatrix(BitReader& bits, std::array<uint8_t, 64>& matrix) {
  for (int i = 0; i < 64; ++i) matrix[kScan[0][i]] = static_cast<uint8_t>(bits.get(8));
}

void sequenceHeader(HeaderContext& c) {
  BitReader& b = c.bits;
  SequenceHeader& s = c.sequence;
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
    q.intra = kDefaultIntraMatrix;
  }
  q.loaded[1] = b.get1();
  if (q.loaded[1]) {
    readMatrix(b, q.nonIntra);
  } else {
    q.nonIntra.fill(16);
  }
  q.chromaIntra = q.intra;
  q.chromaNonIntra = q.nonIntra;
}

void groupHeader(HeaderContext& c) {
  if (c.baseLayer) {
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

void sequenceExtension(HeaderContext& c) {
  BitReader& b = c.bits;
  SequenceHeader& s = c.sequence;
  c.layer.mpeg2 = 1;
  c.layer.scalableMode = kNoScalability;
  s.layerId = 0;
  const int profileLevel = static_cast<int>(b.get(8));
  s.progressiveSequence = b.get1();
  s.chromaFormat = static_cast<int>(b.get(2));
  const int hExt = static_cast<int>(b.get(2));
  const int vExt = static_cast<int>(b.get(2));
  const int rateExt = static_cast<int>(b.get(12));
  marker(b);
  const int vbvExt = static_cast<int>(b.get(8));
  s.lowDelay = b.get1();
  s.frameRateN = static_cast<int>(b.get(2));
  s.frameRateD = static_cast<int>(b.get(5));
  if ((profileLevel >> 7) & 1) {
    if ((profileLevel & 15) == 5) {
      s.profile = 133;
      s.level = 8;
    }
  } else {
    s.profile = profileLevel >> 4;
    s.level = profileLevel & 15;
  }
  s.horizontalSize = (hExt << 12) | (s.horizontalSize & 0x0FFF);
  s.verticalSize = (vExt << 12) | (s.verticalSize & 0x0FFF);
  s.bitRate += rateExt << 18;
  s.vbvBufferSize += vbvExt << 10;
}

void sequenceDisplayExtension(HeaderContext& c) {
  BitReader& b = c.bits;
  SequenceHeader& s = c.sequence;
  s.videoFormat = static_cast<int>(b.get(3));
  s.colourDescription = b.get1();
  if (s.colourDescription) {
    s.colourPrimaries = static_cast<int>(b.get(8));
    s.transferCharacteristics = static_cast<int>(b.get(8));
    s.matrixCoefficients = static_cast<int>(b.get(8));
  }
  s.displayHorizontalSize = static_cast<int>(b.get(14));
  marker(b);
  s.displayVerticalSize = static_cast<int>(b.get(14));
}

void quantMatrixExtension(HeaderContext& c) {
  BitReader& b = c.bits;
  Matrices& q = c.layer.q;
  if ((q.loaded[0] = b.get1())) {
    readMatrix(b, q.intra);
    q.chromaIntra = q.intra;
  }
  if ((q.loaded[1] = b.get1())) {
    readMatrix(b, q.nonIntra);
    q.chromaNonIntra = q.nonIntra;
  }
  if ((q.loaded[2] = b.get1())) readMatrix(b, q.chromaIntra);
  if ((q.loaded[3] = b.get1())) readMatrix(b, q.chromaNonIntra);
}

void copyrightExtension(HeaderContext& c) {
  BitReader& b = c.bits;
  PictureHeader& p = c.picture;
  p.copyrightFlag = b.get1();
  p.copyrightId = static_cast<int>(b.get(8));
  p.original = b.get1();
  b.skip(7);
  marker(b);
  p.copyright1 = static_cast<int>(b.get(20));
  marker(b);
  p.copyright2 = static_cast<int>(b.get(22));
  marker(b);
  p.copyright3 = static_cast<int>(b.get(22));
}

void sequenceScalableExtension(HeaderContext& c) {
  BitReader& b = c.bits;
  SequenceHeader& s = c.sequence;
  c.layer.scalableMode = static_cast<int>(b.get(2)) + 1;
  s.layerId = static_cast<int>(b.get(4));
  if (c.layer.scalableMode == kSpatial) {
    s.lowerWidth = static_cast<int>(b.get(14));
    marker(b);
    s.lowerHeight = static_cast<int>(b.get(14));
    s.horizontalM = static_cast<int>(b.get(5));
    s.horizontalN = static_cast<int>(b.get(5));
    s.verticalM = static_cast<int>(b.get(5));
    s.verticalN = static_cast<int>(b.get(5));
  }
  if (c.layer.scalableMode == kTemporal) raise("temporal scalability not implemented\n");
}

void pictureDisplayExtension(HeaderContext& c) {
  const SequenceHeader& s = c.sequence;
  PictureHeader& p = c.picture;
  int count;
  if (s.progressiveSequence) {
    count = p.repeatFirstField ? (p.topFieldFirst ? 3 : 2) : 1;
  } else if (p.structure != kFramePicture) {
    count = 1;
  } else {
    count = p.repeatFirstField ? 3 : 2;
  }
  for (int i = 0; i < count; ++i) {
    p.centreH[i] = static_cast<int16_t>(c.bits.get(16));
    marker(c.bits);
    p.centreV[i] = static_cast<int16_t>(c.bits.get(16));
    marker(c.bits);
  }
}

void pictureCodingExtension(HeaderContext& c) {
  BitReader& b = c.bits;
  PictureHeader& p = c.picture;
  p.fCode[0][0] = static_cast<int>(b.get(4));
  p.fCode[0][1] = static_cast<int>(b.get(4));
  p.fCode[1][0] = static_cast<int>(b.get(4));
  p.fCode[1][1] = static_cast<int>(b.get(4));
  p.intraDcPrecision = static_cast<int>(b.get(2));
  p.structure = static_cast<int>(b.get(2));
  p.topFieldFirst = b.get1();
  p.framePredFrameDct = b.get1();
  p.concealmentVectors = b.get1();
  c.layer.qScaleType = b.get1();
  p.intraVlcFormat = b.get1();
  c.layer.alternateScan = b.get1();
  p.repeatFirstField = b.get1();
  p.chroma420Type = b.get1();
  p.progressiveFrame = b.get1();
  p.compositeDisplay = b.get1();
  if (p.compositeDisplay) {
    p.vAxis = b.get1();
    p.fieldSequence = static_cast<int>(b.get(3));
    p.subCarrier = b.get1();
    p.burstAmplitude = static_cast<int>(b.get(7));
    p.subCarrierPhase = static_cast<int>(b.get(8));
  }
}

int signed15(uint32_t v) {
  return (v & 0x4000) ? static_cast<int>(v) - 0x8000 : static_cast<int>(v);
}

void pictureSpatialScalableExtension(HeaderContext& c) {
  BitReader& b = c.bits;
  PictureHeader& p = c.picture;
  c.layer.spatialExtension = 1;
  p.lowerTemporalReference = static_cast<int>(b.get(10));
  marker(b);
  p.lowerHorizontalOffset = signed15(b.get(15));
  marker(b);
  p.lowerVerticalOffset = signed15(b.get(15));
  p.weightTableIndex = static_cast<int>(b.get(2));
  p.lowerProgressiveFrame = b.get1();
  p.lowerFieldSelect = b.get1();
}

void extensionsAndUserData(HeaderContext& c) {
  BitReader& b = c.bits;
  for (;;) {
    nextStartCode(b);
    const uint32_t code = b.show(32);
    if (code != kExtension && code != kUserData) return;
    b.skip(32);
    if (code == kUserData) continue;  // skipped to the next start code above
    const int id = static_cast<int>(b.get(4));
    switch (id) {
      case 1:
        sequenceExtension(c);
        break;
      case 2:
        sequenceDisplayExtension(c);
        break;
      case 3:
        quantMatrixExtension(c);
        break;
      case 4:
        copyrightExtension(c);
        break;
      case 5:
        sequenceScalableExtension(c);
        break;
      case 7:
        pictureDisplayExtension(c);
        break;
      case 8:
        pictureCodingExtension(c);
        break;
      case 9:
        pictureSpatialScalableExtension(c);
        break;
      case 10:
        raise("temporal scalability not supported\n");
      default:
        sayError("reserved extension start code ID " + std::to_string(id) + "\n");
    }
  }
}

}  // namespace

int FrameNumbering::next(int temporalReference, int codingType) {
  if (codingType != kBType && temporalReference != lastReference) {
    if (wrap) {
      base += 1024;
      wrap = 0;
    }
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
        extensionsAndUserData(c);
        if (c.baseLayer)
          c.trueFrameNumber = c.numbering.next(c.picture.temporalReference, c.picture.codingType);
        return HeaderResult::picture;
      case kSequenceHeader: {
        const SequenceHeader before = c.sequence;
        const LayerHeaders layerBefore = c.layer;
        sequenceHeader(c);
        extensionsAndUserData(c);
        if (lockedMbWidth > 0) {
          const int width = (c.sequence.horizontalSize + 15) / 16;
          const int height = macroblockRows(c.sequence, c.layer.mpeg2);
          const int chroma = c.layer.mpeg2 ? c.sequence.chromaFormat : 1;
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
        extensionsAndUserData(c);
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
  const int extension = (layer.mpeg2 && sequence.verticalSize > 2800) ? static_cast<int>(b.get(3)) : 0;
  if (layer.scalableMode == kDataPartitioning) layer.priorityBreakpoint = static_cast<int>(b.get(7));
  const int code = static_cast<int>(b.get(5));
  if (!layer.mpeg2) {
    layer.quantiserScale = code;
  } else {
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
  return 2 * ((sequence.verticalSize + 31) / 32);
}

}  // namespace vorn::mpeg
