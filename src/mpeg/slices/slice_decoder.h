// The state of one picture's slice loop: the layer being read, the predictors of the current
// slice and the coefficient blocks of the current macroblock.
#pragma once

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mpeg/slices/picture.h"

namespace vorn::mpeg {

enum MotionType { kMcNone = 0, kMcField = 1, kMcFrame = 2, kMc16x8 = 2, kMcDualPrime = 3 };

struct Macroblock {
  int flags = 0;
  int spatialClass = 0;
  int motionType = kMcFrame;
  int vectorCount = 1;
  bool fieldFormat = false;
  bool dualPrime = false;
  int dctType = 0;
  int pattern = 0;  // coded blocks, bit blockCount - 1 - i for block i
  int fieldSelect[2][2] = {{0, 0}, {0, 0}};
  int dmVector[2] = {0, 0};
};

using Block = std::array<int32_t, 64>;

// Clears a block with sixteen vector stores: the string instruction that a fill of 256 bytes
// otherwise compiles to starts slowly, and it runs for every coded block.
inline void clearBlock(Block& b) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < 64; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(b.data() + i), zero);
#else
  b.fill(0);
#endif
}

// What the coefficient codes of one block are dequantised with.
struct CoefficientRun {
  const int32_t* weights;  // the quantiser scale times the matrix's weight, in scan order
  const uint8_t* scan;
  int table;  // coefficient table 0 or 1
};

// The quantiser scale times every weight of a matrix, in a scan's order, for the matrix, scan and
// scale it was made from: one multiplication a coefficient, and no look-up of its weight through
// the scan.
struct ScaledWeights {
  const uint8_t* matrix = nullptr;
  const uint8_t* scan = nullptr;
  int32_t scale = 0;
  std::array<int32_t, 64> product{};
};

class SliceDecoder {
 public:
  SliceDecoder(const PictureParams& params, const PictureFrames& frames);
  void run();

 private:
  // Slice loop and reconstruction.
  bool decodeSlice();
  bool syncSnrSlice();
  bool snrStep(int mba);
  void reconstruct(const Macroblock& mb, int mba);
  // Transforms the block (saturate: after saturation and mismatch control) and adds it onto its
  // place in the current frame.
  void addBlock(int comp, int bx, int by, int dctType, bool intra, bool saturate, Block& block);
  void resetPredictors();
  bool fault(const char* message);

  // Macroblock modes and vectors.
  bool readIncrement(BitReader& bits, int& increment);
  bool readMacroblock(Macroblock& mb);
  bool readHeader(Macroblock& mb);
  // Inline into readHeader, so that the borrowed reader b stays in registers.
  [[gnu::always_inline]] inline bool readModesAndVectors(Macroblock& mb, BitReader& b);
  [[gnu::always_inline]] inline bool readModes(Macroblock& mb, BitReader& b);
  [[gnu::always_inline]] inline bool readVectors(Macroblock& mb, int s, BitReader& b);
  [[gnu::always_inline]] inline bool readVector(Macroblock& mb, int r, int s, int hSize, int vSize,
                                                bool scale, bool fullPel, BitReader& b);
  void skipMacroblock(Macroblock& mb);
  void formPredictions(const Macroblock& mb, int bx, int by);
  bool predictBoth(const Macroblock& mb, int bx, int by);
  void predictAll(const FrameStore& src, int srcField, int dstField, int w, int h, int x, int y, int dx,
                  int dy, bool average);
  void copySpatial(int bx, int by, bool average);

  // Blocks.
  bool readBlocks(Macroblock& mb);
  bool readIntraBlock(int comp, Block& block);
  bool readNonIntraBlock(int comp, Block& block, Layer& quantLayer);
  template <bool Mpeg2, bool Intra, bool Partitioned>
  bool readCoefficients(Block& block, const CoefficientRun& run);
  // The weights of slot for matrix, scan and scale, made again where they differ from the slot's.
  const int32_t* scaledWeights(int slot, const uint8_t* matrix, const uint8_t* scan, int32_t scale);
  bool readSnrMacroblock();
  void maybeSwitchPartition(int event);

  BitReader& bits() { return cur_->bits; }
  bool framePicture() const { return pic_.structure == kFramePicture; }
  bool mpeg2() const { return base_.headers.mpeg2 != 0; }

  const PictureParams& params_;
  const PictureFrames& frames_;
  const SequenceHeader& seq_;
  const PictureHeader& pic_;
  const Geometry& g_;
  Layer& base_;
  Layer* enh_;
  Layer* cur_;
  bool dataPartitioned_;
  bool snr_;
  bool spatial_;
  int mbCount_;
  bool fault_ = false;
  int mba_ = 0;

  int dcPred_[3] = {0, 0, 0};
  int pmv_[2][2][2] = {};
  int previousFlags_ = 0;
  int snrMba_ = 0;
  int snrIncrement_ = 0;

  // A slot for each layer, intra or not and luminance or chroma matrix; the matrices do not change
  // within a picture.
  std::array<ScaledWeights, 8> weights_{};
  std::array<Block, 12> blocks_{};
  std::array<Block, 12> snrBlocks_{};
  int snrPattern_ = 0;
};

}  // namespace vorn::mpeg
