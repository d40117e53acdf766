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

// 64-bit sums: legal 12-bit coefficients take the middle terms past 32 bits.
void idctRow(int32_t* b) {
  int64_t x1 = int64_t{b[4]} * 2048, x2 = b[6], x3 = b[2], x4 = b[1], x5 = b[7], x6 = b[5], x7 = b[3];
  if ((x1 | x2 | x3 | x4 | x5 | x6 | x7) == 0) {
    const int32_t v = b[0] * 8;
    for (int i = 0; i < 8; ++i) b[i] = v;
    return;
  }
  int64_t x0 = int64_t{b[0]} * 2048 + 128;
  int64_t x8 = W7 * (x4 + x5);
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

// Rows leave values of up to about 2^18; 64-bit sums keep the column pass exact.
void idctColumn(int32_t* b) {
  int64_t x1 = int64_t{b[32]} * 256, x2 = b[48], x3 = b[16], x4 = b[8], x5 = b[56], x6 = b[40], x7 = b[24];
  if ((x1 | x2 | x3 | x4 | x5 | x6 | x7) == 0) {
    const int32_t v = clampSample((int64_t{b[0]} + 32) >> 6);
    for (int i = 0; i < 8; ++i) b[8 * i] = v;
    return;
  }
  int64_t x0 = int64_t{b[0]} * 256 + 8192;
  int64_t x8 = W7 * (x4 + x5) + 4;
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
  b[0] = clampSample((x7 + x1) >> 14);
  b[8] = clampSample((x3 + x2) >> 14);
  b[16] = clampSample((x0 + x4) >> 14);
  b[24] = clampSample((x8 + x6) >> 14);
  b[32] = clampSample((x8 - x6) >> 14);
  b[40] = clampSample((x0 - x4) >> 14);
  b[48] = clampSample((x3 - x2) >> 14);
  b[56] = clampSample((x7 - x1) >> 14);
}

// The same butterflies in 32 bits on eight rows or columns at once (lane c of every statement
// is row or column c), which the compiler turns into vector operations (the rows through
// shuffles). They give idctRow's and idctColumn's values wherever no sum leaves 32 bits, which
// the limits below ensure, from bounds of every intermediate sum over all inputs within them: a
// row pass with |column 0| <= 65536 and the other entries within 400 stays below 1.63e9, a
// column pass with |row 0| <= 2^21 and the other entries within 3500 below 1.78e9.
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

// Both passes of rows in 32 bits when they fit; answers false (block untouched) otherwise.
kIdctKernel bool rowsNarrow(int32_t* b) {
  if (!within(b, kLimits.rows)) return false;
  for (int c = 0; c < 8; ++c) {
    int32_t* t = b + 8 * c;
    int32_t x1 = t[4] * 2048, x2 = t[6], x3 = t[2], x4 = t[1], x5 = t[7], x6 = t[5], x7 = t[3];
    int32_t x0 = t[0] * 2048 + 128;
    int32_t x8 = W7 * (x4 + x5);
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
    t[0] = (x7 + x1) >> 8;
    t[1] = (x3 + x2) >> 8;
    t[2] = (x0 + x4) >> 8;
    t[3] = (x8 + x6) >> 8;
    t[4] = (x8 - x6) >> 8;
    t[5] = (x0 - x4) >> 8;
    t[6] = (x3 - x2) >> 8;
    t[7] = (x7 - x1) >> 8;
  }
  return true;
}

// The column pass in 32 bits when it fits; answers false (block untouched) otherwise.
kIdctKernel bool columnsNarrow(int32_t* b) {
  if (!within(b, kLimits.columns)) return false;
  for (int c = 0; c < 8; ++c) {
    int32_t x1 = b[32 + c] * 256, x2 = b[48 + c], x3 = b[16 + c], x4 = b[8 + c], x5 = b[56 + c],
            x6 = b[40 + c], x7 = b[24 + c];
    int32_t x0 = b[c] * 256 + 8192;
    int32_t x8 = W7 * (x4 + x5) + 4;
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
    b[c] = std::clamp((x7 + x1) >> 14, -256, 255);
    b[8 + c] = std::clamp((x3 + x2) >> 14, -256, 255);
    b[16 + c] = std::clamp((x0 + x4) >> 14, -256, 255);
    b[24 + c] = std::clamp((x8 + x6) >> 14, -256, 255);
    b[32 + c] = std::clamp((x8 - x6) >> 14, -256, 255);
    b[40 + c] = std::clamp((x0 - x4) >> 14, -256, 255);
    b[48 + c] = std::clamp((x3 - x2) >> 14, -256, 255);
    b[56 + c] = std::clamp((x7 - x1) >> 14, -256, 255);
  }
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
