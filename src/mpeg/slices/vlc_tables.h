// The variable-length codes of the video syntax as code lists, and the lookup tables built
// from them at compile time: each entry of a table indexed by the next bits of the stream gives
// the two decoded values and the code length (0: no such code).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorn::mpeg {

struct VlcCode {
  const char* bits;  // '0' and '1'; blanks are ignored
  int16_t a;
  int16_t b;
};

// Eight bytes, so that an entry's address is the table's plus the index scaled in one step: the
// look-up lies on the chain from one code to the next.
struct alignas(8) VlcEntry {
  int16_t a = 0;
  int16_t b = 0;
  uint8_t length = 0;
  int16_t c = 0;  // a third value some tables derive from the other two
};

template <int N>
using VlcTable = std::array<VlcEntry, size_t{1} << N>;

// Fills the entries of the codes from index from on into table; prefix leading bits of each
// code are dropped (codes that share a known prefix go into a table indexed by the bits after it).
template <int N, size_t M>
constexpr VlcTable<N> extendVlc(VlcTable<N> table, const VlcCode (&codes)[M], size_t from, int prefix) {
  for (size_t k = from; k < M; ++k) {
    const VlcCode& code = codes[k];
    uint32_t value = 0;
    int length = 0;
    int seen = 0;
    for (const char* p = code.bits; *p != 0; ++p) {
      if (*p == ' ') continue;
      if (seen++ < prefix) continue;
      value = (value << 1) | static_cast<uint32_t>(*p == '1');
      ++length;
    }
    const uint32_t first = value << (N - length);
    const uint32_t count = uint32_t{1} << (N - length);
    for (uint32_t i = 0; i < count; ++i) {
      table[first + i] = VlcEntry{code.a, code.b, static_cast<uint8_t>(length + prefix)};
    }
  }
  return table;
}

// The table of every code of the list.
template <int N, size_t M>
constexpr VlcTable<N> buildVlc(const VlcCode (&codes)[M], int prefix = 0) {
  return extendVlc<N>(VlcTable<N>{}, codes, 0, prefix);
}

// The table of codes each followed by a sign bit where isSigned(entry), indexed by one bit more:
// such an entry is one bit longer, and negate(entry) gives it where the sign bit is set.
template <int N, class IsSigned, class Negate>
constexpr VlcTable<N + 1> withSignBit(const VlcTable<N>& codes, int prefix, IsSigned isSigned,
                                      Negate negate) {
  VlcTable<N + 1> out{};
  for (uint32_t i = 0; i < out.size(); ++i) {
    VlcEntry e = codes[i >> 1];
    if (e.length != 0 && isSigned(e)) {
      const int inside = e.length - prefix;  // the code's bits within the index
      if ((i >> (N - inside)) & 1) negate(e);
      ++e.length;
    }
    out[i] = e;
  }
  return out;
}

// Macroblock type flags.
enum : int16_t {
  kMbQuant = 1,
  kMbForward = 2,
  kMbBackward = 4,
  kMbPattern = 8,
  kMbIntra = 16,
  kMbWeightCode = 32,  // spatial_temporal_weight_code_flag
};
// Spatial prediction classes of scalable macroblock types: 0 temporal only, 1 spatial and
// temporal weighted, 4 spatial only.
enum : int16_t { kTemporalOnly = 0, kWeighted = 1, kSpatialOnly = 4 };

// Values of the address increment table beyond 1 to 33.
enum : int16_t { kMbaStuffing = 34, kMbaEscape = 35 };
// Run values of the coefficient tables that are not runs.
enum : int16_t { kEndOfBlock = 64, kEscape = 65 };

inline constexpr VlcCode kAddressIncrement[] = {
    {"1", 1, 0},
    {"011", 2, 0},
    {"010", 3, 0},
    {"0011", 4, 0},
    {"0010", 5, 0},
    {"00011", 6, 0},
    {"00010", 7, 0},
    {"0000111", 8, 0},
    {"0000110", 9, 0},
    {"00001011", 10, 0},
    {"00001010", 11, 0},
    {"00001001", 12, 0},
    {"00001000", 13, 0},
    {"00000111", 14, 0},
    {"00000110", 15, 0},
    {"0000010111", 16, 0},
    {"0000010110", 17, 0},
    {"0000010101", 18, 0},
    {"0000010100", 19, 0},
    {"0000010011", 20, 0},
    {"0000010010", 21, 0},
    {"00000100011", 22, 0},
    {"00000100010", 23, 0},
    {"00000100001", 24, 0},
    {"00000100000", 25, 0},
    {"00000011111", 26, 0},
    {"00000011110", 27, 0},
    {"00000011101", 28, 0},
    {"00000011100", 29, 0},
    {"00000011011", 30, 0},
    {"00000011010", 31, 0},
    {"00000011001", 32, 0},
    {"00000011000", 33, 0},
    {"00000001111", kMbaStuffing, 0},
    {"00000001000", kMbaEscape, 0},
};

inline constexpr VlcCode kMbTypeI[] = {{"1", kMbIntra, 0}, {"01", kMbQuant | kMbIntra, 0}};
inline constexpr VlcCode kMbTypeP[] = {
    {"1", kMbForward | kMbPattern, 0},
    {"01", kMbPattern, 0},
    {"001", kMbForward, 0},
    {"00011", kMbIntra, 0},
    {"00010", kMbQuant | kMbForward | kMbPattern, 0},
    {"00001", kMbQuant | kMbPattern, 0},
    {"000001", kMbQuant | kMbIntra, 0},
};
inline constexpr VlcCode kMbTypeB[] = {
    {"10", kMbForward | kMbBackward, 0},
    {"11", kMbForward | kMbBackward | kMbPattern, 0},
    {"010", kMbBackward, 0},
    {"011", kMbBackward | kMbPattern, 0},
    {"0010", kMbForward, 0},
    {"0011", kMbForward | kMbPattern, 0},
    {"00011", kMbIntra, 0},
    {"00010", kMbQuant | kMbForward | kMbBackward | kMbPattern, 0},
    {"000011", kMbQuant | kMbForward | kMbPattern, 0},
    {"000010", kMbQuant | kMbBackward | kMbPattern, 0},
    {"000001", kMbQuant | kMbIntra, 0},
};
inline constexpr VlcCode kMbTypeD[] = {{"1", kMbIntra, 0}};
inline constexpr VlcCode kMbTypeSpatialI[] = {
    {"1", kMbPattern, kSpatialOnly},   {"01", kMbQuant | kMbPattern, kSpatialOnly},
    {"0011", kMbIntra, kTemporalOnly}, {"0010", kMbQuant | kMbIntra, kTemporalOnly},
    {"0001", 0, kSpatialOnly},
};
inline constexpr VlcCode kMbTypeSpatialP[] = {
    {"10", kMbForward | kMbPattern, kTemporalOnly},
    {"011", kMbForward | kMbPattern | kMbWeightCode, kWeighted},
    {"0000100", kMbQuant | kMbForward | kMbPattern, kTemporalOnly},
    {"0001101", kMbQuant | kMbForward | kMbPattern | kMbWeightCode, kWeighted},
    {"0010", kMbForward, kTemporalOnly},
    {"0011", kMbForward | kMbWeightCode, kWeighted},
    {"000011", kMbPattern, kTemporalOnly},
    {"0000101", kMbQuant | kMbPattern, kTemporalOnly},
    {"000100", kMbIntra, kTemporalOnly},
    {"000001", kMbQuant | kMbIntra, kTemporalOnly},
    {"11", kMbPattern, kSpatialOnly},
    {"0101", kMbQuant | kMbPattern, kSpatialOnly},
    {"0100", 0, kSpatialOnly},
};
inline constexpr VlcCode kMbTypeSpatialB[] = {
    {"10", kMbForward | kMbBackward, kTemporalOnly},
    {"11", kMbForward | kMbBackward | kMbPattern, kTemporalOnly},
    {"010", kMbBackward, kTemporalOnly},
    {"011", kMbBackward | kMbPattern, kTemporalOnly},
    {"0010", kMbForward, kTemporalOnly},
    {"0011", kMbForward | kMbPattern, kTemporalOnly},
    {"000110", kMbBackward | kMbWeightCode, kWeighted},
    {"000111", kMbBackward | kMbPattern | kMbWeightCode, kWeighted},
    {"000100", kMbForward | kMbWeightCode, kWeighted},
    {"000101", kMbForward | kMbPattern | kMbWeightCode, kWeighted},
    {"0000110", kMbIntra, kTemporalOnly},
    {"0000111", kMbQuant | kMbForward | kMbBackward | kMbPattern, kTemporalOnly},
    {"0000100", kMbQuant | kMbForward | kMbPattern, kTemporalOnly},
    {"0000101", kMbQuant | kMbBackward | kMbPattern, kTemporalOnly},
    {"00000100", kMbQuant | kMbIntra, kTemporalOnly},
    {"00000101", kMbQuant | kMbForward | kMbPattern | kMbWeightCode, kWeighted},
    {"000001100", kMbQuant | kMbBackward | kMbPattern | kMbWeightCode, kWeighted},
    {"000001110", kMbPattern, kSpatialOnly},
    {"000001111", kMbQuant | kMbPattern, kSpatialOnly},
    {"000001101", 0, kSpatialOnly},
};
inline constexpr VlcCode kMbTypeSnr[] = {
    {"1", kMbPattern, 0}, {"01", kMbQuant | kMbPattern, 0}, {"001", 0, 0}};

inline constexpr VlcCode kCodedBlockPattern[] = {
    {"111", 60, 0},       {"1101", 4, 0},       {"1100", 8, 0},       {"1011", 16, 0},
    {"1010", 32, 0},      {"10011", 12, 0},     {"10010", 48, 0},     {"10001", 20, 0},
    {"10000", 40, 0},     {"01111", 28, 0},     {"01110", 44, 0},     {"01101", 52, 0},
    {"01100", 56, 0},     {"01011", 1, 0},      {"01010", 61, 0},     {"01001", 2, 0},
    {"01000", 62, 0},     {"001111", 24, 0},    {"001110", 36, 0},    {"001101", 3, 0},
    {"001100", 63, 0},    {"0010111", 5, 0},    {"0010110", 9, 0},    {"0010101", 17, 0},
    {"0010100", 33, 0},   {"0010011", 6, 0},    {"0010010", 10, 0},   {"0010001", 18, 0},
    {"0010000", 34, 0},   {"00011111", 7, 0},   {"00011110", 11, 0},  {"00011101", 19, 0},
    {"00011100", 35, 0},  {"00011011", 13, 0},  {"00011010", 49, 0},  {"00011001", 21, 0},
    {"00011000", 41, 0},  {"00010111", 14, 0},  {"00010110", 50, 0},  {"00010101", 22, 0},
    {"00010100", 42, 0},  {"00010011", 15, 0},  {"00010010", 51, 0},  {"00010001", 23, 0},
    {"00010000", 43, 0},  {"00001111", 25, 0},  {"00001110", 37, 0},  {"00001101", 26, 0},
    {"00001100", 38, 0},  {"00001011", 29, 0},  {"00001010", 45, 0},  {"00001001", 53, 0},
    {"00001000", 57, 0},  {"00000111", 30, 0},  {"00000110", 46, 0},  {"00000101", 54, 0},
    {"00000100", 58, 0},  {"000000111", 31, 0}, {"000000110", 47, 0}, {"000000101", 55, 0},
    {"000000100", 59, 0}, {"000000011", 27, 0}, {"000000010", 39, 0}, {"000000001", 0, 0},
};

// motion_code magnitudes; a sign bit follows every code but the one of 0.
inline constexpr VlcCode kMotionCode[] = {
    {"1", 0, 0},           {"01", 1, 0},          {"001", 2, 0},         {"0001", 3, 0},
    {"000011", 4, 0},      {"0000101", 5, 0},     {"0000100", 6, 0},     {"0000011", 7, 0},
    {"000001011", 8, 0},   {"000001010", 9, 0},   {"000001001", 10, 0},  {"0000010001", 11, 0},
    {"0000010000", 12, 0}, {"0000001111", 13, 0}, {"0000001110", 14, 0}, {"0000001101", 15, 0},
    {"0000001100", 16, 0},
};

inline constexpr VlcCode kDmVector[] = {{"0", 0, 0}, {"10", 1, 0}, {"11", -1, 0}};

inline constexpr VlcCode kLumaDcSize[] = {
    {"100", 0, 0},     {"00", 1, 0},       {"01", 2, 0},         {"101", 3, 0},
    {"110", 4, 0},     {"1110", 5, 0},     {"11110", 6, 0},      {"111110", 7, 0},
    {"1111110", 8, 0}, {"11111110", 9, 0}, {"111111110", 10, 0}, {"111111111", 11, 0},
};
inline constexpr VlcCode kChromaDcSize[] = {
    {"00", 0, 0},       {"01", 1, 0},        {"10", 2, 0},          {"110", 3, 0},
    {"1110", 4, 0},     {"11110", 5, 0},     {"111110", 6, 0},      {"1111110", 7, 0},
    {"11111110", 8, 0}, {"111111110", 9, 0}, {"1111111110", 10, 0}, {"1111111111", 11, 0},
};

}  // namespace vorn::mpeg
