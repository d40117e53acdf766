// The variable-length code readers of macroblocks and blocks, each a lookup of the next bits in
// its compile-time table.
#include "mpeg/slices/vlc.h"

#include "mpeg/slices/dct_tables.h"

namespace vorn::mpeg {

namespace {

constexpr size_t kSharedLongCodes = 28;  // the long codes of table zero from here on are in both

constexpr auto kTypeI = buildVlc<2>(kMbTypeI);
constexpr auto kTypeP = buildVlc<6>(kMbTypeP);
constexpr auto kTypeB = buildVlc<6>(kMbTypeB);
constexpr auto kTypeD = buildVlc<1>(kMbTypeD);
constexpr auto kTypeSpatialI = buildVlc<4>(kMbTypeSpatialI);
constexpr auto kTypeSpatialP = buildVlc<7>(kMbTypeSpatialP);
constexpr auto kTypeSpatialB = buildVlc<9>(kMbTypeSpatialB);
constexpr auto kTypeSnr = buildVlc<3>(kMbTypeSnr);
constexpr auto kDmTable = buildVlc<2>(kDmVector);

// A coefficient's sign bit follows its code; the end of block and the escape have none.
template <int N>
constexpr VlcTable<N + 1> withSign(const VlcTable<N>& codes, int prefix) {
  return withSignBit<N>(
      codes, prefix, [](const VlcEntry& e) { return e.a < kEndOfBlock; },
      [](VlcEntry& e) { e.b = static_cast<int16_t>(-e.b); });
}

}  // namespace

const CoefficientTables kCoefficientTables = {
    withSign<8>(buildVlc<8>(kDctZeroShort), 0),
    withSign<8>(buildVlc<8>(kDctZeroFirstShort), 0),
    withSign<10>(buildVlc<10>(kDctZeroLong, 6), 6),
    withSign<8>(buildVlc<8>(kDctOneShort), 0),
    withSign<10>(extendVlc<10>(buildVlc<10>(kDctOneLong, 6), kDctZeroLong, kSharedLongCodes, 6), 6),
};

bool readMacroblockType(BitReader& bits, int codingType, bool spatial, bool snr, MbType& out) {
  VlcEntry e;
  bool ok;
  if (snr) {
    ok = lookUp(bits, kTypeSnr, e);
  } else if (spatial) {
    switch (codingType) {
      case 1:
        ok = lookUp(bits, kTypeSpatialI, e);
        break;
      case 2:
        ok = lookUp(bits, kTypeSpatialP, e);
        break;
      case 3:
        ok = lookUp(bits, kTypeSpatialB, e);
        break;
      default:
        ok = lookUp(bits, kTypeD, e);
    }
  } else {
    switch (codingType) {
      case 1:
        ok = lookUp(bits, kTypeI, e);
        break;
      case 2:
        ok = lookUp(bits, kTypeP, e);
        break;
      case 3:
        ok = lookUp(bits, kTypeB, e);
        break;
      default:
        ok = lookUp(bits, kTypeD, e);
    }
  }
  out.flags = e.a;
  out.spatialClass = e.b;
  return ok;
}

int readDmVector(BitReader& bits) {
  VlcEntry e;
  lookUp(bits, kDmTable, e);  // every 2-bit pattern is a code
  return e.a;
}

}  // namespace vorn::mpeg
