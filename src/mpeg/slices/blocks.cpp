// Coded block patterns and the coefficients of intra, non-intra and SNR enhancement blocks,
// with their inverse quantisation.
#include <algorithm>
#include <cstdlib>

#include "mpeg/bits/error.h"
#include "mpeg/headers/tables.h"
#include "mpeg/slices/slice_decoder.h"
#include "mpeg/slices/vlc.h"

namespace vorn::mpeg {

namespace {

int32_t withSign(int32_t magnitude, int level) {
  return level < 0 ? -magnitude : magnitude;
}

// MPEG-1 reconstruction: odd toward zero, then saturated.
int32_t mpeg1Coefficient(int32_t magnitude, int level) {
  if (magnitude != 0 && (magnitude & 1) == 0) magnitude -= 1;
  const int32_t v = withSign(magnitude, level);
  return v > 2047 ? 2047 : v < -2048 ? -2048 : v;
}

int readDcDifferential(BitReader& b, int size) {
  if (size == 0) return 0;
  const int v = static_cast<int>(b.get(size));
  return (v & (1 << (size - 1))) ? v : v - (1 << size) + 1;
}

}  // namespace

void SliceDecoder::maybeSwitchPartition(int event) {
  if (dataPartitioned_ && cur_ == &base_) {
    const int breakpoint = base_.headers.priorityBreakpoint;
    if (breakpoint < 64 || event >= breakpoint - 63) cur_ = enh_;
  }
}

bool SliceDecoder::readBlocks(Macroblock& mb) {
  const bool intra = (mb.flags & kMbIntra) != 0;
  if (dataPartitioned_ && base_.headers.priorityBreakpoint < 64) cur_ = enh_;
  if (intra) {
    mb.pattern = (1 << g_.blockCount) - 1;
  } else if (mb.flags & kMbPattern) {
    int pattern;
    if (!readCodedBlockPattern(bits(), pattern)) return fault("Invalid coded_block_pattern code\n");
    if (g_.chromaFormat == 2) pattern = (pattern << 2) | static_cast<int>(bits().get(2));
    if (g_.chromaFormat == 3) pattern = (pattern << 6) | static_cast<int>(bits().get(6));
    mb.pattern = pattern;
  } else {
    mb.pattern = 0;
  }
  Layer* const start = cur_;
  for (int comp = 0; comp < g_.blockCount; ++comp) {
    if (!(mb.pattern & (1 << (g_.blockCount - 1 - comp)))) continue;
    cur_ = start;
    Block& block = blocks_[comp];
    block.fill(0);
    const bool ok = intra ? readIntraBlock(comp, block) : readNonIntraBlock(comp, block, base_);
    if (!ok) return false;
  }
  return true;
}

bool SliceDecoder::readIntraBlock(int comp, Block& block) {
  const int cc = comp < 4 ? 0 : (comp & 1) + 1;
  const bool m2 = mpeg2();
  maybeSwitchPartition(0);
  BitReader* b = &bits();
  int size;
  if (!readDcSize(*b, cc != 0, size)) return fault(nullptr);
  dcPred_[cc] += readDcDifferential(*b, size);
  block[0] = m2 ? dcPred_[cc] * (1 << (3 - pic_.intraDcPrecision)) : std::clamp(dcPred_[cc] * 8, -2048, 2047);
  if (pic_.codingType == kDType) return true;
  const LayerHeaders& q = base_.headers;
  const auto& matrix = (cc == 0 || g_.chromaFormat == 1) ? q.q.intra : q.q.chromaIntra;
  const auto& scan = kScan[m2 ? q.alternateScan : 0];
  const int table = m2 && pic_.intraVlcFormat ? 1 : 0;
  const char* huffman = m2 ? "invalid Huffman code in Decode_MPEG2_Intra_Block()\n"
                           : "invalid Huffman code in Decode_MPEG1_Intra_Block()\n";
  for (int i = 1, event = 1;; ++i, ++event) {
    if (dataPartitioned_) {
      maybeSwitchPartition(event);
      b = &bits();
    }
    Coefficient c;
    if (!readCoefficient(*b, table, false, c)) return fault(huffman);
    if (c.run == kEndOfBlock) return true;
    if (c.run == kEscape) {
      c.run = static_cast<int>(b->get(6));
      if (m2) {
        c.level = static_cast<int>(b->get(12));
        if (c.level >= 2048) c.level -= 4096;
        if (c.level == 0 || c.level == -2048) return fault("invalid escape in Decode_MPEG2_Intra_Block()\n");
      } else {
        c.level = static_cast<int>(b->get(8));
        if (c.level == 0) {
          c.level = static_cast<int>(b->get(8));
        } else if (c.level == 128) {
          c.level = static_cast<int>(b->get(8)) - 256;
        } else if (c.level > 128) {
          c.level -= 256;
        }
      }
    }
    i += c.run;
    if (i >= 64) {
      if (!params_.quiet)
        sayError(m2 ? "DCT coeff index (i) out of bounds (intra2)\n"
                    : "DCT coeff index (i) out of bounds (intra)\n");
      return fault(nullptr);
    }
    const int j = scan[i];
    const int32_t magnitude = std::abs(c.level) * q.quantiserScale * matrix[j];
    block[j] = m2 ? withSign(magnitude >> 4, c.level) : mpeg1Coefficient(magnitude >> 3, c.level);
  }
}

bool SliceDecoder::readNonIntraBlock(int comp, Block& block, Layer& quantLayer) {
  const int cc = comp < 4 ? 0 : (comp & 1) + 1;
  const bool m2 = mpeg2();
  const LayerHeaders& q = quantLayer.headers;
  const auto& matrix = (cc == 0 || g_.chromaFormat == 1) ? q.q.nonIntra : q.q.chromaNonIntra;
  const auto& scan = kScan[m2 ? q.alternateScan : 0];
  const char* huffman = m2 ? "invalid Huffman code in Decode_MPEG2_Non_Intra_Block()\n"
                           : "invalid Huffman code in Decode_MPEG1_Non_Intra_Block()\n";
  // Only a partitioned base layer changes the stream read within a block.
  const bool switching = dataPartitioned_ && &quantLayer == &base_;
  BitReader* reader = &bits();
  for (int i = 0, event = 0;; ++i, ++event) {
    if (switching) {
      maybeSwitchPartition(event);
      reader = &bits();
    }
    BitReader& b = *reader;
    Coefficient c;
    if (!readCoefficient(b, 0, i == 0, c)) return fault(huffman);
    if (c.run == kEndOfBlock) return true;
    if (c.run == kEscape) {
      c.run = static_cast<int>(b.get(6));
      if (m2) {
        c.level = static_cast<int>(b.get(12));
        if (c.level >= 2048) c.level -= 4096;
        if (c.level == 0 || c.level == -2048) return fault("invalid escape in Decode_MPEG2_Intra_Block()\n");
      } else {
        c.level = static_cast<int>(b.get(8));
        if (c.level == 0) {
          c.level = static_cast<int>(b.get(8));
        } else if (c.level == 128) {
          c.level = static_cast<int>(b.get(8)) - 256;
        } else if (c.level > 128) {
          c.level -= 256;
        }
      }
    }
    i += c.run;
    if (i >= 64) {
      if (!params_.quiet)
        sayError(m2 ? "DCT coeff index (i) out of bounds (inter2)\n"
                    : "DCT coeff index (i) out of bounds (inter)\n");
      return fault(nullptr);
    }
    const int j = scan[i];
    const int32_t magnitude = (2 * std::abs(c.level) + 1) * q.quantiserScale * matrix[j];
    block[j] = m2 ? withSign(magnitude >> 5, c.level) : mpeg1Coefficient(magnitude >> 4, c.level);
  }
}

// The enhancement macroblock of an SNR pair: its coefficients refine the base blocks.
bool SliceDecoder::readSnrMacroblock() {
  Layer* const saved = cur_;
  cur_ = enh_;
  BitReader& b = enh_->bits;
  MbType t;
  if (!readMacroblockType(b, pic_.codingType, false, true, t)) {
    cur_ = saved;
    return fault("Invalid macroblock_type code\n");
  }
  // dct_type of the refinement: the base macroblock's one addresses the summed blocks.
  if (framePicture() && !pic_.framePredFrameDct && (t.flags & kMbPattern)) b.skip(1);
  LayerHeaders& q = enh_->headers;
  if (t.flags & kMbQuant) {
    const int code = static_cast<int>(b.get(5));
    q.quantiserScale = q.qScaleType ? kNonLinearQuantiserScale[code] : code << 1;
  }
  int pattern = 0;
  if (t.flags & kMbPattern) {
    if (!readCodedBlockPattern(b, pattern)) {
      cur_ = saved;
      return fault("Invalid coded_block_pattern code\n");
    }
    if (g_.chromaFormat == 2) pattern = (pattern << 2) | static_cast<int>(b.get(2));
    if (g_.chromaFormat == 3) pattern = (pattern << 6) | static_cast<int>(b.get(6));
  }
  for (int comp = 0; comp < g_.blockCount; ++comp) {
    if (!(pattern & (1 << (g_.blockCount - 1 - comp)))) continue;
    snrBlocks_[comp].fill(0);
    if (!readNonIntraBlock(comp, snrBlocks_[comp], *enh_)) {
      cur_ = saved;
      return false;
    }
  }
  snrPattern_ = pattern;
  cur_ = saved;
  return true;
}

}  // namespace vorn::mpeg
