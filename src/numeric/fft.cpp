// The radix-2 Fourier transform and its row and column drivers; sixteen rows or columns pass the
// butterflies together, each doing exactly the operations of its own transform.
#include "numeric/fft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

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

// Four lanes of one sample, held in registers between two stages.
struct Sample4 {
  Floats4 re, im;
};

Sample4 loadSample(const float* re, const float* im) {
  return {load4(re), load4(im)};
}

void storeSample(float* re, float* im, const Sample4& s) {
  store4(re, s.re);
  store4(im, s.im);
}

struct Twiddle4 {
  Doubles4 re, im;
};

Twiddle4 twiddleAt(const double* w) {
  return {Doubles4{w[0], w[0], w[0], w[0]}, Doubles4{w[1], w[1], w[1], w[1]}};
}

// One butterfly on four lanes: the twiddle product in double, rounded to float, then the sum and
// the difference in float, as the plain loop does them. The floats are widened element by
// element, which compiles to one conversion; a whole-vector conversion went through two halves
// and an insertion.
[[gnu::always_inline]] inline void butterfly4(Sample4& a, Sample4& b, const Twiddle4& w) {
  const Doubles4 xr = {b.re[0], b.re[1], b.re[2], b.re[3]};
  const Doubles4 xi = {b.im[0], b.im[1], b.im[2], b.im[3]};
  const Floats4 tr = __builtin_convertvector(w.re * xr - w.im * xi, Floats4);
  const Floats4 ti = __builtin_convertvector(w.im * xr + w.re * xi, Floats4);
  b.re = a.re - tr;
  b.im = a.im - ti;
  a.re = a.re + tr;
  a.im = a.im + ti;
}

// The butterfly of the first twiddle position of every stage, whose twiddle is exactly 1 + 0i.
// Its products are exact (1·x is x, 0·x is a zero of x's sign or x's NaN), and so is the
// difference of a value and such a zero, which makes the double arithmetic round to the same
// float as this float arithmetic, infinities and NaNs included, without the conversions.
[[gnu::always_inline]] inline void unitButterfly4(Sample4& a, Sample4& b) {
  const Floats4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
  const Floats4 tr = b.re - zero * b.im;
  const Floats4 ti = zero * b.re + b.im;
  b.re = a.re - tr;
  b.im = a.im - ti;
  a.re = a.re + tr;
  a.im = a.im + ti;
}

// The twiddles of the stage of half-span h start at entry 2(h − 1) of the stage table.
const double* stageTwiddlesOf(const double* twiddles, int h) {
  return twiddles + 2 * static_cast<ptrdiff_t>(h - 1);
}

// The stage of half-span h over the blocks of 2h samples in [begin, end).
[[gnu::always_inline]] inline void oneStage(float* re, float* im, int begin, int end, int h,
                                            const double* w) {
  const auto position = [&](int start, int m, auto butterfly) __attribute__((always_inline)) {
    const size_t pa = static_cast<size_t>(start + m) * kLanes, pb = pa + static_cast<size_t>(h) * kLanes;
    for (int l = 0; l < kLanes; l += 4) {
      Sample4 a = loadSample(re + pa + l, im + pa + l), b = loadSample(re + pb + l, im + pb + l);
      butterfly(a, b);
      storeSample(re + pa + l, im + pa + l, a);
      storeSample(re + pb + l, im + pb + l, b);
    }
  };
  for (int start = begin; start < end; start += 2 * h) {
    position(
        start, 0, [](Sample4 & a, Sample4 & b) __attribute__((always_inline)) { unitButterfly4(a, b); });
    for (int m = 1; m < h; ++m) {
      const Twiddle4 wm = twiddleAt(w + 2 * m);
      position(
          start, m, [&](Sample4 & a, Sample4 & b) __attribute__((always_inline)) { butterfly4(a, b, wm); });
    }
  }
}

// The stages of half-spans h and 2h together over the blocks of 4h samples in [begin, end):
// samples s, s + h, s + 2h and s + 3h pass both stages in registers. Every butterfly takes the
// same inputs and twiddle as when the stages run one after the other.
[[gnu::always_inline]] inline void twoStages(float* re, float* im, int begin, int end, int h,
                                             const double* w1, const double* w2) {
  const size_t span = static_cast<size_t>(h) * kLanes;
  // Position m of the first stage with its twiddles, or with the unit ones at m = 0 (the
  // second stage's twiddle at h is not a unit one).
  const auto position = [&](int start, int m, auto unit) __attribute__((always_inline)) {
    const Twiddle4 first = twiddleAt(w1 + 2 * m);
    const Twiddle4 low = twiddleAt(w2 + 2 * m), high = twiddleAt(w2 + 2 * (m + h));
    const size_t p0 = static_cast<size_t>(start + m) * kLanes;
    for (int l = 0; l < kLanes; l += 4) {
      const size_t q = p0 + l;
      Sample4 s0 = loadSample(re + q, im + q), s1 = loadSample(re + q + span, im + q + span);
      Sample4 s2 = loadSample(re + q + 2 * span, im + q + 2 * span);
      Sample4 s3 = loadSample(re + q + 3 * span, im + q + 3 * span);
      if constexpr (decltype(unit)::value) {
        unitButterfly4(s0, s1);
        unitButterfly4(s2, s3);
        unitButterfly4(s0, s2);
      } else {
        butterfly4(s0, s1, first);
        butterfly4(s2, s3, first);
        butterfly4(s0, s2, low);
      }
      butterfly4(s1, s3, high);
      storeSample(re + q, im + q, s0);
      storeSample(re + q + span, im + q + span, s1);
      storeSample(re + q + 2 * span, im + q + 2 * span, s2);
      storeSample(re + q + 3 * span, im + q + 3 * span, s3);
    }
  };
  for (int start = begin; start < end; start += 4 * h) {
    position(start, 0, std::true_type{});
    for (int m = 1; m < h; ++m) position(start, m, std::false_type{});
  }
}

// Stages of half-spans from h while below limit, two at a time, over [begin, end).
[[gnu::always_inline]] inline void stagesUpTo(float* re, float* im, int begin, int end, int h, int limit,
                                              const double* twiddles) {
  for (; 2 * h < limit; h *= 4)
    twoStages(re, im, begin, end, h, stageTwiddlesOf(twiddles, h), stageTwiddlesOf(twiddles, 2 * h));
  if (h < limit) oneStage(re, im, begin, end, h, stageTwiddlesOf(twiddles, h));
}

// Samples per block whose early stages run while the block stays in the first-level cache.
constexpr int kCacheBlock = 128;

// The butterflies of the lanes' transforms in another order than the plain loop's: the stages
// up to a half-span of kCacheBlock / 2 block by block, the later ones over the whole scratch, two
// stages per sweep. Butterflies of one stage are independent of each other, so each lane gets
// exactly the values of its own transform.
__attribute__((target_clones("avx2", "default"))) void laneButterflies(float* re, float* im, int n,
                                                                       const double* twiddles) {
  static_assert(kLanes % 4 == 0);
  const int block = std::min(n, kCacheBlock);
  for (int begin = 0; begin < n; begin += block) stagesUpTo(re, im, begin, begin + block, 1, block, twiddles);
  stagesUpTo(re, im, 0, n, block, n, twiddles);
}

// Where each time sample goes in the bit-reversed scratch: t reversed is t / 2 reversed and
// shifted down, with the low bit of t on top.
std::vector<int> bitReversal(int n) {
  const int bits = log2Of(n);
  std::vector<int> order(n);
  for (int t = 1; t < n; ++t) order[t] = (order[t >> 1] >> 1) | ((t & 1) << (bits - 1));
  return order;
}

using Floats8 = float __attribute__((vector_size(32)));

// Element j of vector l becomes element l of vector j: pairs of vectors interleaved, then pairs
// of pairs, then the halves exchanged.
[[gnu::always_inline]] inline void transpose8(Floats8 v[8]) {
  Floats8 t[8], u[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = __builtin_shufflevector(v[i], v[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
    t[i + 1] = __builtin_shufflevector(v[i], v[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
  }
  for (int i = 0; i < 8; i += 4) {
    for (int j = 0; j < 2; ++j) {
      u[i + 2 * j] = __builtin_shufflevector(t[i + j], t[i + j + 2], 0, 1, 8, 9, 4, 5, 12, 13);
      u[i + 2 * j + 1] = __builtin_shufflevector(t[i + j], t[i + j + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    }
  }
  for (int j = 0; j < 4; ++j) {
    v[j] = __builtin_shufflevector(u[j], u[j + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    v[j + 4] = __builtin_shufflevector(u[j], u[j + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// Eight time samples of the sixteen lanes of a row group, t0 … t0 + 7 from the rows (lane l of
// time t at lane0 + l·stride + 2·((t + shift) mod n), so that a shift of half a row turns the
// row), into the planar scratch at their bit-reversed places. Four time samples of eight lanes
// are one 8 × 8 block of floats, moved by one transposition; both halves of a lane's cache line
// are moved before the next lane's line, since the lanes' lines share one cache set. The loops
// over the eight vectors are unrolled so that the vectors stay in registers.
[[gnu::always_inline]] inline void gatherRun(const float* lane0, ptrdiff_t stride, int n, int shift, int t0,
                                             const int* reversed, float* re, float* im) {
  const float* p = lane0 + 2 * static_cast<ptrdiff_t>((t0 + shift) & (n - 1));
  for (int l0 = 0; l0 < kLanes; l0 += 8) {
#pragma GCC unroll 8
    for (int h = 0; h < 8; h += 4) {
      Floats8 v[8];
#pragma GCC unroll 8
      for (int l = 0; l < 8; ++l) std::memcpy(&v[l], p + (l0 + l) * stride + 2 * h, sizeof v[l]);
      transpose8(v);
#pragma GCC unroll 8
      for (int i = 0; i < 4; ++i) {
        const size_t at = static_cast<size_t>(reversed[t0 + h + i]) * kLanes + l0;
        std::memcpy(re + at, &v[2 * i], sizeof v[0]);
        std::memcpy(im + at, &v[2 * i + 1], sizeof v[0]);
      }
    }
  }
}

// The same for rows of real values, lane l of time t at lane0 + l·stride + ((t + shift) mod n):
// eight values of each of eight lanes are one 8 × 8 block, and the imaginary parts are zeros.
[[gnu::always_inline]] inline void gatherRealRun(const float* lane0, ptrdiff_t stride, int n, int shift,
                                                 int t0, const int* reversed, float* re, float* im) {
  const float* p = lane0 + ((t0 + shift) & (n - 1));
  const Floats8 zeros = {};
  for (int l0 = 0; l0 < kLanes; l0 += 8) {
    Floats8 v[8];
#pragma GCC unroll 8
    for (int l = 0; l < 8; ++l) std::memcpy(&v[l], p + (l0 + l) * stride, sizeof v[l]);
    transpose8(v);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      const size_t at = static_cast<size_t>(reversed[t0 + i]) * kLanes + l0;
      std::memcpy(re + at, &v[i], sizeof v[0]);
      std::memcpy(im + at, &zeros, sizeof zeros);
    }
  }
}

// A whole group of rows into the planar scratch in bit-reversed order, for n of at least 64;
// with reals, rows of real values. Time t = hi·n/8 + mid·8 + lo goes to rev(lo)·n/8 + rev(mid)·8
// + rev(hi): the eight runs of eight time samples of one mid (one per hi) fill eight runs of
// eight places (one per lo), so reads and writes of one mid stay within a few kilobytes. Storing
// each run straight at its bit-reversed places in time order scattered them over the whole
// scratch, as much as reversing afterwards did.
__attribute__((target_clones("avx2", "default"))) void gatherRowGroup(const float* lane0, ptrdiff_t stride,
                                                                      int n, int shift, bool reals,
                                                                      const int* reversed, float* re,
                                                                      float* im) {
  const int eighth = n / 8;
  for (int mid = 0; mid < eighth; mid += 8) {
    for (int hi = 0; hi < n; hi += eighth) {
      if (reals) {
        gatherRealRun(lane0, stride, n, shift, hi + mid, reversed, re, im);
      } else {
        gatherRun(lane0, stride, n, shift, hi + mid, reversed, re, im);
      }
    }
  }
}

// The reverse of gatherRowGroup, dividing every value by n first when divide is set.
__attribute__((target_clones("avx2", "default"))) void scatterRowGroup(const float* re, const float* im,
                                                                       int n, int shift, bool divide,
                                                                       float* lane0, ptrdiff_t stride) {
  const float count = static_cast<float>(n);
  const Floats8 scale = {count, count, count, count, count, count, count, count};
  for (int t0 = 0; t0 < n; t0 += 8) {
    float* p = lane0 + 2 * static_cast<ptrdiff_t>((t0 + shift) & (n - 1));
    for (int l0 = 0; l0 < kLanes; l0 += 8) {
#pragma GCC unroll 8
      for (int h = 0; h < 8; h += 4) {
        Floats8 v[8];
#pragma GCC unroll 8
        for (int i = 0; i < 4; ++i) {
          const size_t at = static_cast<size_t>(t0 + h + i) * kLanes + l0;
          std::memcpy(&v[2 * i], re + at, sizeof v[0]);
          std::memcpy(&v[2 * i + 1], im + at, sizeof v[0]);
        }
        if (divide) {
#pragma GCC unroll 8
          for (Floats8& x : v) x /= scale;
        }
        transpose8(v);
#pragma GCC unroll 8
        for (int l = 0; l < 8; ++l) std::memcpy(p + (l0 + l) * stride + 2 * h, &v[l], sizeof v[l]);
      }
    }
  }
}

// One group of up to kLanes sequences, gathered into planar scratch, transformed and scattered.
// source(t, l) gives the float pair of time sample t of lane l; target(k, l) where output k goes.
struct LaneScratch {
  std::vector<float> re, im;
  explicit LaneScratch(int n) : re(static_cast<size_t>(n) * kLanes), im(static_cast<size_t>(n) * kLanes) {}
};

// Puts scratch gathered in time order into bit-reversed order.
void reverseScratch(LaneScratch& s, int n, const std::vector<int>& reversed) {
  float* const re = s.re.data();
  float* const im = s.im.data();
  for (int t = 0; t < n; ++t) {
    if (t < reversed[t]) {
      std::swap_ranges(re + static_cast<size_t>(t) * kLanes, re + static_cast<size_t>(t + 1) * kLanes,
                       re + static_cast<size_t>(reversed[t]) * kLanes);
      std::swap_ranges(im + static_cast<size_t>(t) * kLanes, im + static_cast<size_t>(t + 1) * kLanes,
                       im + static_cast<size_t>(reversed[t]) * kLanes);
    }
  }
}

// The least row length whose time samples the row groups gather in bit-reversed order by runs.
constexpr int kBlockedReversal = 64;

// Time samples taken from or put into each lane in one go by the copies of whole rows: one cache
// line of a row. Lanes then lie a row apart, and a copy that moved one sample of each lane in turn
// would come back to each row's line after fifteen others of the same cache set.
constexpr int kRowRun = 8;

// Lane l of time t lies `stride` floats after lane 0 (a compile-time 2 for adjacent columns,
// which lets the copies vectorise). source(t) and target(k) give lane 0 of a time sample and
// of where output k goes; with Runs, samples t … t + kRowRun − 1 of a lane lie side by side from
// source(t) for t a multiple of kRowRun, and the same for target.
template <ptrdiff_t FixedStride, bool Runs, class Source, class Target>
void transformGroup(LaneScratch& s, int n, int lanes, int dir, ptrdiff_t runtimeStride,
                    const std::vector<int>& reversed, const std::vector<double>& twiddles, Source source,
                    Target target) {
  const ptrdiff_t stride = FixedStride > 0 ? FixedStride : runtimeStride;
  float* const re0 = s.re.data();
  float* const im0 = s.im.data();
  const int run = Runs ? kRowRun : 1;
  if (lanes < kLanes) {
    std::fill(s.re.begin(), s.re.end(), 0.0f);
    std::fill(s.im.begin(), s.im.end(), 0.0f);
  }
  // A whole group copies a fixed count of lanes, which the compiler unrolls.
  // Runs of whole rows are copied in time order and put in bit-reversed order afterwards: the
  // reversed places of a run lie n/kRowRun samples apart, all in one cache set.
  auto gather = [&](int count) __attribute__((always_inline)) {
    for (int t0 = 0; t0 < n; t0 += run) {
      const float* p = source(t0);
      for (int l = 0; l < count; ++l) {
        for (int i = 0; i < run; ++i) {
          const size_t at = static_cast<size_t>(Runs ? t0 + i : reversed[t0 + i]) * kLanes + l;
          re0[at] = p[l * stride + 2 * i];
          im0[at] = p[l * stride + 2 * i + 1];
        }
      }
    }
    if (Runs) reverseScratch(s, n, reversed);
  };
  // Only the inverse divides, as the plain transform does.
  const float scale = static_cast<float>(n);
  auto scatter = [&](int count) __attribute__((always_inline)) {
    for (int k0 = 0; k0 < n; k0 += run) {
      float* p = target(k0);
      for (int l = 0; l < count; ++l) {
        for (int i = 0; i < run; ++i) {
          const size_t at = static_cast<size_t>(k0 + i) * kLanes + l;
          p[l * stride + 2 * i] = dir > 0 ? re0[at] : re0[at] / scale;
          p[l * stride + 2 * i + 1] = dir > 0 ? im0[at] : im0[at] / scale;
        }
      }
    }
  };
  if (lanes == kLanes) {
    gather(kLanes);
  } else {
    gather(lanes);
  }
  laneButterflies(re0, im0, n, twiddles.data());
  if (lanes == kLanes) {
    scatter(kLanes);
  } else {
    scatter(lanes);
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

namespace {

// Rows of real values, each in the first n floats of its 2n, as rows of (value, 0) samples.
void widenRealRows(float* rows, int count, int n) {
  for (int r = 0; r < count; ++r) {
    float* row = rows + 2 * static_cast<size_t>(r) * n;
    for (int c = n - 1; c >= 0; --c) {
      row[2 * c] = row[c];
      row[2 * c + 1] = 0.0f;
    }
  }
}

// fftRows, with reals for rows of real values (each in the first n floats of its 2n).
void transformRows(std::span<float> block, int rows, int n, int dir, const FftTables& tables, bool reals) {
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
    // Output position p takes frequency (p + n/2) mod n, so frequency k goes to (k + n/2) mod n;
    // the inverse undoes it on the way in. A run of samples stays side by side through the turn
    // once half a row is a whole number of runs, and a row of one sample (half 0) holds no run.
    auto turned = [&](int t) { return sample((t + half) & (n - 1)); };
    auto transform = [&](auto runs, auto from, auto to) {
      transformGroup<0, decltype(runs)::value>(scratch, n, lanes, dir, stride, reversed, twiddles, from, to);
    };
    const bool runs = half >= kRowRun && half % kRowRun == 0;
    if (lanes == kLanes && n >= kBlockedReversal) {
      // Forward: rows in as they are, results out turned; inverse: the other way round.
      gatherRowGroup(sample(0), stride, n, dir > 0 ? 0 : half, reals, reversed.data(), scratch.re.data(),
                     scratch.im.data());
      laneButterflies(scratch.re.data(), scratch.im.data(), n, twiddles.data());
      scatterRowGroup(scratch.re.data(), scratch.im.data(), n, dir > 0 ? half : 0, dir <= 0, sample(0),
                      stride);
      continue;
    }
    if (reals) widenRealRows(sample(0), lanes, n);
    if (dir > 0 && runs) transform(std::true_type{}, sample, turned);
    if (dir > 0 && !runs) transform(std::false_type{}, sample, turned);
    if (dir <= 0 && runs) transform(std::true_type{}, turned, sample);
    if (dir <= 0 && !runs) transform(std::false_type{}, turned, sample);
  }
}

}  // namespace

void fftRows(std::span<float> block, int rows, int n, int dir, const FftTables& tables) {
  transformRows(block, rows, n, dir, tables, false);
}

void fftRealRows(std::span<float> block, int rows, int n, int dir, const FftTables& tables) {
  transformRows(block, rows, n, dir, tables, true);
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
      transformGroup<2, false>(
          scratch, rows, lanes, dir, 2, reversed, twiddles, [&](int t) { return sample(rows - 1 - t); },
          [&](int k) { return sample((k + half) & (rows - 1)); });
    } else {
      transformGroup<2, false>(
          scratch, rows, lanes, dir, 2, reversed, twiddles,
          [&](int t) { return sample((t + half) & (rows - 1)); },
          [&](int k) { return sample(rows - 1 - k); });
    }
  }
}

}  // namespace vorn
