// Readers of the variable-length codes: each looks the next bits up in its table, consumes the
// code and answers the value; a code that is not in the table answers false.
#pragma once

#include "mpeg/bits/bit_reader.h"
#include "mpeg/slices/vlc_tables.h"

namespace vorn::mpeg {

struct MbType {
  int flags = 0;
  int spatialClass = 0;
};

// picture: coding type (1 to 4); spatial / snr: the scalable table to use.
bool readMacroblockType(BitReader& bits, int codingType, bool spatial, bool snr, MbType& out);
// 1 to 33, or kMbaStuffing, kMbaEscape.
bool readAddressIncrement(BitReader& bits, int& out);
bool readCodedBlockPattern(BitReader& bits, int& out);
bool readMotionCode(BitReader& bits, int& out);
int readDmVector(BitReader& bits);
bool readDcSize(BitReader& bits, bool chroma, int& out);

struct Coefficient {
  int run;  // kEndOfBlock, kEscape, or the run
  int level;
};
struct CoefficientTables {
  VlcTable<8> zeroShort, zeroFirstShort;
  VlcTable<10> zeroLong;
  VlcTable<8> oneShort;
  VlcTable<10> oneLong;
};
extern const CoefficientTables kCoefficientTables;

// table: 0 or 1; first: the first coefficient of a non-intra block (table zero only). Inline:
// it runs once for every coefficient of the stream.
inline bool readCoefficient(BitReader& bits, int table, bool first, Coefficient& out) {
  const CoefficientTables& t = kCoefficientTables;
  VlcEntry e;
  const bool shortCode = bits.show(6) != 0;
  if (shortCode) {
    e = table == 1 ? t.oneShort[bits.show(8)] : (first ? t.zeroFirstShort : t.zeroShort)[bits.show(8)];
  } else {
    e = (table == 1 ? t.oneLong : t.zeroLong)[bits.show(16) & 0x3FF];
  }
  if (e.length == 0) return false;
  bits.skip(e.length);
  out.run = e.a;
  out.level = e.b;
  if (e.a < kEndOfBlock && bits.get1()) out.level = -out.level;
  return true;
}

}  // namespace vorn::mpeg
