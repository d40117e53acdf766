// The inverse transforms of 8 x 8 blocks: the fast integer form the decoder uses and the
// double-precision form of the definition, which a decoder may choose and the tests compare.
#include "mpeg/recon/idct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/cpu.h"

namespace vorn::mpeg {

namespace {

// 2048 x sqrt(2) x cos(k pi / 16).
constexpr int32_t W1 = 2841, W2 = 2676, W3 = 2408, W5 = 1609, W6 = 1108, W7 = 565;

int32_t clampSample(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -256, 255));
}

// The butterflies' factors and rounding terms as numbers, for the sums of one row or column.
struct Factors {
  static constexpr int32_t w7 = W7, w1Less7 = W1 - W7, w1Plus7 = W1 + W7, w3 = W3, w3Less5 = W3 - W5,
                           w3Plus5 = W3 + W5, w6 = W6, w2Plus6 = W2 + W6, w2Less6 = W2 - W6, f181 = 181,
                           round3 = 4, round8 = 128, round14 = 8192;
};

// The butterflies of one row or column in sums of type Sum (a number, or one lane a row or column
// of a vector type): x holds the coefficients 0..7 and receives the outputs, of the row pass or,
// before the clamp, of the column pass. k holds the factors and rounding terms, as numbers or
// as vectors of them. The passes differ only in scale: the row pass keeps its products whole and
// drops 8 bits at the end; the column pass rounds its products to 3 fewer bits and drops 14.
template <bool Column, class Sum, class Factors>
[[gnu::always_inline]] inline void butterflies(Sum (&x)[8], const Factors& k) {
  constexpr int scale = Column ? 256 : 2048, cut = Column ? 3 : 0, shift = Column ? 14 : 8;
  const auto bias = Column ? k.round3 : decltype(k.round3){};
  Sum x1 = x[4] * scale, x2 = x[6], x3 = x[2], x4 = x[1], x5 = x[7], x6 = x[5], x7 = x[3];
  Sum x0 = x[0] * scale + (Column ? k.round14 : k.round8);
  Sum x8 = k.w7 * (x4 + x5) + bias;
  x4 = (x8 + k.w1Less7 * x4) >> cut;
  x5 = (x8 - k.w1Plus7 * x5) >> cut;
  x8 = k.w3 * (x6 + x7) + bias;
  x6 = (x8 - k.w3Less5 * x6) >> cut;
  x7 = (x8 - k.w3Plus5 * x7) >> cut;
  x8 = x0 + x1;
  x0 -= x1;
  x1 = k.w6 * (x3 + x2) + bias;
  x2 = (x1 - k.w2Plus6 * x2) >> cut;
  x3 = (x1 + k.w2Less6 * x3) >> cut;
  x1 = x4 + x6;
  x4 -= x6;
  x6 = x5 + x7;
  x5 -= x7;
  x7 = x8 + x3;
  x8 -= x3;
  x3 = x0 + x2;
  x0 -= x2;
  x2 = (k.f181 * (x4 + x5) + k.round8) >> 8;
  x4 = (k.f181 * (x4 - x5) + k.round8) >> 8;
  x[0] = (x7 + x1) >> shift;
  x[1] = (x3 + x2) >> shift;
  x[2] = (x0 + x4) >> shift;
  x[3] = (x8 + x6) >> shift;
  x[4] = (x8 - x6) >> shift;
  x[5] = (x0 - x4) >> shift;
  x[6] = (x3 - x2) >> shift;
  x[7] = (x7 - x1) >> shift;
}

// One row (b[0..7]) or column (b[0], b[8], ..., b[56]) in sums of type Sum.
template <class Sum>
[[gnu::always_inline]] inline void rowOf(int32_t* b) {
  Sum x[8];
  for (int i = 0; i < 8; ++i) x[i] = b[i];
  butterflies<false>(x, Factors{});
  for (int i = 0; i < 8; ++i) b[i] = static_cast<int32_t>(x[i]);
}

template <class Sum>
[[gnu::always_inline]] inline void columnOf(int32_t* b) {
  Sum x[8];
  for (int i = 0; i < 8; ++i) x[i] = b[8 * i];
  butterflies<true>(x, Factors{});
  for (int i = 0; i < 8; ++i) b[8 * i] = clampSample(x[i]);
}

// 64-bit sums: legal 12-bit coefficients take the middle terms past 32 bits.
void idctRow(int32_t* b) {
  if ((b[1] | b[2] | b[3] | b[4] | b[5] | b[6] | b[7]) == 0) {
    const int32_t v = b[0] * 8;
    for (int i = 0; i < 8; ++i) b[i] = v;
    return;
  }
  rowOf<int64_t>(b);
}

// Rows leave values of up to about 2^18; 64-bit sums keep the column pass exact.
void idctColumn(int32_t* b) {
  if ((b[8] | b[16] | b[24] | b[32] | b[40] | b[48] | b[56]) == 0) {
    const int32_t v = clampSample((int64_t{b[0]} + 32) >> 6);
    for (int i = 0; i < 8; ++i) b[8 * i] = v;
    return;
  }
  columnOf<int64_t>(b);
}

// The same butterflies in 32 bits, on eight rows or columns at once: the compiler turns the
// loops into vector operations (the rows through shuffles). They give the 64-bit values wherever
// no sum leaves 32 bits, which the limits below ensure, from bounds of every intermediate sum over
// all inputs within them: a row pass with |column 0| <= 65536 and the other entries within 400
// stays below 1.63e9, a column pass with |row 0| <= 2^21 and the other entries within 3500 below
// 1.78e9.
constexpr int32_t kRowFirst = 65536, kRowRest = 400, kColumnFirst = 1 << 21, kColumnRest = 3500;

// Limits of the entries for each pass: the first column of the rows, the first row of the columns.
struct Limits {
  int32_t rows[64], columns[64];
  constexpr Limits() : rows(), columns() {
    for (int i = 0; i < 64; ++i) {
      rows[i] = (i & 7) == 0 ? kRowFirst : kRowRest;
      columns[i] = i < 8 ? kColumnFirst : kColumnRest;
    }
  }
};
constexpr Limits kLimits;

// Every |b[i]| <= limit[i], for any entries: in unsigned arithmetic, b + limit lies within
// 0..2 limit exactly for the b inside.
[[gnu::always_inline]] inline bool within(const int32_t* b, const int32_t* limit) {
  uint32_t outside = 0;
  for (int i = 0; i < 64; ++i) {
    const uint32_t l = static_cast<uint32_t>(limit[i]);
    outside |= static_cast<uint32_t>(b[i]) + l > 2 * l ? 1u : 0u;
  }
  return outside == 0;
}

#define kIdctKernel [[gnu::target_clones("avx2", "default")]]

// The row pass in 32 bits when it fits; answers false (block untouched) otherwise.
kIdctKernel bool rowsNarrow(int32_t* b) {
  if (!within(b, kLimits.rows)) return false;
  for (int c = 0; c < 8; ++c) rowOf<int32_t>(b + 8 * c);
  return true;
}

// The column pass in 32 bits when it fits; answers false (block untouched) otherwise.
kIdctKernel bool columnsNarrow(int32_t* b) {
  if (!within(b, kLimits.columns)) return false;
  for (int c = 0; c < 8; ++c) columnOf<int32_t>(b + c);
  return true;
}

#if defined(__x86_64__)

// The same passes on AVX2 registers, a row of the block to each: the row pass runs on the
// transposed block, a row of it a lane, between two transposes in registers; the column pass runs
// on the rows as they are, a column a lane. The limits are those of the passes above, checked
// for a whole row at once; a pass outside them falls back to its 64-bit loops.
using Lanes = int32_t __attribute__((vector_size(32)));

// The factors as vectors, read from memory through a pointer the optimiser cannot see through: each
// then stays an operand in memory where it is used, in place of being rebuilt in a register from
// an immediate at every use.
struct LaneFactors {
  Lanes w7, w1Less7, w1Plus7, w3, w3Less5, w3Plus5, w6, w2Plus6, w2Less6, f181, round3, round8, round14;
};
using F = Factors;
alignas(32) constexpr LaneFactors kLaneFactors = {
    {F::w7, F::w7, F::w7, F::w7, F::w7, F::w7, F::w7, F::w7},
    {F::w1Less7, F::w1Less7, F::w1Less7, F::w1Less7, F::w1Less7, F::w1Less7, F::w1Less7, F::w1Less7},
    {F::w1Plus7, F::w1Plus7, F::w1Plus7, F::w1Plus7, F::w1Plus7, F::w1Plus7, F::w1Plus7, F::w1Plus7},
    {F::w3, F::w3, F::w3, F::w3, F::w3, F::w3, F::w3, F::w3},
    {F::w3Less5, F::w3Less5, F::w3Less5, F::w3Less5, F::w3Less5, F::w3Less5, F::w3Less5, F::w3Less5},
    {F::w3Plus5, F::w3Plus5, F::w3Plus5, F::w3Plus5, F::w3Plus5, F::w3Plus5, F::w3Plus5, F::w3Plus5},
    {F::w6, F::w6, F::w6, F::w6, F::w6, F::w6, F::w6, F::w6},
    {F::w2Plus6, F::w2Plus6, F::w2Plus6, F::w2Plus6, F::w2Plus6, F::w2Plus6, F::w2Plus6, F::w2Plus6},
    {F::w2Less6, F::w2Less6, F::w2Less6, F::w2Less6, F::w2Less6, F::w2Less6, F::w2Less6, F::w2Less6},
    {F::f181, F::f181, F::f181, F::f181, F::f181, F::f181, F::f181, F::f181},
    {F::round3, F::round3, F::round3, F::round3, F::round3, F::round3, F::round3, F::round3},
    {F::round8, F::round8, F::round8, F::round8, F::round8, F::round8, F::round8, F::round8},
    {F::round14, F::round14, F::round14, F::round14, F::round14, F::round14, F::round14, F::round14}};

inline const LaneFactors& laneFactors() {
  const LaneFactors* k = &kLaneFactors;
  asm("" : "+r"(k));
  return *k;
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i asInt(Lanes v) {
  return reinterpret_cast<__m256i>(v);
}

[[gnu::target("avx2"), gnu::always_inline]] inline Lanes asLanes(__m256i v) {
  return reinterpret_cast<Lanes>(v);
}

[[gnu::target("avx2"), gnu::always_inline]] inline void transpose(Lanes (&r)[8]) {
  __m256i t[8], u[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = _mm256_unpacklo_epi32(asInt(r[i]), asInt(r[i + 1]));
    t[i + 1] = _mm256_unpackhi_epi32(asInt(r[i]), asInt(r[i + 1]));
  }
  for (int i = 0; i < 8; i += 4) {
    u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
    u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
    u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
    u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    r[i] = asLanes(_mm256_permute2x128_si256(u[i], u[i + 4], 0x20));
    r[i + 4] = asLanes(_mm256_permute2x128_si256(u[i], u[i + 4], 0x31));
  }
}

// Every |r[i]| within its lane's limit (first is row 0's limit, rest the others'): the largest
// magnitude of rows 1 to 7, lane by lane, against rest, and row 0's against first. Magnitudes are
// compared unsigned, so that of the most negative value counts as the largest.
[[gnu::target("avx2"), gnu::always_inline]] inline bool withinRows(const Lanes (&r)[8], __m256i first,
                                                                   __m256i rest) {
  __m256i largest = _mm256_abs_epi32(asInt(r[1]));
  for (int i = 2; i < 8; ++i) largest = _mm256_max_epu32(largest, _mm256_abs_epi32(asInt(r[i])));
  const __m256i outside =
      _mm256_or_si256(_mm256_xor_si256(_mm256_max_epu32(largest, rest), rest),
                      _mm256_xor_si256(_mm256_max_epu32(_mm256_abs_epi32(asInt(r[0])), first), first));
  return _mm256_testz_si256(outside, outside) != 0;
}

[[gnu::target("avx2"), gnu::always_inline]] inline void load(Lanes (&r)[8], const int32_t* block) {
  for (int i = 0; i < 8; ++i)
    r[i] = asLanes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 8 * i)));
}

[[gnu::target("avx2"), gnu::always_inline]] inline void store(const Lanes (&r)[8], int32_t* block) {
  for (int i = 0; i < 8; ++i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + 8 * i), asInt(r[i]));
}

// The row pass of a row that holds only a last coefficient of -1, 0 or 1.
struct LastRows {
  alignas(32) int32_t row[3][8];
  LastRows() : row() {
    for (int e = -1; e <= 1; ++e) {
      row[e + 1][7] = e;
      idctRow(row[e + 1]);
    }
  }
};
const LastRows kLastRows;

// The outputs clamped to -256..255.
[[gnu::target("avx2"), gnu::always_inline]] inline void clampOutputs(Lanes (&r)[8]) {
  const __m256i low = _mm256_set1_epi32(-256), high = _mm256_set1_epi32(255);
  for (auto& v : r) v = asLanes(_mm256_min_epi32(_mm256_max_epi32(asInt(v), low), high));
}

// The column pass on the row pass's outputs in r, clamped when Clamp; through the 64-bit loops
// (the block receiving r first, and clamped) where r lies outside the limits.
template <bool Clamp>
[[gnu::target("avx2"), gnu::always_inline]] inline void columnPass(int32_t* block, Lanes (&r)[8]) {
  if (!withinRows(r, _mm256_set1_epi32(kColumnFirst), _mm256_set1_epi32(kColumnRest))) {
    store(r, block);
    for (int i = 0; i < 8; ++i) idctColumn(block + i);
    load(r, block);
    return;
  }
  butterflies<true>(r, laneFactors());
  if constexpr (Clamp) clampOutputs(r);
}

// saturateWithMismatch on the rows in r (the block keeps its entries): the parity of the sum is
// that of the exclusive or of every value.
[[gnu::target("avx2"), gnu::always_inline]] inline void saturateRows(Lanes (&r)[8]) {
  const __m256i low = _mm256_set1_epi32(-2048), high = _mm256_set1_epi32(2047);
  __m256i bits = _mm256_setzero_si256();
  for (auto& v : r) {
    v = asLanes(_mm256_min_epi32(_mm256_max_epi32(asInt(v), low), high));
    bits = _mm256_xor_si256(bits, asInt(v));
  }
  __m128i half = _mm_xor_si128(_mm256_castsi256_si128(bits), _mm256_extracti128_si256(bits, 1));
  half = _mm_xor_si128(half, _mm_unpackhi_epi64(half, half));
  half = _mm_xor_si128(half, _mm_srli_epi64(half, 32));
  // Without a branch: the parity is as often even as odd, so a branch on it is mispredicted half
  // the time.
  const int even = (_mm_cvtsi128_si32(half) & 1) ^ 1;
  r[7] = asLanes(_mm256_xor_si256(asInt(r[7]), _mm256_insert_epi32(_mm256_setzero_si256(), even, 7)));
}

// Both passes on 16-bit pairs. Every butterfly product pair of a pass, a * c_i + b * c_j, is one
// multiply-add of two 16-bit samples, so each pass takes its inputs as pairs of samples,
// (0, 4), (2, 6), (1, 7) and (5, 3), a register each with the pair of every row (or column) in
// its lane; the pairs come from the rows by a pack, a reorder and a transposition of 32-bit
// pairs, in place of a whole transposition of 32-bit values. The row pass's output, a column a
// register, is the column pass's input as it stands (its "rows" are the columns), and the
// column pass gives rows in their lanes again. With inputs within 16 bits no sum leaves 32 bits
// but the rotation's product 181 (x4 +- x5), which is formed exactly from the high and the low
// byte of x4 +- x5 apart.

// Every |r[i]| <= 32767, so that each entry is a 16-bit sample.
[[gnu::target("avx2"), gnu::always_inline]] inline bool fitsShort(const Lanes (&r)[8]) {
  __m256i largest = _mm256_abs_epi32(asInt(r[0]));
  for (int i = 1; i < 8; ++i) largest = _mm256_max_epu32(largest, _mm256_abs_epi32(asInt(r[i])));
  const __m256i limit = _mm256_set1_epi32(32767);
  const __m256i outside = _mm256_xor_si256(_mm256_max_epu32(largest, limit), limit);
  return _mm256_testz_si256(outside, outside) != 0;
}

// The pairs (0, 4), (2, 6), (1, 7), (5, 3) of the eight rows of r (each within 16 bits), the pair
// of row j in lane j of out[p].
[[gnu::target("avx2"), gnu::always_inline]] inline void samplePairs(const Lanes (&r)[8], __m256i (&out)[4]) {
  const __m256i order = _mm256_setr_epi8(0, 1, 8, 9, 4, 5, 12, 13, 2, 3, 14, 15, 10, 11, 6, 7, 0, 1, 8, 9, 4,
                                         5, 12, 13, 2, 3, 14, 15, 10, 11, 6, 7);
  __m256i y[4];
  for (int i = 0; i < 4; ++i) {
    // Row i in the low half, row i + 4 in the high half, each reordered to its four pairs.
    const __m256i rows = _mm256_permute4x64_epi64(_mm256_packs_epi32(asInt(r[i]), asInt(r[i + 4])), 0xD8);
    y[i] = _mm256_shuffle_epi8(rows, order);
  }
  const __m256i t0 = _mm256_unpacklo_epi32(y[0], y[1]), t1 = _mm256_unpackhi_epi32(y[0], y[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(y[2], y[3]), t3 = _mm256_unpackhi_epi32(y[2], y[3]);
  out[0] = _mm256_unpacklo_epi64(t0, t2);
  out[1] = _mm256_unpackhi_epi64(t0, t2);
  out[2] = _mm256_unpacklo_epi64(t1, t3);
  out[3] = _mm256_unpackhi_epi64(t1, t3);
}

// The two factors of a multiply-add of the pair (c_i, c_j): a for c_i, b for c_j.
constexpr int32_t factorPair(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(a)) |
                              (static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16));
}

// (181 v + 128) >> 8 without the product leaving 32 bits: with v = 256 h + l, 0 <= l < 256, it
// is 181 h + ((181 l + 128) >> 8).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i rotation(__m256i v) {
  const __m256i f181 = _mm256_set1_epi32(Factors::f181);
  const __m256i high = _mm256_mullo_epi32(_mm256_srai_epi32(v, 8), f181);
  const __m256i low = _mm256_mullo_epi32(_mm256_and_si256(v, _mm256_set1_epi32(255)), f181);
  return _mm256_add_epi32(high, _mm256_srai_epi32(_mm256_add_epi32(low, _mm256_set1_epi32(128)), 8));
}

// The butterflies of a pass on the pairs p, the outputs of row (or column) j in lane j of x.
template <bool Column>
[[gnu::target("avx2"), gnu::always_inline]] inline void pairPass(const __m256i (&p)[4], Lanes (&x)[8]) {
  constexpr int32_t scale = Column ? 256 : 2048;
  constexpr int shift = Column ? 14 : 8;
  const __m256i round = _mm256_set1_epi32(Column ? Factors::round14 : Factors::round8);
  const __m256i e0 =
      _mm256_add_epi32(_mm256_madd_epi16(p[0], _mm256_set1_epi32(factorPair(scale, scale))), round);
  const __m256i e1 =
      _mm256_add_epi32(_mm256_madd_epi16(p[0], _mm256_set1_epi32(factorPair(scale, -scale))), round);
  __m256i x3 = _mm256_madd_epi16(p[1], _mm256_set1_epi32(factorPair(W2, W6)));
  __m256i x2 = _mm256_madd_epi16(p[1], _mm256_set1_epi32(factorPair(W6, -W2)));
  __m256i x4 = _mm256_madd_epi16(p[2], _mm256_set1_epi32(factorPair(W1, W7)));
  __m256i x5 = _mm256_madd_epi16(p[2], _mm256_set1_epi32(factorPair(W7, -W1)));
  __m256i x6 = _mm256_madd_epi16(p[3], _mm256_set1_epi32(factorPair(W5, W3)));
  __m256i x7 = _mm256_madd_epi16(p[3], _mm256_set1_epi32(factorPair(W3, -W5)));
  if constexpr (Column) {
    // The column pass rounds its products to 3 fewer bits.
    const __m256i bias = _mm256_set1_epi32(Factors::round3);
    x2 = _mm256_srai_epi32(_mm256_add_epi32(x2, bias), 3);
    x3 = _mm256_srai_epi32(_mm256_add_epi32(x3, bias), 3);
    x4 = _mm256_srai_epi32(_mm256_add_epi32(x4, bias), 3);
    x5 = _mm256_srai_epi32(_mm256_add_epi32(x5, bias), 3);
    x6 = _mm256_srai_epi32(_mm256_add_epi32(x6, bias), 3);
    x7 = _mm256_srai_epi32(_mm256_add_epi32(x7, bias), 3);
  }
  const __m256i x1 = _mm256_add_epi32(x4, x6);
  x4 = _mm256_sub_epi32(x4, x6);
  x6 = _mm256_add_epi32(x5, x7);
  x5 = _mm256_sub_epi32(x5, x7);
  x7 = _mm256_add_epi32(e0, x3);
  const __m256i x8 = _mm256_sub_epi32(e0, x3);
  x3 = _mm256_add_epi32(e1, x2);
  const __m256i x0 = _mm256_sub_epi32(e1, x2);
  x2 = rotation(_mm256_add_epi32(x4, x5));
  x4 = rotation(_mm256_sub_epi32(x4, x5));
  x[0] = asLanes(_mm256_srai_epi32(_mm256_add_epi32(x7, x1), shift));
  x[1] = asLanes(_mm256_srai_epi32(_mm256_add_epi32(x3, x2), shift));
  x[2] = asLanes(_mm256_srai_epi32(_mm256_add_epi32(x0, x4), shift));
  x[3] = asLanes(_mm256_srai_epi32(_mm256_add_epi32(x8, x6), shift));
  x[4] = asLanes(_mm256_srai_epi32(_mm256_sub_epi32(x8, x6), shift));
  x[5] = asLanes(_mm256_srai_epi32(_mm256_sub_epi32(x0, x4), shift));
  x[6] = asLanes(_mm256_srai_epi32(_mm256_sub_epi32(x3, x2), shift));
  x[7] = asLanes(_mm256_srai_epi32(_mm256_sub_epi32(x7, x1), shift));
}

// Both passes on pairs, the rows of r (within 16 bits) replaced by the outputs, clamped when
// Clamp; a row pass whose outputs leave 16 bits hands them to the column pass of the lanes form.
template <bool Clamp>
[[gnu::target("avx2"), gnu::always_inline]] inline void pairPasses(int32_t* block, Lanes (&r)[8]) {
  __m256i p[4];
  samplePairs(r, p);
  Lanes columns[8];
  pairPass<false>(p, columns);
  if (!fitsShort(columns)) {
    for (int i = 0; i < 8; ++i) r[i] = columns[i];
    transpose(r);
    columnPass<Clamp>(block, r);
    return;
  }
  samplePairs(columns, p);
  pairPass<true>(p, r);
  if constexpr (Clamp) clampOutputs(r);
}

// Both passes, leaving the outputs in r, clamped to -256..255 when Clamp (else any outputs beyond
// that range may stay unclamped); the block is overwritten.
template <bool Clamp>
[[gnu::target("avx2"), gnu::always_inline]] inline void registerPasses(int32_t* block, Lanes (&r)[8],
                                                                       bool saturate) {
  load(r, block);
  // After saturation the entries are those of r: every way below that reads the block again
  // stores r into it first.
  if (saturate) saturateRows(r);
  // A block of its DC term and a last coefficient of -1, 0 or 1 (the mismatch bit): the row pass
  // makes row 0 eight times the DC term, rows 1 to 6 zero and row 7 one of three rows known
  // beforehand, and the column pass, with the zero rows known, drops their products.
  const __m256i zero = _mm256_setzero_si256();
  __m256i others = _mm256_or_si256(_mm256_blend_epi32(asInt(r[0]), zero, 0x01),
                                   _mm256_blend_epi32(asInt(r[7]), zero, 0x80));
  for (int i = 1; i < 7; ++i) others = _mm256_or_si256(others, asInt(r[i]));
  const int32_t last = _mm256_extract_epi32(asInt(r[7]), 7);
  if (_mm256_testz_si256(others, others) != 0 && last >= -1 && last <= 1) {
    r[0] = asLanes(_mm256_set1_epi32(_mm256_cvtsi256_si32(asInt(r[0])) * 8));
    for (int i = 1; i < 7; ++i) r[i] = asLanes(zero);
    r[7] = asLanes(_mm256_load_si256(reinterpret_cast<const __m256i*>(kLastRows.row[last + 1])));
    columnPass<Clamp>(block, r);
    return;
  }
  // Saturated coefficients lie within 12 bits.
  if (saturate || fitsShort(r)) {
    pairPasses<Clamp>(block, r);
    return;
  }
  const __m256i rowLimit =
      _mm256_setr_epi32(kRowFirst, kRowRest, kRowRest, kRowRest, kRowRest, kRowRest, kRowRest, kRowRest);
  if (withinRows(r, rowLimit, rowLimit)) {
    transpose(r);
    butterflies<false>(r, laneFactors());
    transpose(r);
  } else {
    for (int i = 0; i < 8; ++i) idctRow(block + 8 * i);
    load(r, block);
  }
  columnPass<Clamp>(block, r);
}

[[gnu::target("avx2")]] void registerIdct(int32_t* block) {
  Lanes r[8];
  registerPasses<true>(block, r, false);
  store(r, block);
}

// Two rows of 8 samples, step apart, widened to 16 bits in one register.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i twoRows(const uint8_t* p, ptrdiff_t step) {
  const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  const __m128i second = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + step));
  return _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(first, second));
}

// The outputs narrowed to 16 bits two rows a register, added to the samples (or to 128) and
// narrowed to bytes with the clamp to 0..255. The transform's own clamp to -256..255 is left out:
// every step after it saturates, and a sum that leaves 0..255 gives 0 or 255 with or without it
// (an output beyond 255 makes any sum beyond 255, one below -256 any sum below 0).
[[gnu::target("avx2")]] void registerIdctAdd(int32_t* block, uint8_t* plane, ptrdiff_t step, bool intra,
                                             bool saturate) {
  Lanes r[8];
  registerPasses<false>(block, r, saturate);
  for (int i = 0; i < 8; i += 4) {
    uint8_t* rows = plane + i * step;
    __m256i upper = _mm256_permute4x64_epi64(_mm256_packs_epi32(asInt(r[i]), asInt(r[i + 1])), 0xD8);
    __m256i lower = _mm256_permute4x64_epi64(_mm256_packs_epi32(asInt(r[i + 2]), asInt(r[i + 3])), 0xD8);
    if (intra) {
      upper = _mm256_adds_epi16(upper, _mm256_set1_epi16(128));
      lower = _mm256_adds_epi16(lower, _mm256_set1_epi16(128));
    } else {
      upper = _mm256_adds_epi16(upper, twoRows(rows, step));
      lower = _mm256_adds_epi16(lower, twoRows(rows + 2 * step, step));
    }
    // Rows i and i + 2 in the low half, i + 1 and i + 3 in the high half.
    const __m256i bytes = _mm256_packus_epi16(upper, lower);
    const __m128i even = _mm256_castsi256_si128(bytes), odd = _mm256_extracti128_si256(bytes, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rows), even);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rows + step), odd);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rows + 2 * step), _mm_unpackhi_epi64(even, even));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rows + 3 * step), _mm_unpackhi_epi64(odd, odd));
  }
}

#else

// Elsewhere the plain passes stand in for the register ones.
constexpr auto registerIdct = plainIdct;
constexpr auto registerIdctAdd = idctAddPlain;

#endif

struct CosineTable {
  std::array<std::array<double, 8>, 8> c{};
  CosineTable() {
    for (int i = 0; i < 8; ++i) {
      const double s = i == 0 ? std::sqrt(0.125) : 0.5;
      for (int j = 0; j < 8; ++j) c[i][j] = s * std::cos(M_PI / 8.0 * i * (j + 0.5));
    }
  }
};

const CosineTable& cosines() {
  static const CosineTable table;
  return table;
}

}  // namespace

void plainIdct(int32_t* block) {
  if (!rowsNarrow(block)) {
    for (int i = 0; i < 8; ++i) idctRow(block + 8 * i);
  }
  if (!columnsNarrow(block)) {
    for (int i = 0; i < 8; ++i) idctColumn(block + i);
  }
}

[[gnu::target_clones("avx2", "default")]] void saturateWithMismatch(int32_t* block) {
  int32_t sum = 0;
  for (int i = 0; i < 64; ++i) {
    block[i] = std::clamp<int32_t>(block[i], -2048, 2047);
    sum += block[i];
  }
  if ((sum & 1) == 0) block[63] ^= 1;
}

[[gnu::target_clones("avx2", "default")]] void addBlockRows(const int32_t* in, uint8_t* plane, ptrdiff_t step,
                                                            bool intra) {
  if (intra) {
    for (int r = 0; r < 8; ++r, in += 8) {
      uint8_t* out = plane + r * step;
      for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(std::clamp(in[i] + 128, 0, 255));
    }
    return;
  }
  for (int r = 0; r < 8; ++r, in += 8) {
    uint8_t* out = plane + r * step;
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(std::clamp(in[i] + out[i], 0, 255));
  }
}

namespace {

const auto kIdct = chosenKernel(registerIdct, plainIdct);
const auto kIdctAdd = chosenKernel(registerIdctAdd, idctAddPlain);

}  // namespace

void fastIdct(int32_t* block) {
  kIdct(block);
}

void idctAdd(int32_t* block, uint8_t* plane, ptrdiff_t step, bool intra, bool saturate) {
  kIdctAdd(block, plane, step, intra, saturate);
}

void idctAddPlain(int32_t* block, uint8_t* plane, ptrdiff_t step, bool intra, bool saturate) {
  if (saturate) saturateWithMismatch(block);
  plainIdct(block);
  addBlockRows(block, plane, step, intra);
}

void wideIdct(int32_t* block) {
  for (int i = 0; i < 8; ++i) idctRow(block + 8 * i);
  for (int i = 0; i < 8; ++i) idctColumn(block + i);
}

void referenceIdct(int32_t* block) {
  const auto& c = cosines().c;
  double tmp[64];
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      double s = 0;
      for (int k = 0; k < 8; ++k) s += c[k][j] * block[8 * i + k];
      tmp[8 * i + j] = s;
    }
  }
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      double s = 0;
      for (int k = 0; k < 8; ++k) s += c[k][i] * tmp[8 * k + j];
      block[8 * i + j] = clampSample(static_cast<int64_t>(std::floor(s + 0.5)));
    }
  }
}

}  // namespace vorn::mpeg
