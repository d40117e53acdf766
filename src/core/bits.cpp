// Bit strings, least significant bit first: bit i is bit (i mod 8) of byte i / 8.
#include <cstdint>

#include "vorn/core.h"

namespace {

// Codes of single-bit operations. The two mask codes answer with the bit's mask instead of 1, so a
// caller may rely only on zero or nonzero.
enum BitOp { kTest = -1, kClear = 0, kSet = 1, kMaskIfSet = 2, kMaskIfClear = 3, kToggle = 4 };
enum RangeOp { kFindSet = 5, kFindClear = 6, kCountSet = 7, kCountClear = 8 };

// Index 10 selects byte 1 with mask 0x04. The byte is addressed before op is looked at, so bits
// must reach index / 8 for every code.
int bitOp(unsigned char* bits, uint64_t index, int op) {
  unsigned char& byte = bits[index / 8];
  const auto mask = static_cast<unsigned char>(1u << (index % 8));
  switch (op) {
    case kTest:
      return (byte & mask) != 0 ? 1 : 0;
    case kClear:
      byte &= static_cast<unsigned char>(~mask);
      return 1;
    case kSet:
      byte |= mask;
      return 1;
    case kMaskIfSet:
      return byte & mask;
    case kMaskIfClear:
      return (byte & mask) != 0 ? 0 : mask;
    case kToggle:
      byte ^= mask;
      return (byte & mask) != 0 ? 1 : 0;
    default:
      return 1;
  }
}

}  // namespace

extern "C" {

VORN_EXPORT int fBit(unsigned char* bits, int index, int op) {
  return bitOp(bits, static_cast<unsigned>(index), op);
}

VORN_EXPORT int fBits(unsigned char* bits, unsigned int first, unsigned int last, int op) {
  // The counters are 64 bits wide so that i <= to can become false when last is 4294967295; a
  // 32-bit counter would wrap to 0 and loop forever.
  const uint64_t from = first;
  const uint64_t to = last;
  switch (op) {
    case kClear:
    case kSet:
    case kToggle: {
      // An empty range (first > last) gives 1; otherwise the last bit's result is returned, which
      // for kToggle is its new state.
      int result = 1;
      for (uint64_t i = from; i <= to; ++i) result = bitOp(bits, i, op);
      return result;
    }
    case kMaskIfSet:
    case kMaskIfClear: {
      int result = 1;
      for (uint64_t i = from; i <= to; ++i) {
        result = bitOp(bits, i, op);
        if (result == 0) return 0;
      }
      return result;
    }
    case kFindSet:
    case kFindClear: {
      const int wanted = op == kFindSet ? 1 : 0;
      for (uint64_t i = from; i <= to; ++i) {
        if (bitOp(bits, i, kTest) == wanted) return static_cast<int>(i);
      }
      // No match gives last + 1: searching bits 0 to 7 in vain returns 8.
      return static_cast<int>(to + 1);
    }
    case kCountSet:
    case kCountClear: {
      const int wanted = op == kCountSet ? 1 : 0;
      int count = 0;
      for (uint64_t i = from; i <= to; ++i) count += bitOp(bits, i, kTest) == wanted ? 1 : 0;
      return count;
    }
    default:
      // Any other code, kTest included, is applied to bit last alone.
      return bitOp(bits, to, op);
  }
}

}  // extern "C"
