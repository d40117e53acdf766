// Statistics kernels: one loop per pixel type that adds every step-th sample of a band-line
// to a Hist record.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vorn/image.h"

namespace vorn {

// Adds samples p = 0, step, 2 step, ... below n. `swap` gives the bit and nibble order of 1-bit
// and 4-bit data as the image stores it (non-zero: first pixel in the high bit or nibble).
void accumulate(Hist* hist, int pixelType, int swap, int n, int step, const uint8_t* samples);

// Every sample of a FLOAT band-line added as accumulate adds it, bit for bit: vectors where the
// processor has AVX2, and the plain loop.
void floatLine(Hist* hist, int n, const uint8_t* samples);
void floatLinePlain(Hist* hist, int n, const uint8_t* samples);

// Counts byte samples into interleaved tables across many lines; the sums, minimum and maximum
// follow exactly from the bins when the counts are added to a record.
class ByteCounter {
 public:
  // A counter of pairs counts adjacent samples two at a time, in a table of every pair of
  // values (256 KiB): half the increments, which bound the counting. It pays for its table
  // only over many lines, such as a whole band.
  explicit ByteCounter(bool pairs = false);
  void add(const uint8_t* samples, int n, int step);
  void addTo(Hist* hist);  // adds everything counted so far and starts again

 private:
  static constexpr int kLanes = 8;
  // Tables padded so that the lanes' counters never lie 4 KiB apart, which the processor
  // would take for a dependency between them.
  static constexpr int kTableStride = 256 + 16;
  static constexpr uint64_t kLaneLimit = uint64_t{1} << 31;  // a 32-bit lane never overflows

  void merge();

  std::array<std::array<uint32_t, kTableStride>, kLanes> tables_{};
  std::vector<uint32_t> pairs_;  // pair (a, b) at a + 256 b; empty when counting one by one
  std::array<uint64_t, 256> totals_{};
  uint64_t pending_ = 0;
  uint64_t count_ = 0;
};

}  // namespace vorn
