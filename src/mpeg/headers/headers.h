// The header layer: sequence, group, picture and slice headers with every extension, read from
// one stream into plain records, and the frame numbering across groups of pictures.
#pragma once

#include <array>
#include <cstdint>

#include "mpeg/bits/bit_reader.h"

namespace vorn::mpeg {

enum PictureType { kIType = 1, kPType = 2, kBType = 3, kDType = 4 };
enum PictureStructure { kTopField = 1, kBottomField = 2, kFramePicture = 3 };
enum ScalableMode { kNoScalability = 0, kDataPartitioning = 1, kSpatial = 2, kSnr = 3, kTemporal = 4 };

struct SequenceHeader {
  int horizontalSize = 0, verticalSize = 0;
  int aspectRatio = 0, frameRateCode = 0, bitRate = 0, vbvBufferSize = 0, constrained = 0;
  // sequence_extension()
  int profile = 0, level = 0, progressiveSequence = 0, chromaFormat = 0, lowDelay = 0;
  int frameRateN = 0, frameRateD = 0;
  // sequence_display_extension()
  int videoFormat = 0, colourDescription = 0, colourPrimaries = 0, transferCharacteristics = 0;
  int matrixCoefficients = 0, displayHorizontalSize = 0, displayVerticalSize = 0;
  // sequence_scalable_extension()
  int layerId = 0, lowerWidth = 0, lowerHeight = 0;
  int horizontalM = 0, horizontalN = 0, verticalM = 0, verticalN = 0;
};

struct GroupHeader {
  int dropFrame = 0, hours = 0, minutes = 0, seconds = 0, pictures = 0, closedGop = 0, brokenLink = 0;
};

struct PictureHeader {
  int temporalReference = 0, codingType = 0, vbvDelay = 0;
  int fullPelForward = 0, forwardFCode = 0, fullPelBackward = 0, backwardFCode = 0;
  // picture_coding_extension()
  int fCode[2][2] = {{0, 0}, {0, 0}};
  int intraDcPrecision = 0, structure = kFramePicture, topFieldFirst = 0, framePredFrameDct = 0;
  int concealmentVectors = 0, intraVlcFormat = 0, repeatFirstField = 0, chroma420Type = 0;
  int progressiveFrame = 0, compositeDisplay = 0, vAxis = 0, fieldSequence = 0, subCarrier = 0;
  int burstAmplitude = 0, subCarrierPhase = 0;
  // picture_display_extension()
  int centreH[3] = {0, 0, 0}, centreV[3] = {0, 0, 0};
  // picture_spatial_scalable_extension()
  int lowerTemporalReference = 0, lowerHorizontalOffset = 0, lowerVerticalOffset = 0;
  int weightTableIndex = 0, lowerProgressiveFrame = 0, lowerFieldSelect = 0;
  // copyright_extension()
  int copyrightFlag = 0, copyrightId = 0, original = 0, copyright1 = 0, copyright2 = 0, copyright3 = 0;
};

// Quantiser matrices in raster order.
struct Matrices {
  std::array<uint8_t, 64> intra{}, nonIntra{}, chromaIntra{}, chromaNonIntra{};
  int loaded[4] = {0, 0, 0, 0};
};

// What one stream's headers set for that stream alone.
struct LayerHeaders {
  Matrices q;
  int mpeg2 = 0;  // a sequence_extension() was read on this stream
  int scalableMode = kNoScalability;
  int qScaleType = 0;
  int alternateScan = 0;
  int spatialExtension = 0;  // the current picture carries a spatial scalable extension
  int priorityBreakpoint = 0;
  int quantiserScale = 0;
  int intraSlice = 0;
};

// Frame numbers from temporal_reference across groups, per decoder, reset at each rewind.
struct FrameNumbering {
  int base = 0, highest = -1, groupReset = 0, wrap = 0, lastReference = 0;
  int next(int temporalReference, int codingType);
};

// Everything a header read touches.
struct HeaderContext {
  BitReader& bits;
  LayerHeaders& layer;
  SequenceHeader& sequence;
  GroupHeader& group;
  PictureHeader& picture;
  FrameNumbering& numbering;
  bool baseLayer;
  bool quiet;
  int& trueFrameNumber;
};

// Skips to the next byte boundary, then to the next 0x000001 prefix.
void nextStartCode(BitReader& bits);

enum class HeaderResult { picture, end, newSequence };

// Reads headers up to the next picture header. newSequence: a sequence header changed the size
// or chroma format while the stores stay (lockedMbWidth > 0): the stream ends there, and the
// previous sequence values are kept.
HeaderResult readHeaders(HeaderContext& ctx, int lockedMbWidth, int lockedMbHeight, int lockedChroma);

// Reads a slice header after its start code; returns slice_vertical_position_extension.
int readSliceHeader(BitReader& bits, LayerHeaders& layer, const SequenceHeader& sequence);

// mb_height of a sequence: frames of progressive sequences, field pairs otherwise.
int macroblockRows(const SequenceHeader& sequence, bool mpeg2);

}  // namespace vorn::mpeg
