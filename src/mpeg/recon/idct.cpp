// The inverse transforms of 8 x 8 blocks: the fast integer form the decoder uses and the
// double-precision form of the definition, which a decoder may choose and the tests compare.
#include "mpeg/recon/idct.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorn::mpeg {

namespace {

// 2048 x sqrt(2) x cos(k pi / 16).
constexpr int32_t W1 = 2841, W2 = 2676, W3 = 2408, W5 = 1609, W6 = 1108, W7 = 565;

int32_t clampSample(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -256, 255));
}

// The butterflies of one row (b[0..7]), in sums of type Sum.
template <class Sum>
[[gnu::always_inline]] inline void rowButterflies(int32_t* b) {
  Sum x1 = Sum{b[4]} * 2048, x2 = b[6], x3 = b[2], x4 = b[1], x5 = b[7], x6 = b[5], x7 = b[3];
  Sum x0 = Sum{b[0]} * 2048 + 128;
  Sum x8 = W7 * (x4 + x5);
  x4 = x8 + (W1 - W7) * x4;
  x5 = x8 - (W1 + W7) * x5;
  x8 = W3 * (x6 + x7);
  x6 = x8 - (W3 - W5) * x6;
  x7 = x8 - (W3 + W5) * x7;
  x8 = x0 + x1;
  x0 -= x1;
  x1 = W6 * (x3 + x2);
  x2 = x1 - (W2 + W6) * x2;
  x3 = x1 + (W2 - W6) * x3;
  x1 = x4 + x6;
  x4 -= x6;
  x6 = x5 + x7;
  x5 -= x7;
  x7 = x8 + x3;
  x8 -= x3;
  x3 = x0 + x2;
  x0 -= x2;
  x2 = (181 * (x4 + x5) + 128) >> 8;
  x4 = (181 * (x4 - x5) + 128) >> 8;
  b[0] = static_cast<int32_t>((x7 + x1) >> 8);
  b[1] = static_cast<int32_t>((x3 + x2) >> 8);
  b[2] = static_cast<int32_t>((x0 + x4) >> 8);
  b[3] = static_cast<int32_t>((x8 + x6) >> 8);
  b[4] = static_cast<int32_t>((x8 - x6) >> 8);
  b[5] = static_cast<int32_t>((x0 - x4) >> 8);
  b[6] = static_cast<int32_t>((x3 - x2) >> 8);
  b[7] = static_cast<int32_t>((x7 - x1) >> 8);
}

// The butterflies of one column (b[0], b[8], ..., b[56]), in sums of type Sum.
template <class Sum>
[[gnu::always_inline]] inline void columnButterflies(int32_t* b) {
  Sum x1 = Sum{b[32]} * 256, x2 = b[48], x3 = b[16], x4 = b[8], x5 = b[56], x6 = b[40], x7 = b[24];
  Sum x0 = Sum{b[0]} * 256 + 8192;
  Sum x8 = W7 * (x4 + x5) + 4;
  x4 = (x8 + (W1 - W7) * x4) >> 3;
  x5 = (x8 - (W1 + W7) * x5) >> 3;
  x8 = W3 * (x6 + x7) + 4;
  x6 = (x8 - (W3 - W5) * x6) >> 3;
  x7 = (x8 - (W3 + W5) * x7) >> 3;
  x8 = x0 + x1;
  x0 -= x1;
  x1 = W6 * (x3 + x2) + 4;
  x2 = (x1 - (W2 + W6) * x2) >> 3;
  x3 = (x1 + (W2 - W6) * x3) >> 3;
  x1 = x4 + x6;
  x4 -= x6;
  x6 = x5 + x7;
  x5 -= x7;
  x7 = x8 + x3;
  x8 -= x3;
  x3 = x0 + x2;
  x0 -= x2;
  x2 = (181 * (x4 + x5) + 128) >> 8;
  x4 = (181 * (x4 - x5) + 128) >> 8;
  auto clamped = [](Sum v) { return static_cast<int32_t>(std::clamp<Sum>(v >> 14, -256, 255)); };
  b[0] = clamped(x7 + x1);
  b[8] = clamped(x3 + x2);
  b[16] = clamped(x0 + x4);
  b[24] = clamped(x8 + x6);
  b[32] = clamped(x8 - x6);
  b[40] = clamped(x0 - x4);
  b[48] = clamped(x3 - x2);
  b[56] = clamped(x7 - x1);
}

// 64-bit sums: legal 12-bit coefficients take the middle terms past 32 bits.
void idctRow(int32_t* b) {
  if ((b[1] | b[2] | b[3] | b[4] | b[5] | b[6] | b[7]) == 0) {
    const int32_t v = b[0] * 8;
    for (int i = 0; i < 8; ++i) b[i] = v;
    return;
  }
  rowButterflies<int64_t>(b);
}

// Rows leave values of up to about 2^18; 64-bit sums keep the column pass exact.
void idctColumn(int32_t* b) {
  if ((b[8] | b[16] | b[24] | b[32] | b[40] | b[48] | b[56]) == 0) {
    const int32_t v = clampSample((int64_t{b[0]} + 32) >> 6);
    for (int i = 0; i < 8; ++i) b[8 * i] = v;
    return;
  }
  columnButterflies<int64_t>(b);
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
  for (int c = 0; c < 8; ++c) rowButterflies<int32_t>(b + 8 * c);
  return true;
}

// The column pass in 32 bits when it fits; answers false (block untouched) otherwise.
kIdctKernel bool columnsNarrow(int32_t* b) {
  if (!within(b, kLimits.columns)) return false;
  for (int c = 0; c < 8; ++c) columnButterflies<int32_t>(b + c);
  return true;
}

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

void fastIdct(int32_t* block) {
  if (!rowsNarrow(block)) {
    for (int i = 0; i < 8; ++i) idctRow(block + 8 * i);
  }
  if (!columnsNarrow(block)) {
    for (int i = 0; i < 8; ++i) idctColumn(block + i);
  }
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
