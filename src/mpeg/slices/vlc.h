// Readers of the variable-length codes: each looks the next bits up in its table, consumes the
// code and answers the value; a code that is not in the table answers false.
#pragma once

#include <array>
#include <bit>
#include <cstddef>

#include "mpeg/bits/bit_reader.h"
#include "mpeg/slices/vlc_tables.h"

namespace vorn::mpeg {

struct MbType {
  int flags = 0;
  int spatialClass = 0;
};

// The entry of the next code in table, consumed; false (nothing consumed) for no code.
template <size_t S>
bool lookUp(BitReader& bits, const std::array<VlcEntry, S>& table, VlcEntry& out) {
  constexpr int kBits = std::countr_zero(S);
  out = table[bits.show(kBits)];
  if (out.length == 0) return false;
  bits.skip(out.length);
  return true;
}

// The value (a) of the next code in table, consumed; false (nothing consumed) for no code.
template <size_t S>
bool lookUpValue(BitReader& bits, const std::array<VlcEntry, S>& table, int& out) {
  VlcEntry e;
  if (!lookUp(bits, table, e)) return false;
  out = e.a;
  return true;
}

// The readers run for every macroblock or block are inline, with their tables.
inline constexpr auto kTypeI = buildVlc<2>(kMbTypeI);
inline constexpr auto kTypeP = buildVlc<6>(kMbTypeP);
inline constexpr auto kTypeB = buildVlc<6>(kMbTypeB);
inline constexpr auto kTypeD = buildVlc<1>(kMbTypeD);
inline constexpr auto kTypeSpatialI = buildVlc<4>(kMbTypeSpatialI);
inline constexpr auto kTypeSpatialP = buildVlc<7>(kMbTypeSpatialP);
inline constexpr auto kTypeSpatialB = buildVlc<9>(kMbTypeSpatialB);
inline constexpr auto kTypeSnr = buildVlc<3>(kMbTypeSnr);

// picture: coding type (1 to 4); spatial / snr: the scalable table to use.
inline bool readMacroblockType(BitReader& bits, int codingType, bool spatial, bool snr, MbType& out) {
  VlcEntry e;
  bool ok;
  if (snr) {
    ok = lookUp(bits, kTypeSnr, e);
  } else if (spatial) {
    ok = codingType == 1   ? lookUp(bits, kTypeSpatialI, e)
         : codingType == 2 ? lookUp(bits, kTypeSpatialP, e)
         : codingType == 3 ? lookUp(bits, kTypeSpatialB, e)
                           : lookUp(bits, kTypeD, e);
  } else {
    ok = codingType == 1   ? lookUp(bits, kTypeI, e)
         : codingType == 2 ? lookUp(bits, kTypeP, e)
         : codingType == 3 ? lookUp(bits, kTypeB, e)
                           : lookUp(bits, kTypeD, e);
  }
  out.flags = e.a;
  out.spatialClass = e.b;
  return ok;
}
inline constexpr VlcTable<11> kAddressTable = buildVlc<11>(kAddressIncrement);
inline constexpr VlcTable<9> kCbpTable = buildVlc<9>(kCodedBlockPattern);
inline constexpr VlcTable<9> kLumaDcTable = buildVlc<9>(kLumaDcSize);
inline constexpr VlcTable<10> kChromaDcTable = buildVlc<10>(kChromaDcSize);

// 1 to 33, or kMbaStuffing, kMbaEscape.
inline bool readAddressIncrement(BitReader& bits, int& out) {
  return lookUpValue(bits, kAddressTable, out);
}

inline bool readCodedBlockPattern(BitReader& bits, int& out) {
  return lookUpValue(bits, kCbpTable, out);
}
// The sign bit after a motion code other than 0 is folded into the table.
inline constexpr VlcTable<11> kMotionTable = withSignBit<10>(
    buildVlc<10>(kMotionCode), 0, [](const VlcEntry& e) { return e.a != 0; },
    [](VlcEntry& e) { e.a = static_cast<int16_t>(-e.a); });
inline bool readMotionCode(BitReader& bits, int& out) {
  return lookUpValue(bits, kMotionTable, out);
}
inline constexpr auto kDmTable = buildVlc<2>(kDmVector);
inline int readDmVector(BitReader& bits) {
  VlcEntry e;
  lookUp(bits, kDmTable, e);  // every 2-bit pattern is a code
  return e.a;
}
inline bool readDcSize(BitReader& bits, bool chroma, int& out) {
  return chroma ? lookUpValue(bits, kChromaDcTable, out) : lookUpValue(bits, kLumaDcTable, out);
}

struct Coefficient {
  int run;  // kEndOfBlock, kEscape, or the run
  int level;
  int twice;  // nonIntraFactor(level), for a run
};

// 2 level + 1 with the sign of level: a non-intra coefficient's value is this times the weight
// and the quantiser scale, divided by 32 (16 in MPEG-1) toward zero.
constexpr int nonIntraFactor(int level) {
  return 2 * level + (level > 0 ? 1 : -1);
}
// The coefficient tables with the sign bit after each code folded in: each is indexed by one bit
// more than the code's table, and a coefficient's entry is one bit longer, its level signed.
struct CoefficientTables {
  VlcTable<9> zeroShort, zeroFirstShort;
  VlcTable<11> zeroLong;  // the bits after six leading zeros
  VlcTable<9> oneShort;
  VlcTable<11> oneLong;
};
extern const CoefficientTables kCoefficientTables;

// The two halves of the table a coefficient is read with.
struct CoefficientCodes {
  const VlcEntry* shortCodes;  // indexed by the next 9 bits
  const VlcEntry* longCodes;   // by the 11 bits after six leading zeros
};

// table: 0 or 1; first: the first coefficient of a non-intra block (table zero only).
inline CoefficientCodes coefficientCodes(int table, bool first) {
  const CoefficientTables& t = kCoefficientTables;
  if (table == 1) return {t.oneShort.data(), t.oneLong.data()};
  return {first ? t.zeroFirstShort.data() : t.zeroShort.data(), t.zeroLong.data()};
}

// Inline: it runs once for every coefficient of the stream.
inline bool readCoefficient(BitReader& bits, const CoefficientCodes& codes, Coefficient& out) {
  VlcEntry e;
  const bool shortCode = bits.show(6) != 0;
  if (shortCode) {
    e = codes.shortCodes[bits.show(9)];
  } else {
    e = codes.longCodes[bits.show(17) & 0x7FF];
  }
  if (e.length == 0) return false;
  bits.skipAndFill(e.length);
  out.run = e.a;
  out.level = e.b;
  out.twice = e.c;
  return true;
}

}  // namespace vorn::mpeg
