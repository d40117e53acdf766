// The variable-length code readers of macroblocks and blocks, each a lookup of the next bits in
// its compile-time table.
#include "mpeg/slices/vlc.h"

#include "mpeg/slices/dct_tables.h"

namespace vorn::mpeg {

namespace {

constexpr size_t kSharedLongCodes = 28;  // the long codes of table zero from here on are in both

// A coefficient's sign bit follows its code; the end of block and the escape have none. Each
// coefficient's entry also carries 2 level + sign, the factor of a non-intra coefficient.
template <int N>
constexpr VlcTable<N + 1> withSign(const VlcTable<N>& codes, int prefix) {
  VlcTable<N + 1> table = withSignBit<N>(
      codes, prefix, [](const VlcEntry& e) { return e.a < kEndOfBlock; },
      [](VlcEntry& e) { e.b = static_cast<int16_t>(-e.b); });
  for (VlcEntry& e : table) {
    if (e.length != 0 && e.a < kEndOfBlock) e.c = static_cast<int16_t>(nonIntraFactor(e.b));
  }
  return table;
}

}  // namespace

const CoefficientTables kCoefficientTables = {
    withSign<8>(buildVlc<8>(kDctZeroShort), 0),
    withSign<8>(buildVlc<8>(kDctZeroFirstShort), 0),
    withSign<10>(buildVlc<10>(kDctZeroLong, 6), 6),
    withSign<8>(buildVlc<8>(kDctOneShort), 0),
    withSign<10>(extendVlc<10>(buildVlc<10>(kDctOneLong, 6), kDctZeroLong, kSharedLongCodes, 6), 6),
};

}  // namespace vorn::mpeg
