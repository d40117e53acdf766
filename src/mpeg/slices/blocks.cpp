// Coded block patterns and the coefficients of intra, non-intra and SNR enhancement blocks,
// with their inverse quantisation.
#include <algorithm>
#include <bit>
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
  const int last = g_.blockCount - 1;
  // The coded blocks in order: block i is bit last - i.
  for (unsigned todo = static_cast<unsigned>(mb.pattern); todo != 0;) {
    const int bit = std::bit_width(todo) - 1;
    todo &= ~(1u << bit);
    const int comp = last - bit;
    cur_ = start;
    Block& block = blocks_[comp];
    clearBlock(block);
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
  const bool luminance = cc == 0 || g_.chromaFormat == 1;
  const uint8_t* const scan = kScan[m2 ? q.alternateScan : 0].data();
  const CoefficientRun run{
      scaledWeights(luminance ? 1 : 3, luminance ? q.q.intra.data() : q.q.chromaIntra.data(), scan,
                    q.quantiserScale),
      scan, m2 && pic_.intraVlcFormat ? 1 : 0};
  if (dataPartitioned_)
    return m2 ? readCoefficients<true, true, true>(block, run)
              : readCoefficients<false, true, true>(block, run);
  return m2 ? readCoefficients<true, true, false>(block, run)
            : readCoefficients<false, true, false>(block, run);
}

bool SliceDecoder::readNonIntraBlock(int comp, Block& block, Layer& quantLayer) {
  const int cc = comp < 4 ? 0 : (comp & 1) + 1;
  const bool m2 = mpeg2();
  const LayerHeaders& q = quantLayer.headers;
  const bool luminance = cc == 0 || g_.chromaFormat == 1;
  const uint8_t* const scan = kScan[m2 ? q.alternateScan : 0].data();
  const int slot = (luminance ? 0 : 2) + (&quantLayer == &base_ ? 0 : 4);
  const CoefficientRun run{scaledWeights(slot, luminance ? q.q.nonIntra.data() : q.q.chromaNonIntra.data(),
                                         scan, q.quantiserScale),
                           scan, 0};
  // Only the base layer's blocks switch partition; enhancement blocks stay on their own reader.
  if (dataPartitioned_ && &quantLayer == &base_)
    return m2 ? readCoefficients<true, false, true>(block, run)
              : readCoefficients<false, false, true>(block, run);
  return m2 ? readCoefficients<true, false, false>(block, run)
            : readCoefficients<false, false, false>(block, run);
}

const int32_t* SliceDecoder::scaledWeights(int slot, const uint8_t* matrix, const uint8_t* scan,
                                           int32_t scale) {
  ScaledWeights& w = weights_[slot];
  if (w.matrix != matrix || w.scan != scan || w.scale != scale) {
    for (int i = 0; i < 64; ++i) w.product[i] = scale * matrix[scan[i]];
    w.matrix = matrix;
    w.scan = scan;
    w.scale = scale;
  }
  return w.product.data();
}

// One instance per syntax version, block kind and partitioning, so that the loop run for every
// coefficient of the stream tests none of them. An unpartitioned block is read through a
// borrowed copy of the reader, held in a local for the whole block.
template <bool Mpeg2, bool Intra, bool Partitioned>
bool SliceDecoder::readCoefficients(Block& block, const CoefficientRun& run) {
  const char* const huffman = Intra ? (Mpeg2 ? "invalid Huffman code in Decode_MPEG2_Intra_Block()\n"
                                             : "invalid Huffman code in Decode_MPEG1_Intra_Block()\n")
                                    : (Mpeg2 ? "invalid Huffman code in Decode_MPEG2_Non_Intra_Block()\n"
                                             : "invalid Huffman code in Decode_MPEG1_Non_Intra_Block()\n");
  const int table = Intra ? run.table : 0;
  // In locals: read through run, the pointers would be loaded again after every coefficient
  // stored, which might have changed them as far as the compiler can tell.
  const uint8_t* const scan = run.scan;
  const int32_t* const weights = run.weights;
  const auto codes = [&](BitReader* b) {
    // The first code of a non-intra block reads "1" as a coefficient; the table of the later
    // codes takes over after it.
    const CoefficientCodes later = coefficientCodes(table, false);
    CoefficientCodes now = coefficientCodes(table, !Intra);
    // The intra DC coefficient is read before; a non-intra block starts at its first code.
    for (int i = Intra ? 1 : 0, event = i;; ++i, ++event, now = later) {
      if constexpr (Partitioned) {
        maybeSwitchPartition(event);
        b = &bits();
      }
      Coefficient c;
      if (!readCoefficient(*b, now, c)) return fault(huffman);
      if (c.run == kEndOfBlock) return true;
      if (c.run == kEscape) {
        c.run = static_cast<int>(b->get(6));
        if constexpr (Mpeg2) {
          c.level = static_cast<int>(b->get(12));
          if (c.level >= 2048) c.level -= 4096;
          if (c.level == 0 || c.level == -2048)
            return fault("invalid escape in Decode_MPEG2_Intra_Block()\n");
          c.twice = nonIntraFactor(c.level);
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
          sayError(Intra ? (Mpeg2 ? "DCT coeff index (i) out of bounds (intra2)\n"
                                  : "DCT coeff index (i) out of bounds (intra)\n")
                         : (Mpeg2 ? "DCT coeff index (i) out of bounds (inter2)\n"
                                  : "DCT coeff index (i) out of bounds (inter)\n"));
        return fault(nullptr);
      }
      const int j = scan[i];
      // Intra products carry four fractional bits (three in MPEG-1), non-intra ones five (four).
      constexpr int shift = (Intra ? 4 : 5) - (Mpeg2 ? 0 : 1);
      if constexpr (Mpeg2) {
        // The signed product divided toward zero: the magnitude's bits above the fraction, signed.
        const int32_t v = (Intra ? c.level : c.twice) * weights[i];
        block[j] = (v + ((v >> 31) & ((1 << shift) - 1))) >> shift;
      } else {
        const int32_t level = std::abs(c.level);
        const int32_t magnitude = (Intra ? level : 2 * level + 1) * weights[i];
        block[j] = mpeg1Coefficient(magnitude >> shift, c.level);
      }
    }
  };
  if constexpr (Partitioned) {
    return codes(nullptr);
  } else {
    BitReader& home = bits();
    BitReader local = home.borrow();
    const bool ok = codes(&local);
    home.resume(local);
    return ok;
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
    clearBlock(snrBlocks_[comp]);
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
