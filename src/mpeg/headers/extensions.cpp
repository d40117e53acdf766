// Reading the extensions and user data after each header into the header records, with the
// marker and matrix readers that every header reader shares.
#include "mpeg/headers/extensions.h"

#include <string>

#include "mpeg/bits/error.h"
#include "mpeg/headers/tables.h"

namespace vorn::mpeg {

void marker(BitReader& bits) {
  bits.skip(1);
}

// The zigzag order is used even when alternateScan is set, because only kScan[0] is consulted. The
// third byte read (i = 2) lands at kScan[0][2] = 8, the start of the second row.
void readMatrix(BitReader& bits, std::array<uint8_t, 64>& matrix) {
  for (int i = 0; i < 64; ++i) matrix[kScan[0][i]] = static_cast<uint8_t>(bits.get(8));
}

namespace {

constexpr uint32_t kUserData = 0x1B2;
constexpr uint32_t kExtension = 0x1B5;

// Its arrival is what marks the stream as MPEG-2; macroblockRows and readSliceHeader then choose
// the MPEG-2 rules from that flag.
void sequenceExtension(HeaderContext& c) {
  BitReader& b = c.bits;
  SequenceHeader& s = c.sequence;
  c.layer.mpeg2 = 1;
  // Scalability is cleared here and set again only by a sequenceScalableExtension that follows, so
  // the order of the two in the stream matters.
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
  // With the top bit set, the profile and level change only when the low four bits are 5; for
  // other values both fields keep what they held before.
  if ((profileLevel >> 7) & 1) {
    if ((profileLevel & 15) == 5) {
      s.profile = 133;
      s.level = 8;
    }
  } else {
    s.profile = profileLevel >> 4;
    s.level = profileLevel & 15;
  }
  // The low 12 bits come from sequenceHeader. With hExt = 1 and a stored 904 the width becomes
  // 4096 + 904 = 5000, and reading the same extension again masks 5000 back to 904 first, so the
  // result stays 5000.
  s.horizontalSize = (hExt << 12) | (s.horizontalSize & 0x0FFF);
  s.verticalSize = (vExt << 12) | (s.verticalSize & 0x0FFF);
  // The extension holds the high bits; a repeated extension replaces them rather than adding.
  s.bitRate = (rateExt << 18) | (s.bitRate & 0x3FFFF);
  s.vbvBufferSize = (vbvExt << 10) | (s.vbvBufferSize & 0x3FF);
}

void sequenceDisplayExtension(HeaderContext& c) {
  BitReader& b = c.bits;
  SequenceHeader& s = c.sequence;
  s.videoFormat = static_cast<int>(b.get(3));
  s.colourDescription = b.get1();
  // Without a colour description the three colour fields keep their earlier values, so test the
  // flag before using them.
  if (s.colourDescription) {
    s.colourPrimaries = static_cast<int>(b.get(8));
    s.transferCharacteristics = static_cast<int>(b.get(8));
    s.matrixCoefficients = static_cast<int>(b.get(8));
  }
  s.displayHorizontalSize = static_cast<int>(b.get(14));
  marker(b);
  s.displayVerticalSize = static_cast<int>(b.get(14));
}

// A matrix whose flag is 0 stays as it was, unlike in sequenceHeader, which falls back to
// defaults. The loaded flags describe the latest read only.
void quantMatrixExtension(HeaderContext& c) {
  BitReader& b = c.bits;
  Matrices& q = c.layer.q;
  if ((q.loaded[0] = b.get1())) {
    readMatrix(b, q.intra);
    // A new luma matrix also replaces the chroma one. The chroma matrices must therefore be read
    // after both luma ones, or these copies would overwrite them.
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
  // The two-bit code is stored plus one, which leaves 0 free for kNoScalability: code 0 becomes
  // kDataPartitioning and code 3 becomes kTemporal.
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

// The number of offsets is not in the stream but follows from the picture's structure and repeat
// flags. The pictureCodingExtension of the same picture must have been read before, or the count
// comes from the previous picture's values. It is at most 3, the size of centreH and centreV.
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
    // The cast through int16_t restores the sign: 0xFFF0 becomes -16, not 65520.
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
  // This flag and alternateScan go to the layer and not to the picture record, so that each input
  // stream keeps its own.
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

// Interprets 15 bits as two's complement: 0x3FFF stays 16383, 0x4000 becomes -16384 and 0x7FFF
// becomes -1.
int signed15(uint32_t v) {
  return (v & 0x4000) ? static_cast<int>(v) - 0x8000 : static_cast<int>(v);
}

void pictureSpatialScalableExtension(HeaderContext& c) {
  BitReader& b = c.bits;
  PictureHeader& p = c.picture;
  // pictureHeader clears this flag for each picture, so it is set only while the current picture
  // carries the extension.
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

}  // namespace

void readExtensionsAndUserData(HeaderContext& c) {
  BitReader& b = c.bits;
  for (;;) {
    nextStartCode(b);
    // The code is looked at without being consumed. Any other start code must stay in the reader,
    // because readHeaders fetches it next with its own 32-bit read.
    const uint32_t code = b.show(32);
    if (code != kExtension && code != kUserData) return;
    b.skip(32);
    if (code == kUserData) continue;  // skipped to the next start code above
    const int id = static_cast<int>(b.get(4));
    // The identifier alone selects the reader; which header came before is not checked. Bits that
    // a reader leaves unread are passed over by nextStartCode on the next turn.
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
        // A reserved extension is reported and its content skipped like user data, so reading goes
        // on.
        sayError("reserved extension start code ID " + std::to_string(id) + "\n");
    }
  }
}

}  // namespace vorn::mpeg
