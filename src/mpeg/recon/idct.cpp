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
