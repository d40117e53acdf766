// Decoding one coded picture into the frame store the caller chose: slices, macroblocks and
// blocks, with a damaged code costing the rest of its slice and no more.
#include "mpeg/slices/picture.h"

#include <algorithm>
#include <bit>

#include "mpeg/bits/error.h"
#include "mpeg/recon/idct.h"
#include "mpeg/slices/slice_decoder.h"
#include "mpeg/slices/vlc_tables.h"

namespace vorn::mpeg {

namespace {

// Whole 32-bit start codes; the low byte is the slice's row, counted from 1.
constexpr uint32_t kSliceMin = 0x101;
constexpr uint32_t kSliceMax = 0x1AF;

bool isSliceCode(uint32_t code) {
  return code >= kSliceMin && code <= kSliceMax;
}

}  // namespace

// Each picture gets a decoder of its own, so predictors and fault state do not carry over from one
// picture to the next.
void decodePictureData(const PictureParams& params, const PictureFrames& frames) {
  SliceDecoder(params, frames).run();
}

SliceDecoder::SliceDecoder(const PictureParams& params, const PictureFrames& frames)
    : params_(params),
      frames_(frames),
      seq_(params.sequence),
      pic_(params.picture),
      g_(params.geometry),
      base_(params.base),
      enh_(params.enhancement),
      cur_(&params.base) {
  // Partitioning is announced in the base layer's headers, SNR refinement in the enhancement
  // layer's; without an enhancement layer both stay off.
  dataPartitioned_ = enh_ != nullptr && base_.headers.scalableMode == kDataPartitioning;
  snr_ = enh_ != nullptr && enh_->headers.scalableMode == kSnr;
  spatial_ = frames.spatial != nullptr;
  // A field picture covers half the macroblock rows of the frame.
  mbCount_ = g_.mbWidth * (framePicture() ? g_.mbHeight : g_.mbHeight / 2);
}

void SliceDecoder::run() {
  // A true result includes a slice cut short by damage, so decoding resumes at the next start
  // code; false ends the picture.
  while (decodeSlice()) {
  }
}

// Returns false so that callers can report and leave in one statement. A null message records the
// fault silently.
bool SliceDecoder::fault(const char* message) {
  if (message != nullptr && !params_.quiet) say(message);
  fault_ = true;
  return false;
}

void SliceDecoder::resetPredictors() {
  dcPred_[0] = dcPred_[1] = dcPred_[2] = 0;
  for (auto& r : pmv_)
    for (auto& s : r) s[0] = s[1] = 0;
}

// Reads the enhancement stream's slice header of an SNR pair; false ends the picture.
bool SliceDecoder::syncSnrSlice() {
  BitReader& e = enh_->bits;
  nextStartCode(e);
  const uint32_t code = e.show(32);
  if (!isSliceCode(code)) {
    if (!params_.quiet) say("SNR: Premature end of picture\n");
    return false;
  }
  e.skip(32);
  const int extension = readSliceHeader(e, enh_->headers, seq_);
  int increment;
  if (!readIncrement(e, increment)) return false;
  snrMba_ = ((extension << 7) + static_cast<int>(code & 255) - 1) * g_.mbWidth + increment - 1;
  // The address already includes the increment, so the macroblock at snrMba_ counts as coded, not
  // skipped.
  snrIncrement_ = 1;
  return true;
}

bool SliceDecoder::decodeSlice() {
  cur_ = &base_;
  fault_ = false;
  BitReader& b = base_.bits;
  nextStartCode(b);
  const uint32_t code = b.show(32);
  if (!isSliceCode(code)) {
    if (!params_.quiet) say("start_of_slice(): Premature end of picture\n");
    return false;
  }
  b.skip(32);
  const int extension = readSliceHeader(b, base_.headers, seq_);
  if (dataPartitioned_) {
    BitReader& e = enh_->bits;
    nextStartCode(e);
    if (!isSliceCode(e.show(32))) {
      if (!params_.quiet) say("DP: Premature end of picture\n");
      return false;
    }
    e.skip(32);
    readSliceHeader(e, enh_->headers, seq_);
    // With a breakpoint this low, even the first address increment is read from the second
    // partition.
    if (base_.headers.priorityBreakpoint <= 1) cur_ = enh_;
  }
  if (snr_ && !syncSnrSlice()) return false;
  int increment;
  if (!readIncrement(bits(), increment)) {
    say("start_of_slice(): MBAinc unsuccessful\n");
    return true;
  }
  fault_ = false;
  // Code 0x103 with increment 5 and 45 macroblocks per row gives 2 * 45 + 5 - 1 = 94; each step of
  // the extension adds 128 rows. The increment is spent on the position, so the first macroblock
  // is read as a coded one.
  int mba = ((extension << 7) + static_cast<int>(code & 255) - 1) * g_.mbWidth + increment - 1;
  int mbaIncrement = 1;
  resetPredictors();
  previousFlags_ = 0;
  for (;;) {
    if (mba >= mbCount_) return false;  // the picture is complete
    // Block decoding may have moved cur_ to the second partition, so every macroblock sets the
    // starting partition again.
    if (dataPartitioned_) cur_ = base_.headers.priorityBreakpoint <= 1 ? enh_ : &base_;
    // The increment counts down: a 3 produces two skipped macroblocks and then a coded one before
    // the next is read.
    if (mbaIncrement == 0) {
      if (bits().show(23) == 0 || fault_) return true;  // a start code: the next slice
      if (!readIncrement(bits(), mbaIncrement)) return true;
    }
    if (mba >= mbCount_) {
      if (!params_.quiet) say("Too many macroblocks in picture\n");
      return false;
    }
    mba_ = mba;
    Macroblock mb;
    if (mbaIncrement == 1) {
      if (!readMacroblock(mb)) return true;
    } else {
      skipMacroblock(mb);
    }
    // Must run between reading and reconstruction, which adds the refinement that this step leaves
    // in snrBlocks_.
    if (snr_ && !snrStep(mba)) return true;
    reconstruct(mb, mba);
    ++mba;
    --mbaIncrement;
  }
}

// Decodes the enhancement macroblock of an SNR pair at the base's address.
bool SliceDecoder::snrStep(int mba) {
  // Cleared first, so that a macroblock skipped in the enhancement stream adds nothing.
  snrPattern_ = 0;
  BitReader& e = enh_->bits;
  if (snrIncrement_ == 0) {
    if (e.show(23) == 0) {
      if (!syncSnrSlice()) return fault(nullptr);
    } else if (!readIncrement(e, snrIncrement_)) {
      return false;
    }
  }
  // Both streams must stand at the same macroblock, or the refinement would be added to the wrong
  // blocks.
  if (snrMba_ != mba) {
    if (!params_.quiet) say("Cant't synchronize streams\n");
    return fault(nullptr);
  }
  if (snrIncrement_ == 1) {
    if (!readSnrMacroblock()) return false;
  }
  ++snrMba_;
  --snrIncrement_;
  return true;
}

void SliceDecoder::reconstruct(const Macroblock& mb, int mba) {
  const int bx = 16 * (mba % g_.mbWidth);
  const int by = 16 * (mba / g_.mbWidth);
  const bool intra = (mb.flags & kMbIntra) != 0;
  // The prediction has to be in the frame before the blocks, which are added on top of it.
  if (!intra) formPredictions(mb, bx, by);
  const bool saturate = mpeg2();
  const int last = g_.blockCount - 1;
  // Only the blocks that carry coefficients, in order: block i is bit last - i.
  for (unsigned todo = static_cast<unsigned>(mb.pattern | snrPattern_); todo != 0;) {
    const int bit = std::bit_width(todo) - 1;
    todo &= ~(1u << bit);
    const int comp = last - bit;
    const bool coded = ((mb.pattern >> bit) & 1) != 0;
    const bool refined = ((snrPattern_ >> bit) & 1) != 0;
    Block& block = blocks_[comp];
    // A block coded only in the enhancement layer would otherwise be summed with coefficients left
    // from an earlier macroblock.
    if (!coded) clearBlock(block);
    if (refined) {
      for (int i = 0; i < 64; ++i) block[i] += snrBlocks_[comp][i];
    }
    // A refined block is saturated even in MPEG-1, as the sum of two layers can leave the
    // coefficient range.
    addBlock(comp, bx, by, mb.dctType, intra, saturate || refined, block);
  }
}

void SliceDecoder::addBlock(int comp, int bx, int by, int dctType, bool intra, bool saturate, Block& block) {
  // Blocks 0 to 3 are luminance; after them even numbers belong to plane 1 and odd ones to plane
  // 2.
  const int cc = comp < 4 ? 0 : (comp & 1) + 1;
  const int width = g_.planeWidth(cc);
  uint8_t* plane = frames_.current->plane(cc);
  int x, y, step;
  if (cc == 0) {
    x = bx + ((comp & 1) << 3);
    if (!framePicture()) {
      plane += pic_.structure == kBottomField ? width : 0;
      // Rows count field lines here, so the doubled step applies to the offset as well: block 2
      // starts 8 field lines down.
      y = by + ((comp & 2) << 2);
      step = 2 * width;
      plane += static_cast<ptrdiff_t>(y) * step;
    } else if (dctType) {
      // With field DCT, blocks 2 and 3 start one line below 0 and 1, and all step over every other
      // line.
      y = by + ((comp & 2) >> 1);
      step = 2 * width;
      plane += static_cast<ptrdiff_t>(y) * width;
    } else {
      y = by + ((comp & 2) << 2);
      step = width;
      plane += static_cast<ptrdiff_t>(y) * width;
    }
  } else {
    // Chroma is halved horizontally except in format 3, and vertically only in format 1.
    const int cbx = g_.chromaFormat == 3 ? bx : bx >> 1;
    const int cby = g_.chromaFormat == 1 ? by >> 1 : by;
    // Blocks 8 to 11 form the right-hand column, which exists only in format 3.
    x = cbx + (comp & 8);
    if (!framePicture()) {
      plane += pic_.structure == kBottomField ? width : 0;
      y = cby + ((comp & 2) << 2);
      step = 2 * width;
      plane += static_cast<ptrdiff_t>(y) * step;
    } else if (dctType && g_.chromaFormat != 1) {
      y = cby + ((comp & 2) >> 1);
      step = 2 * width;
      plane += static_cast<ptrdiff_t>(y) * width;
    } else {
      y = cby + ((comp & 2) << 2);
      step = width;
      plane += static_cast<ptrdiff_t>(y) * width;
    }
  }
  plane += x;
  if (params_.referenceIdct) {
    // The reference transform leaves saturation to its caller, while idctAdd takes it as an
    // argument.
    if (saturate) saturateWithMismatch(block.data());
    referenceIdct(block.data());
    addBlockRows(block.data(), plane, step, intra);
  } else {
    idctAdd(block.data(), plane, step, intra, saturate);
  }
}

}  // namespace vorn::mpeg
