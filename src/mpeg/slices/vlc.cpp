// The variable-length code readers of macroblocks and blocks, each a lookup of the next bits in
// its compile-time table.
#include "mpeg/slices/vlc.h"

#include <bit>

#include "mpeg/slices/dct_tables.h"

namespace vorn::mpeg {

namespace {

constexpr size_t kSharedLongCodes = 28;  // the long codes of table zero from here on are in both

constexpr auto kAddressTable = buildVlc<11>(kAddressIncrement);
constexpr auto kTypeI = buildVlc<2>(kMbTypeI);
constexpr auto kTypeP = buildVlc<6>(kMbTypeP);
constexpr auto kTypeB = buildVlc<6>(kMbTypeB);
constexpr auto kTypeD = buildVlc<1>(kMbTypeD);
constexpr auto kTypeSpatialI = buildVlc<4>(kMbTypeSpatialI);
constexpr auto kTypeSpatialP = buildVlc<7>(kMbTypeSpatialP);
constexpr auto kTypeSpatialB = buildVlc<9>(kMbTypeSpatialB);
constexpr auto kTypeSnr = buildVlc<3>(kMbTypeSnr);
constexpr auto kCbpTable = buildVlc<9>(kCodedBlockPattern);
constexpr auto kMotionTable = buildVlc<10>(kMotionCode);
constexpr auto kDmTable = buildVlc<2>(kDmVector);
constexpr auto kLumaDc = buildVlc<9>(kLumaDcSize);
constexpr auto kChromaDc = buildVlc<10>(kChromaDcSize);

template <size_t S>
bool lookUp(BitReader& bits, const std::array<VlcEntry, S>& table, VlcEntry& out) {
  constexpr int kBits = std::countr_zero(S);
  out = table[bits.show(kBits)];
  if (out.length == 0) return false;
  bits.skip(out.length);
  return true;
}

}  // namespace

const CoefficientTables kCoefficientTables = {
    buildVlc<8>(kDctZeroShort),
    buildVlc<8>(kDctZeroFirstShort),
    buildVlc<10>(kDctZeroLong, 6),
    buildVlc<8>(kDctOneShort),
    extendVlc<10>(buildVlc<10>(kDctOneLong, 6), kDctZeroLong, kSharedLongCodes, 6),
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

bool readAddressIncrement(BitReader& bits, int& out) {
  VlcEntry e;
  if (!lookUp(bits, kAddressTable, e)) return false;
  out = e.a;
  return true;
}

bool readCodedBlockPattern(BitReader& bits, int& out) {
  VlcEntry e;
  if (!lookUp(bits, kCbpTable, e)) return false;
  out = e.a;
  return true;
}

bool readMotionCode(BitReader& bits, int& out) {
  VlcEntry e;
  if (!lookUp(bits, kMotionTable, e)) return false;
  out = e.a;
  if (out != 0 && bits.get1()) out = -out;
  return true;
}

int readDmVector(BitReader& bits) {
  VlcEntry e;
  lookUp(bits, kDmTable, e);  // every 2-bit pattern is a code
  return e.a;
}

bool readDcSize(BitReader& bits, bool chroma, int& out) {
  VlcEntry e;
  if (!(chroma ? lookUp(bits, kChromaDc, e) : lookUp(bits, kLumaDc, e))) return false;
  out = e.a;
  return true;
}

}  // namespace vorn::mpeg
