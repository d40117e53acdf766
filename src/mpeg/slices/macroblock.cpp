// Macroblock modes, motion vectors and the prediction they select.
#include <cstdio>

#include "mpeg/bits/error.h"
#include "mpeg/headers/tables.h"
#include "mpeg/recon/predict.h"
#include "mpeg/slices/slice_decoder.h"
#include "mpeg/slices/vlc.h"

namespace vorn::mpeg {

namespace {

// readVectors refuses any f_code outside 1 to 9 before reading on, so the residual size used below
// stays within 0 to 8 bits.
constexpr int kMaxFCode = 9;

// One motion vector component from its code and residual, wrapped into range (clause 7.6.3.1).
int decodeComponent(int prediction, int rSize, int code, int residual, bool fullPel) {
  // Vectors lie in the half-open range from -limit to limit - 1. With rSize 1 the limit is 32:
  // prediction 30, code 2 and residual 1 give 30 + 2 + 1 + 1 = 34, which wraps to -30.
  const int limit = 16 << rSize;
  // Stored vectors count half samples, so a full-sample vector is halved before the difference is
  // added and doubled again on return.
  int v = fullPel ? prediction >> 1 : prediction;
  if (code > 0) {
    v += ((code - 1) << rSize) + residual + 1;
    if (v >= limit) v -= 2 * limit;
  } else if (code < 0) {
    v -= ((-code - 1) << rSize) + residual + 1;
    if (v < -limit) v += 2 * limit;
  }
  return fullPel ? v * 2 : v;
}

// The rounding of dual-prime scaling: x * m / 2 to the nearest, halves away from zero.
int scaleHalf(int v, int m) {
  // The shift rounds down, so negative halves already move away from zero and only positive
  // products need the extra 1: with m 1, 3 gives 2 and -3 gives -2.
  return (v * m + (v > 0 ? 1 : 0)) >> 1;
}

}  // namespace

// Adds 33 for each escape until an ordinary code ends the sum: two escapes and a 5 give 71.
// Stuffing adds nothing. The reader is a parameter because the enhancement stream of an SNR pair
// carries its own addresses.
bool SliceDecoder::readIncrement(BitReader& b, int& increment) {
  increment = 0;
  for (;;) {
    int v;
    if (!readAddressIncrement(b, v)) return fault("Invalid macroblock_address_increment code\n");
    if (v == kMbaStuffing) continue;
    if (v == kMbaEscape) {
      increment += 33;
      continue;
    }
    increment += v;
    return true;
  }
}

bool SliceDecoder::readModes(Macroblock& mb, BitReader& b) {
  const int type = pic_.codingType;
  // An unknown picture type does not fail the macroblock: with no flags set it carries neither
  // vectors nor coefficients.
  if (type < kIType || type > kDType) {
    say("Get_macroblock_type(): unrecognized picture coding type\n");
    mb.flags = 0;
  } else {
    MbType t;
    if (!readMacroblockType(b, type, spatial_, false, t)) return fault("Invalid macroblock_type code\n");
    mb.flags = t.flags;
    mb.spatialClass = t.spatialClass;
  }
  // The weight code is not kept, but its two bits must be consumed or the motion type would be
  // read from the wrong place.
  if ((mb.flags & kMbWeightCode) && pic_.weightTableIndex != 0) b.skip(2);
  const bool motion = (mb.flags & (kMbForward | kMbBackward)) != 0;
  const bool concealment = (mb.flags & kMbIntra) && pic_.concealmentVectors;
  if (!mpeg2()) {
    mb.motionType = kMcFrame;
  } else if (framePicture()) {
    // With framePredFrameDct set, the stream holds no motion type and frame prediction is implied.
    if (motion && !pic_.framePredFrameDct) {
      mb.motionType = static_cast<int>(b.get(2));
    } else {
      mb.motionType = kMcFrame;
    }
  } else {
    mb.motionType = motion ? static_cast<int>(b.get(2)) : kMcField;
  }
  // Concealment vectors come without a motion type: there is one vector, in the format of the
  // picture itself.
  if (concealment) mb.motionType = framePicture() ? kMcFrame : kMcField;
  if (framePicture()) {
    // A second vector exists for the second field in a frame picture, or for the lower half of a
    // 16x8 macroblock in a field picture.
    mb.vectorCount = mb.motionType == kMcField ? 2 : 1;
    // Dual prime counts as field format too, though it codes one vector; readVectors relies on
    // this to scale its vertical component.
    mb.fieldFormat = mb.motionType != kMcFrame;
  } else {
    mb.vectorCount = mb.motionType == kMc16x8 ? 2 : 1;
    mb.fieldFormat = true;
  }
  mb.dualPrime = mb.motionType == kMcDualPrime;
  // dct_type is present only when blocks may follow and the picture allows field DCT. addBlock
  // consults it for frame pictures alone.
  if (mpeg2() && framePicture() && !pic_.framePredFrameDct && (mb.flags & (kMbIntra | kMbPattern))) {
    mb.dctType = b.get1();
  }
  return true;
}

// The modes and vectors of the macroblock, read through a borrowed copy of the reader, whose window
// then stays in registers; the blocks are read through the reader itself.
bool SliceDecoder::readHeader(Macroblock& mb) {
  BitReader& home = bits();
  BitReader b = home.borrow();
  const bool ok = readModesAndVectors(mb, b);
  // The position goes back even after a failure, so the shared reader goes on from where the copy
  // stopped.
  home.resume(b);
  return ok;
}

bool SliceDecoder::readModesAndVectors(Macroblock& mb, BitReader& b) {
  if (!readModes(mb, b)) return false;
  // The scale is stored in the base layer's headers and so stays in force for later macroblocks
  // that carry no code of their own. Code 5 means 5 in MPEG-1 and 10 on the linear MPEG-2 scale.
  LayerHeaders& q = base_.headers;
  if (mb.flags & kMbQuant) {
    const int code = static_cast<int>(b.get(5));
    q.quantiserScale = !mpeg2() ? code : q.qScaleType ? kNonLinearQuantiserScale[code] : code << 1;
  }
  const bool concealment = (mb.flags & kMbIntra) && pic_.concealmentVectors;
  // Concealment vectors use the forward slot. They update the predictors, but reconstruct forms no
  // prediction for an intra macroblock.
  if ((mb.flags & kMbForward) || concealment) {
    if (!readVectors(mb, 0, b)) return false;
  }
  if (mb.flags & kMbBackward) {
    if (!readVectors(mb, 1, b)) return false;
  }
  // A marker bit follows the concealment vectors and must be passed before the block data.
  if (concealment) b.skip(1);
  return true;
}

bool SliceDecoder::readMacroblock(Macroblock& mb) {
  if (!readHeader(mb)) return false;
  const bool intra = (mb.flags & kMbIntra) != 0;
  const bool concealment = intra && pic_.concealmentVectors;
  // An intra macroblock without vectors breaks the chain of vector prediction, so the next coded
  // vector is relative to zero.
  if (intra && !concealment) {
    for (auto& r : pmv_)
      for (auto& s : r) s[0] = s[1] = 0;
  }
  // DC prediction runs only through consecutive intra macroblocks; any other kind restarts it.
  if (!intra) dcPred_[0] = dcPred_[1] = dcPred_[2] = 0;
  // A P macroblock without forward motion predicts from the same place of the reference.
  if (pic_.codingType == kPType && !(mb.flags & (kMbForward | kMbIntra))) {
    for (auto& r : pmv_)
      for (auto& s : r) s[0] = s[1] = 0;
    mb.motionType = framePicture() ? kMcFrame : kMcField;
    // No vector was read, so no field select was either: a field picture takes the reference field
    // of its own parity. formPredictions uses the forward reference here even though kMbForward is
    // unset.
    mb.fieldSelect[0][0] = pic_.structure == kBottomField;
  }
  if (!readBlocks(mb)) return false;
  if (pic_.codingType == kDType) bits().skip(1);  // end_of_macroblock
  // Kept for skipMacroblock, which repeats these directions in B pictures.
  previousFlags_ = mb.flags;
  return true;
}

// Fills in a macroblock that has no bits in the stream, so that reconstruct can treat it like a
// decoded one with an empty pattern.
void SliceDecoder::skipMacroblock(Macroblock& mb) {
  dcPred_[0] = dcPred_[1] = dcPred_[2] = 0;
  mb.pattern = 0;
  if (pic_.codingType == kPType) {
    for (auto& r : pmv_)
      for (auto& s : r) s[0] = s[1] = 0;
    mb.flags = kMbForward;
  } else if (pic_.codingType == kBType) {
    // The vectors in pmv_ are left alone here, since a skipped B macroblock repeats both the
    // directions and the vectors of the one before it.
    mb.flags = previousFlags_ & (kMbForward | kMbBackward);
  } else {
    mb.flags = 0;
    mb.spatialClass = spatial_ ? kSpatialOnly : 0;
  }
  if (spatial_ && pic_.codingType != kIType) mb.spatialClass = kTemporalOnly;
  mb.motionType = framePicture() ? kMcFrame : kMcField;
  mb.vectorCount = 1;
  mb.fieldFormat = !framePicture();
  // The parity matters to field pictures only; frame prediction does not look at the field select.
  const int parity = pic_.structure == kBottomField;
  mb.fieldSelect[0][0] = mb.fieldSelect[0][1] = parity;
}

bool SliceDecoder::readVectors(Macroblock& mb, int s, BitReader& b) {
  int hCode, vCode;
  bool fullPel = false;
  if (mpeg2()) {
    hCode = pic_.fCode[s][0];
    vCode = pic_.fCode[s][1];
  } else {
    // MPEG-1 has one f_code per direction for both components, and only there can vectors be in
    // full samples.
    hCode = vCode = s == 0 ? pic_.forwardFCode : pic_.backwardFCode;
    fullPel = s == 0 ? pic_.fullPelForward : pic_.fullPelBackward;
  }
  // Checked before the sizes are derived: an f_code of 0 would give a residual size of -1 and a
  // negative shift.
  if (hCode < 1 || hCode > kMaxFCode || vCode < 1 || vCode > kMaxFCode) return fault(nullptr);
  // In a frame picture a field vector counts field lines vertically while pmv_ holds frame lines,
  // so readVector has to convert both ways.
  const bool scale = mb.fieldFormat && framePicture();
  const int count = mb.vectorCount == 1 ? 1 : 2;
  for (int r = 0; r < count; ++r) {
    // Two vectors each bring a field select. A single one does so only for plain field prediction,
    // as dual prime fixes its fields by parity.
    if (count == 2 || (mb.fieldFormat && !mb.dualPrime)) mb.fieldSelect[r][s] = b.get1();
    if (!readVector(mb, r, s, hCode - 1, vCode - 1, scale, fullPel, b)) return false;
  }
  // A lone vector also becomes the second predictor, so a following macroblock with two vectors
  // starts both from it.
  if (count == 1) {
    pmv_[1][s][0] = pmv_[0][s][0];
    pmv_[1][s][1] = pmv_[0][s][1];
  }
  return true;
}

bool SliceDecoder::readVector(Macroblock& mb, int r, int s, int hSize, int vSize, bool scale, bool fullPel,
                              BitReader& b) {
  auto motionFault = [&] {
    if (!params_.quiet) {
      char text[96];
      std::snprintf(text, sizeof text, "Invalid motion_vector code (MBA %d, pic %d)\n", mba_,
                    params_.frameNumber);
      say(text);
    }
    return fault(nullptr);
  };
  int code;
  if (!readMotionCode(b, code)) return motionFault();
  // The residual is absent when the motion code is zero or the f_code is 1.
  int residual = (hSize != 0 && code != 0) ? static_cast<int>(b.get(hSize)) : 0;
  if (mb.dualPrime) mb.dmVector[0] = readDmVector(b);
  // pmv_ is predictor and result at once: the decoded vector replaces the value it was predicted
  // from.
  pmv_[r][s][0] = decodeComponent(pmv_[r][s][0], hSize, code, residual, fullPel);
  if (!readMotionCode(b, code)) return motionFault();
  residual = (vSize != 0 && code != 0) ? static_cast<int>(b.get(vSize)) : 0;
  if (mb.dualPrime) mb.dmVector[1] = readDmVector(b);
  // For example, 7 halves to 3, code 1 with no residual makes it 4, and 8 is stored;
  // formPredictions halves that back to 4.
  if (scale) pmv_[r][s][1] >>= 1;
  pmv_[r][s][1] = decodeComponent(pmv_[r][s][1], vSize, code, residual, fullPel);
  if (scale) pmv_[r][s][1] *= 2;
  return true;
}

void SliceDecoder::predictAll(const FrameStore& src, int srcField, int dstField, int w, int h, int x, int y,
                              int dx, int dy, bool average) {
  predictMacroblock(g_, Motion{&src, srcField, dx, dy}, *frames_.current, dstField, w, h, x, y, average);
}

// Copies (or averages in) the spatial prediction of the macroblock from the upsampled lower layer.
void SliceDecoder::copySpatial(int bx, int by, bool average) {
  const FrameStore& s = *frames_.spatial;
  // Field -1 addresses the whole frame, 0 the top field and 1 the bottom field.
  const int field = framePicture() ? -1 : (pic_.structure == kBottomField ? 1 : 0);
  predictAll(s, field, field, 16, 16, bx, by, 0, 0, average);
}

void SliceDecoder::formPredictions(const Macroblock& mb, int bx, int by) {
  if (spatial_ && mb.spatialClass == kSpatialOnly) {
    copySpatial(bx, by, false);
    return;
  }
  if (predictBoth(mb, bx, by)) {
    if (spatial_ && mb.spatialClass == kWeighted) copySpatial(bx, by, true);
    return;
  }
  const bool pPicture = pic_.codingType == kPType;
  const int current = pic_.structure == kBottomField ? 1 : 0;
  // The first direction overwrites the destination and the second is averaged in. If the forward
  // reference is missing, the flag stays false and the backward prediction is written plainly.
  bool average = false;
  for (int s = 0; s < 2; ++s) {
    const bool used = s == 0 ? ((mb.flags & kMbForward) || pPicture) : (mb.flags & kMbBackward) != 0;
    if (!used) continue;
    const FrameStore* ref = s == 0 ? frames_.forward : frames_.backward;
    if (ref == nullptr || ref->empty()) continue;
    const auto& v = pmv_;
    if (framePicture()) {
      if (mb.motionType == kMcFrame || !mpeg2()) {
        predictAll(*ref, -1, -1, 16, 16, bx, by, v[0][s][0], v[0][s][1], average);
      } else if (mb.motionType == kMcField) {
        // Each field receives 8 lines, so both the row and the stored vertical vector are halved
        // into field lines.
        predictAll(*ref, mb.fieldSelect[0][s], 0, 16, 8, bx, by >> 1, v[0][s][0], v[0][s][1] >> 1, average);
        predictAll(*ref, mb.fieldSelect[1][s], 1, 16, 8, bx, by >> 1, v[1][s][0], v[1][s][1] >> 1, average);
      } else if (mb.motionType == kMcDualPrime && s == 0) {
        const int mvx = v[0][0][0], mvy = v[0][0][1] >> 1;
        // The opposite-parity vectors are scaled by the distance between the fields, 1/2 or 3/2.
        // With the top field first, a horizontal 4 becomes 2 for the top field and 6 for the
        // bottom, before the dmVector correction.
        const int m0 = pic_.topFieldFirst ? 1 : 3, m1 = pic_.topFieldFirst ? 3 : 1;
        const int d0x = scaleHalf(mvx, m0) + mb.dmVector[0], d0y = scaleHalf(mvy, m0) + mb.dmVector[1] - 1;
        const int d1x = scaleHalf(mvx, m1) + mb.dmVector[0], d1y = scaleHalf(mvy, m1) + mb.dmVector[1] + 1;
        // The same-parity predictions must be written first, because the opposite-parity ones
        // below are averaged into them.
        predictAll(*ref, 0, 0, 16, 8, bx, by >> 1, mvx, mvy, false);
        predictAll(*ref, 1, 1, 16, 8, bx, by >> 1, mvx, mvy, false);
        predictAll(*ref, 1, 0, 16, 8, bx, by >> 1, d0x, d0y, true);
        predictAll(*ref, 0, 1, 16, 8, bx, by >> 1, d1x, d1y, true);
      } else {
        say("invalid motion_type\n");
      }
    } else {
      // The second field of a P frame may predict from the first field of the same frame.
      auto pick = [&](int select) -> const FrameStore& {
        // The field of the other parity is then the one already decoded into the current frame;
        // the field of the same parity still comes from the reference.
        if (pPicture && params_.secondField && select != current) return *frames_.current;
        return *ref;
      };
      if (mb.motionType == kMcField) {
        predictAll(pick(mb.fieldSelect[0][s]), mb.fieldSelect[0][s], current, 16, 16, bx, by, v[0][s][0],
                   v[0][s][1], average);
      } else if (mb.motionType == kMc16x8) {
        predictAll(pick(mb.fieldSelect[0][s]), mb.fieldSelect[0][s], current, 16, 8, bx, by, v[0][s][0],
                   v[0][s][1], average);
        predictAll(pick(mb.fieldSelect[1][s]), mb.fieldSelect[1][s], current, 16, 8, bx, by + 8, v[1][s][0],
                   v[1][s][1], average);
      } else if (mb.motionType == kMcDualPrime && s == 0) {
        const int mvx = v[0][0][0], mvy = v[0][0][1];
        const int dx = scaleHalf(mvx, 1) + mb.dmVector[0];
        // The offset of one half-sample step makes up for the vertical displacement between lines
        // of opposite parity.
        const int dy = scaleHalf(mvy, 1) + mb.dmVector[1] + (current == 0 ? -1 : 1);
        const FrameStore& opposite = params_.secondField ? *frames_.current : *ref;
        predictAll(*ref, current, current, 16, 16, bx, by, mvx, mvy, false);
        predictAll(opposite, 1 - current, current, 16, 16, bx, by, dx, dy, true);
      } else {
        say("invalid motion_type\n");
      }
    }
    average = true;
  }
  if (spatial_ && mb.spatialClass == kWeighted) copySpatial(bx, by, true);
}

// A bidirectional macroblock of frame or field prediction in one pass over each destination block,
// which is what the two directions one after the other give; false for every other macroblock.
bool SliceDecoder::predictBoth(const Macroblock& mb, int bx, int by) {
  if (pic_.codingType != kBType || (mb.flags & (kMbForward | kMbBackward)) != (kMbForward | kMbBackward))
    return false;
  const FrameStore* forward = frames_.forward;
  const FrameStore* backward = frames_.backward;
  // With a reference missing, the general path in formPredictions uses the one that is left.
  if (forward == nullptr || forward->empty() || backward == nullptr || backward->empty()) return false;
  const auto& v = pmv_;
  auto pair = [&](int r, int dstField, int h, int y, int fieldShift) {
    const Motion f{forward, mb.fieldSelect[r][0], v[r][0][0], v[r][0][1] >> fieldShift};
    const Motion b{backward, mb.fieldSelect[r][1], v[r][1][0], v[r][1][1] >> fieldShift};
    predictMacroblockPair(g_, f, b, *frames_.current, dstField, 16, h, bx, y);
  };
  if (framePicture()) {
    if (mb.motionType == kMcFrame || !mpeg2()) {
      predictMacroblockPair(g_, Motion{forward, -1, v[0][0][0], v[0][0][1]},
                            Motion{backward, -1, v[0][1][0], v[0][1][1]}, *frames_.current, -1, 16, 16, bx,
                            by);
    } else if (mb.motionType == kMcField) {
      pair(0, 0, 8, by >> 1, 1);
      pair(1, 1, 8, by >> 1, 1);
    } else {
      // Nothing has been written at this point, so formPredictions can start afresh and report the
      // invalid type.
      return false;
    }
    return true;
  }
  const int current = pic_.structure == kBottomField ? 1 : 0;
  if (mb.motionType == kMcField) {
    // Field pictures already store vertical vectors in field lines, hence no shift.
    pair(0, current, 16, by, 0);
  } else if (mb.motionType == kMc16x8) {
    pair(0, current, 8, by, 0);
    pair(1, current, 8, by + 8, 0);
  } else {
    return false;
  }
  return true;
}

}  // namespace vorn::mpeg
