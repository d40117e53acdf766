// The radix-2 Fourier transform and its row and column drivers; sixteen rows or columns pass the
// butterflies together, each doing exactly the operations of its own transform.
#include "numeric/fft.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/failure.h"

namespace vorn {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kLanes = kFftLanes;

int log2Of(int n) {
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  return bits;
}

int reverseBits(int t, int bits) {
  int r = 0;
  for (int i = 0; i < bits; ++i) r |= ((t >> i) & 1) << (bits - 1 - i);
  return r;
}

void requireLength(int n, std::span<const double> cosines, std::span<const double> sines) {
  if (n < 1 || !isPowerOfTwo(n)) fail("FFT length " + std::to_string(n) + " is not a power of two.");
  if (cosines.size() < static_cast<size_t>(n) || sines.size() < static_cast<size_t>(n))
    fail("FFT twiddle tables are shorter than the transform.");
}

// The twiddle of every butterfly position, stage after stage (half-span 1, 2, 4, …): each stage
// starts at 1 and advances by one multiplication with its step, in double precision, so that
// every position gets exactly the value of the stepwise recurrence.
std::vector<double> stageTwiddles(int n, std::span<const double> cosines, std::span<const double> sines) {
  std::vector<double> w;
  w.reserve(2 * static_cast<size_t>(n));
  for (int h = 1; h < n; h *= 2) {
    const double c = cosines[2 * h - 1];
    const double s = sines[2 * h - 1];
    double re = 1.0, im = 0.0;
    for (int m = 0; m < h; ++m) {
      w.push_back(re);
      w.push_back(im);
      const double next = re * c - im * s;
      im = im * c + re * s;
      re = next;
    }
  }
  return w;
}

// Butterflies over samples already in bit-reversed order, planar: sample t of lane l is at
// t·lanes + l. Every lane runs the same sequence of operations as a single transform.
void butterflies(float* re, float* im, int n, const double* twiddles) {
  const double* w = twiddles;
  for (int h = 1; h < n; w += 2 * h, h *= 2) {
    for (int m = 0; m < h; ++m) {
      const double wr = w[2 * m];
      const double wi = w[2 * m + 1];
      for (int a = m; a < n; a += 2 * h) {
        const int b = a + h;
        const float tr = static_cast<float>(wr * re[b] - wi * im[b]);
        const float ti = static_cast<float>(wi * re[b] + wr * im[b]);
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] = re[a] + tr;
        im[a] = im[a] + ti;
      }
    }
  }
}

using Floats4 = float __attribute__((vector_size(16)));
using Doubles4 = double __attribute__((vector_size(32)));

Floats4 load4(const float* p) {
  Floats4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void store4(float* p, Floats4 v) {
  std::memcpy(p, &v, sizeof v);
}

// One butterfly on four lanes: the twiddle product in double, rounded to float, as above. The
// lanes are widened element by element, which compiles to one conversion from memory; a
// conversion of the loaded vector went through two halves and an insertion.
[[gnu::always_inline]] inline void butterfly4(float* ar, float* ai, float* br, float* bi, double twr,
                                              double twi) {
  const Doubles4 wr = {twr, twr, twr, twr};
  const Doubles4 wi = {twi, twi, twi, twi};
  const Doubles4 xr = {br[0], br[1], br[2], br[3]};
  const Doubles4 xi = {bi[0], bi[1], bi[2], bi[3]};
  const Floats4 tr = __builtin_convertvector(wr * xr - wi * xi, Floats4);
  const Floats4 ti = __builtin_convertvector(wi * xr + wr * xi, Floats4);
  const Floats4 yr = load4(ar), yi = load4(ai);
  store4(br, yr - tr);
  store4(bi, yi - ti);
  store4(ar, yr + tr);
  store4(ai, yi + ti);
}

__attribute__((target_clones("avx2", "default"))) void laneButterflies(float* re, float* im, int n,
                                                                       const double* twiddles) {
  static_assert(kLanes % 4 == 0);
  const double* w = twiddles;
  for (int h = 1; h < n; w += 2 * h, h *= 2) {
    for (int m = 0; m < h; ++m) {
      const double wr = w[2 * m];
      const double wi = w[2 * m + 1];
      for (int a = m; a < n; a += 2 * h) {
        const size_t pa = static_cast<size_t>(a) * kLanes, pb = static_cast<size_t>(a + h) * kLanes;
        for (int l = 0; l < kLanes; l += 4)
          butterfly4(re + pa + l, im + pa + l, re + pb + l, im + pb + l, wr, wi);
      }
    }
  }
}

// Where each time sample goes in the bit-reversed scratch.
std::vector<int> bitReversal(int n) {
  const int bits = log2Of(n);
  std::vector<int> order(n);
  for (int t = 0; t < n; ++t) order[t] = reverseBits(t, bits);
  return order;
}

// One group of up to kLanes sequences, gathered into planar scratch, transformed and scattered.
// source(t, l) gives the float pair of time sample t of lane l; target(k, l) where output k goes.
struct LaneScratch {
  std::vector<float> re, im;
  explicit LaneScratch(int n) : re(static_cast<size_t>(n) * kLanes), im(static_cast<size_t>(n) * kLanes) {}
};

// Lane l of time t lies `stride` floats after lane 0 (a compile-time 2 for adjacent columns,
// which lets the copies vectorise). source(t) and target(k) give lane 0 of a time sample and
// of where output k goes.
template <ptrdiff_t FixedStride, class Source, class Target>
void transformGroup(LaneScratch& s, int n, int lanes, int dir, ptrdiff_t runtimeStride,
                    const std::vector<int>& reversed, const std::vector<double>& twiddles, Source source,
                    Target target) {
  const ptrdiff_t stride = FixedStride > 0 ? FixedStride : runtimeStride;
  for (int t = 0; t < n; ++t) {
    const float* p = source(t);
    float* re = s.re.data() + static_cast<size_t>(reversed[t]) * kLanes;
    float* im = s.im.data() + static_cast<size_t>(reversed[t]) * kLanes;
    if (lanes == kLanes) {
      for (int l = 0; l < kLanes; ++l) {
        re[l] = p[l * stride];
        im[l] = p[l * stride + 1];
      }
    } else {
      for (int l = 0; l < kLanes; ++l) {
        re[l] = l < lanes ? p[l * stride] : 0.0f;
        im[l] = l < lanes ? p[l * stride + 1] : 0.0f;
      }
    }
  }
  laneButterflies(s.re.data(), s.im.data(), n, twiddles.data());
  const float scale = static_cast<float>(n);
  for (int k = 0; k < n; ++k) {
    float* p = target(k);
    const float* re = s.re.data() + static_cast<size_t>(k) * kLanes;
    const float* im = s.im.data() + static_cast<size_t>(k) * kLanes;
    if (dir > 0) {
      for (int l = 0; l < lanes; ++l) {
        p[l * stride] = re[l];
        p[l * stride + 1] = im[l];
      }
    } else {
      for (int l = 0; l < lanes; ++l) {
        p[l * stride] = re[l] / scale;
        p[l * stride + 1] = im[l] / scale;
      }
    }
  }
}

}  // namespace

bool isPowerOfTwo(long long n) {
  return n > 0 && (n & (n - 1)) == 0;
}

int buildFftTables(int count, int sign, std::span<double> cosines, std::span<double> sines) {
  for (int k = 1; k <= count; ++k) {
    cosines[k - 1] = std::cos(2 * sign * kPi / k);
    sines[k - 1] = std::sin(2 * sign * kPi / k);
  }
  return count + 1;
}

FftTables makeFftTables(int count, int sign) {
  FftTables tables{sign, std::vector<double>(count), std::vector<double>(count)};
  buildFftTables(count, sign, tables.cosines, tables.sines);
  return tables;
}

void fftTransform(std::span<float> data, int n, int dir, std::span<const double> cosines,
                  std::span<const double> sines) {
  requireLength(n, cosines, sines);
  if (data.size() < 2 * static_cast<size_t>(n)) fail("FFT data is shorter than the transform.");
  const std::vector<double> twiddles = stageTwiddles(n, cosines, sines);
  std::vector<float> re(n), im(n);
  const int bits = log2Of(n);
  for (int t = 0; t < n; ++t) {
    re[reverseBits(t, bits)] = data[2 * t];
    im[reverseBits(t, bits)] = data[2 * t + 1];
  }
  butterflies(re.data(), im.data(), n, twiddles.data());
  for (int k = 0; k < n; ++k) {
    data[2 * k] = dir > 0 ? re[k] : re[k] / static_cast<float>(n);
    data[2 * k + 1] = dir > 0 ? im[k] : im[k] / static_cast<float>(n);
  }
}

void fftRows(std::span<float> block, int rows, int n, int dir, const FftTables& tables) {
  requireLength(n, tables.cosines, tables.sines);
  if (rows < 0 || block.size() < 2 * static_cast<size_t>(rows) * n) fail("FFT block is too short.");
  const std::vector<double> twiddles = stageTwiddles(n, tables.cosines, tables.sines);
  const std::vector<int> reversed = bitReversal(n);
  LaneScratch scratch(n);
  const int half = n / 2;
  float* base = block.data();
  for (int r0 = 0; r0 < rows; r0 += kLanes) {
    const int lanes = std::min(kLanes, rows - r0);
    const ptrdiff_t stride = 2 * static_cast<ptrdiff_t>(n);
    auto sample = [&](int t) { return base + (static_cast<size_t>(r0) * n + t) * 2; };
    if (dir > 0) {
      // Output position p takes frequency (p + n/2) mod n, so frequency k goes to (k + n/2) mod n.
      transformGroup<0>(
          scratch, n, lanes, dir, stride, reversed, twiddles, [&](int t) { return sample(t); },
          [&](int k) { return sample((k + half) & (n - 1)); });
    } else {
      transformGroup<0>(
          scratch, n, lanes, dir, stride, reversed, twiddles,
          [&](int t) { return sample((t + half) & (n - 1)); }, [&](int k) { return sample(k); });
    }
  }
}

void fftColumns(std::span<float> strip, int rows, int columns, int dir, const FftTables& tables) {
  requireLength(rows, tables.cosines, tables.sines);
  if (columns < 0 || strip.size() < 2 * static_cast<size_t>(rows) * columns) fail("FFT strip is too short.");
  const std::vector<double> twiddles = stageTwiddles(rows, tables.cosines, tables.sines);
  const std::vector<int> reversed = bitReversal(rows);
  LaneScratch scratch(rows);
  const int half = rows / 2;
  float* base = strip.data();
  for (int c0 = 0; c0 < columns; c0 += kLanes) {
    const int lanes = std::min(kLanes, columns - c0);
    auto sample = [&](int row) { return base + (static_cast<size_t>(row) * columns + c0) * 2; };
    if (dir > 0) {
      transformGroup<2>(
          scratch, rows, lanes, dir, 2, reversed, twiddles, [&](int t) { return sample(rows - 1 - t); },
          [&](int k) { return sample((k + half) & (rows - 1)); });
    } else {
      transformGroup<2>(
          scratch, rows, lanes, dir, 2, reversed, twiddles,
          [&](int t) { return sample((t + half) & (rows - 1)); },
          [&](int k) { return sample(rows - 1 - k); });
    }
  }
}

}  // namespace vorn
