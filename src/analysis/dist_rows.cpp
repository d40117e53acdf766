// The per-row pass of the distance image: a vector scan of the nearby columns, or a lower envelope
// of parabolas, turns each column's vertical distance into the distance to the nearest selected
// pixel of the whole image.
#include "analysis/dist_rows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "core/cpu.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vorn {

#define kColumnKernel [[gnu::target_clones("avx2", "default")]]

kColumnKernel void descendColumns(const uint8_t* __restrict hit, int32_t* __restrict v, int n) {
  for (int c = 0; c < n; ++c) v[c] = hit[c] != 0 ? 0 : std::min(v[c] + 1, kFarDistance);
}

kColumnKernel void narrowColumns(const int32_t* __restrict v, uint8_t* __restrict out, int n) {
  for (int c = 0; c < n; ++c) out[c] = static_cast<uint8_t>(v[c]);
}

void riseColumnsPlain(const uint8_t* __restrict above, int32_t* __restrict v, int32_t* __restrict near,
                      int n) {
  for (int c = 0; c < n; ++c) {
    v[c] = above[c] == 0 ? 0 : std::min(v[c] + 1, kFarDistance);
    near[c] = std::min<int32_t>(v[c], above[c]);
  }
}

void rowDistances(std::span<const int32_t> v, std::span<uint8_t> d, float blur) {
  const int w = static_cast<int>(d.size());
  for (int i = 0; i < w; ++i) {
    const int32_t start = std::min<int32_t>(d[i], v[i]);
    int32_t a = start * start;
    for (int j = i + 1; j < w; ++j) {
      const int32_t h = (j - i) * (j - i);
      if (h >= a) break;
      a = std::min(a, h + v[j] * v[j]);
    }
    for (int j = i - 1; j >= 0; --j) {
      const int32_t h = (j - i) * (j - i);
      if (h >= a) break;
      a = std::min(a, h + v[j] * v[j]);
    }
    const double noise = blur != 0 ? static_cast<double>(::random()) * blur / 2147483648.0 : 0.0;
    const double value = std::sqrt(static_cast<double>(a)) + 0.5 + noise;
    d[i] = static_cast<uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
  }
}

}  // namespace vorn

namespace vorn {

namespace {

// The distance rounded and capped, and the smaller of it and what d holds.
inline void keepNearer(std::span<const int32_t> v, std::span<uint8_t> d, int q, int p) {
  const int64_t f = static_cast<int64_t>(q - p) * (q - p) + static_cast<int64_t>(v[p]) * v[p];
  const int rounded = static_cast<int>(std::sqrt(static_cast<double>(f)) + 0.5);
  d[q] = static_cast<uint8_t>(std::min<int>(d[q], std::min(rounded, 255)));
}

// Rows this long or shorter meet in 64-bit integers: v² + q² stays below 2^33 and every cross
// product below 2^51.
constexpr int kExactColumns = 1 << 16;

// Parabolas p < q meet at x = ((v_q² + q²) − (v_p² + p²)) / (2(q − p)), kept as a fraction whose
// denominator is positive, so fractions compare by cross products without a division (whose
// latency lay on the scan's chain). The envelope is that of the real numbers; the scan in double
// finds the same one, as the meeting points of a row lie far more than its rounding apart.
void exactEnvelope(std::span<const int32_t> v, std::span<uint8_t> d, EnvelopeWork& work) {
  const int w = static_cast<int>(d.size());
  int32_t* sites = work.sites.data();
  int64_t* num = work.numerators.data();
  int64_t* den = work.denominators.data();
  int64_t* lifts = work.lifts.data();  // v_p² + p² of each site, kept beside it
  const auto lift = [&](int p) { return static_cast<int64_t>(v[p]) * v[p] + static_cast<int64_t>(p) * p; };
  // A parabola of height kFarDistance gives no distance below the cap of 255 anywhere: the
  // envelope leaves such columns out, and a row of nothing else leaves d as it is.
  int first = 0;
  while (first < w && v[first] >= kFarDistance) ++first;
  if (first == w) return;
  // Parabola sites[k] is lowest from meeting point k (none for k = 0) to meeting point k + 1.
  int k = 0;
  sites[0] = first;
  lifts[0] = lift(first);
  for (int q = first + 1; q < w; ++q) {
    if (v[q] >= kFarDistance) continue;
    const int64_t lq = lift(q);
    int64_t n = lq - lifts[k];
    int64_t m = 2 * static_cast<int64_t>(q - sites[k]);
    while (k > 0 && n * den[k] <= num[k] * m) {
      --k;
      n = lq - lifts[k];
      m = 2 * static_cast<int64_t>(q - sites[k]);
    }
    ++k;
    sites[k] = q;
    lifts[k] = lq;
    num[k] = n;
    den[k] = m;
  }
  // Parabola k + 1 takes over from the first column beyond its meeting point. Each run of columns
  // gets its squared distances, saturated, in a loop that vectorises; the roots follow in one pass.
  const int last = k;
  uint16_t* near = work.near.data();
  int q = 0;
  for (k = 0; k <= last && q < w; ++k) {
    int end = w;
    if (k < last) {
      int64_t meet = num[k + 1] / den[k + 1];
      if (num[k + 1] % den[k + 1] != 0 && num[k + 1] < 0) --meet;  // rounded down
      end = static_cast<int>(std::clamp<int64_t>(meet + 1, q, w));
    }
    const int p = sites[k];
    const int32_t g = v[p] * v[p];
    for (; q < end; ++q) {
      const int32_t offset = std::clamp(q - p, -256, 256);  // beyond, every distance is capped
      near[q] = static_cast<uint16_t>(std::min(offset * offset + g, 65535));
    }
  }
  roundDistances(near, w, d.data());
}

void doubleEnvelope(std::span<const int32_t> v, std::span<uint8_t> d, EnvelopeWork& work) {
  const int w = static_cast<int>(d.size());
  int32_t* sites = work.sites.data();
  double* bounds = work.bounds.data();
  const auto g = [&](int p) { return static_cast<double>(v[p]) * v[p]; };
  const auto meet = [&](int q, int p) {
    return ((g(q) + static_cast<double>(q) * q) - (g(p) + static_cast<double>(p) * p)) / (2.0 * (q - p));
  };
  int k = 0;
  sites[0] = 0;
  bounds[0] = -1e300;
  bounds[1] = 1e300;
  for (int q = 1; q < w; ++q) {
    double s = meet(q, sites[k]);
    while (s <= bounds[k]) s = meet(q, sites[--k]);
    ++k;
    sites[k] = q;
    bounds[k] = s;
    bounds[k + 1] = 1e300;
  }
  k = 0;
  for (int q = 0; q < w; ++q) {
    while (bounds[k + 1] < q) ++k;
    keepNearer(v, d, q, sites[k]);
  }
}

#if defined(__x86_64__)

// Sixteen columns at a time, the additions saturating as the plain loop's do. The offsets come in
// rounds of four to either side, each round's minima apart so that no chain of minima runs
// through all of them; once every column is within (r + 1)² after the offsets up to r, no farther
// offset can lower it and the rest are skipped.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i offsetPair(const uint16_t* row, int j) {
  const __m256i jj = _mm256_set1_epi16(static_cast<int16_t>(j * j));
  const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + j));
  const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row - j));
  return _mm256_min_epu16(_mm256_adds_epu16(right, jj), _mm256_adds_epu16(left, jj));
}

[[gnu::target("avx2")]] void nearSquaresAvx2(const uint16_t* squares, int w, uint16_t* near) {
  static_assert(kNearReach % 4 == 0);
  int q = 0;
  for (; q + 16 <= w; q += 16) {
    const uint16_t* row = squares + kNearReach + q;
    __m256i best = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
    for (int r = 0; r < kNearReach; r += 4) {
      const __m256i first = _mm256_min_epu16(offsetPair(row, r + 1), offsetPair(row, r + 2));
      const __m256i second = _mm256_min_epu16(offsetPair(row, r + 3), offsetPair(row, r + 4));
      best = _mm256_min_epu16(best, _mm256_min_epu16(first, second));
      const __m256i over =
          _mm256_subs_epu16(best, _mm256_set1_epi16(static_cast<int16_t>((r + 5) * (r + 5))));
      if (_mm256_testz_si256(over, over)) break;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(near + q), best);
  }
  nearSquaresPlain(squares + q, w - q, near + q);
}

// Sixteen at a time, the square roots in float: exact for the integer squares, and no other
// square below 2^16 lies within float rounding of a half, so the rounded values are those of
// the double roots. Values of 256 saturate to 255 as they are packed into bytes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i roundedRoots(__m128i squares) {
  const __m256 root = _mm256_sqrt_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(squares)));
  return _mm256_cvttps_epi32(_mm256_add_ps(root, _mm256_set1_ps(0.5f)));
}

[[gnu::target("avx2")]] void roundDistancesAvx2(const uint16_t* f, int w, uint8_t* d) {
  int q = 0;
  for (; q + 16 <= w; q += 16) {
    const __m256i low = roundedRoots(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f + q)));
    const __m256i high = roundedRoots(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f + q + 8)));
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xD8);
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    __m128i* out = reinterpret_cast<__m128i*>(d + q);
    _mm_storeu_si128(out, _mm_min_epu8(bytes, _mm_loadu_si128(out)));
  }
  roundDistancesPlain(f + q, w - q, d + q);
}

// Eight columns at a time, the downward distances widened once.
[[gnu::target("avx2")]] void riseColumnsAvx2(const uint8_t* above, int32_t* v, int32_t* near, int n) {
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i far = _mm256_set1_epi32(kFarDistance);
  int c = 0;
  for (; c + 8 <= n; c += 8) {
    const __m256i down = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(above + c)));
    __m256i* up = reinterpret_cast<__m256i*>(v + c);
    const __m256i grown = _mm256_min_epi32(_mm256_add_epi32(_mm256_loadu_si256(up), one), far);
    const __m256i rose = _mm256_andnot_si256(_mm256_cmpeq_epi32(down, _mm256_setzero_si256()), grown);
    _mm256_storeu_si256(up, rose);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(near + c), _mm256_min_epi32(rose, down));
  }
  riseColumnsPlain(above + c, v + c, near + c, n - c);
}

#else

void riseColumnsAvx2(const uint8_t* above, int32_t* v, int32_t* near, int n) {
  riseColumnsPlain(above, v, near, n);
}

void nearSquaresAvx2(const uint16_t* squares, int w, uint16_t* near) {
  nearSquaresPlain(squares, w, near);
}

void roundDistancesAvx2(const uint16_t* f, int w, uint8_t* d) {
  roundDistancesPlain(f, w, d);
}

#endif

const auto kRiseColumns = chosenKernel(riseColumnsAvx2, riseColumnsPlain);
const auto kNearSquares = chosenKernel(nearSquaresAvx2, nearSquaresPlain);
const auto kRoundDistances = chosenKernel(roundDistancesAvx2, roundDistancesPlain);

// The distance of every squared distance below 2^16, as keepNearer rounds and caps it; those above
// all give 255.
const std::array<uint8_t, 65536>& roundedDistances() {
  static const std::array<uint8_t, 65536> table = [] {
    std::array<uint8_t, 65536> t{};
    for (int f = 0; f < 65536; ++f)
      t[f] = static_cast<uint8_t>(std::min(static_cast<int>(std::sqrt(static_cast<double>(f)) + 0.5), 255));
    return t;
  }();
  return table;
}

// Rows near their targets, most of all clumped ones: the squared distance over the columns within
// reach, in vectors. A column whose answer exceeds (kNearReach + 1)² may have a nearer site
// farther off; while few columns do, each scans on from the reach as the written rule does, its
// scan bounded by 255 columns to either side. With more of them the row is left to the
// envelope (false), so that a row never costs more than a fixed number of steps per column.
bool nearDistances(std::span<const int32_t> v, std::span<uint8_t> d, EnvelopeWork& work) {
  const int w = static_cast<int>(d.size());
  work.squares.resize(static_cast<size_t>(w) + 2 * kNearReach);
  std::fill_n(work.squares.begin(), kNearReach, 65535);
  std::fill_n(work.squares.end() - kNearReach, kNearReach, 65535);
  work.near.resize(w);
  uint16_t* squares = work.squares.data() + kNearReach;
  for (int q = 0; q < w; ++q) squares[q] = static_cast<uint16_t>(v[q] * v[q]);
  nearSquares(work.squares.data(), w, work.near.data());
  constexpr int kReached = (kNearReach + 1) * (kNearReach + 1);
  uint16_t* near = work.near.data();
  int beyond = 0;
  for (int q = 0; q < w; ++q) beyond += near[q] > kReached;
  if (beyond > w / 64 + 1) return false;
  for (int q = 0; q < w && beyond > 0; ++q) {
    if (near[q] <= kReached) continue;
    --beyond;
    int32_t a = near[q];
    for (int j = kNearReach + 1; j * j < a; ++j) {
      if (q + j < w) a = std::min(a, j * j + squares[q + j]);
      if (q - j >= 0) a = std::min(a, j * j + squares[q - j]);
    }
    near[q] = static_cast<uint16_t>(a);
  }
  roundDistances(near, w, d.data());
  return true;
}

// Rows the near scan gave up on before the next is tried: far targets stay far for many rows.
constexpr int kNearPause = 16;

}  // namespace

void riseColumns(const uint8_t* above, int32_t* v, int32_t* near, int n) {
  kRiseColumns(above, v, near, n);
}

void nearSquaresPlain(const uint16_t* squares, int w, uint16_t* near) {
  for (int q = 0; q < w; ++q) {
    int best = 65535;
    for (int j = -kNearReach; j <= kNearReach; ++j)
      best = std::min(best, squares[kNearReach + q + j] + j * j);
    near[q] = static_cast<uint16_t>(best);
  }
}

void nearSquares(const uint16_t* squares, int w, uint16_t* near) {
  kNearSquares(squares, w, near);
}

void roundDistancesPlain(const uint16_t* f, int w, uint8_t* d) {
  const std::array<uint8_t, 65536>& rounded = roundedDistances();
  for (int q = 0; q < w; ++q) d[q] = std::min(d[q], rounded[f[q]]);
}

void roundDistances(const uint16_t* f, int w, uint8_t* d) {
  kRoundDistances(f, w, d);
}

void rowDistancesFast(std::span<const int32_t> v, std::span<uint8_t> d, EnvelopeWork& work) {
  const int w = static_cast<int>(d.size());
  if (w == 0) return;
  if (work.nearPause > 0) {
    --work.nearPause;
  } else if (nearDistances(v, d, work)) {
    return;
  } else {
    work.nearPause = kNearPause;
  }
  work.sites.resize(w);
  if (w <= kExactColumns) {
    work.numerators.resize(w);
    work.denominators.resize(w);
    work.lifts.resize(w);
    work.near.resize(w);
    exactEnvelope(v, d, work);
  } else {
    work.bounds.resize(static_cast<size_t>(w) + 1);
    doubleEnvelope(v, d, work);
  }
}

}  // namespace vorn
