// The loops are written so that each output plane is one contiguous store per sample: the
// compiler then vectorises them for each target of the clone list. Interleaving goes through
// small blocks of planar values.
#include "mpeg/output/row_kernels.h"

#include <algorithm>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/cpu.h"

namespace vorn::mpeg {

namespace {

// Computes single rows for chroma upsampling and RGB conversion. Three of the four operations
// exist as a plain loop and as an AVX2 version; the public functions at the end call whichever
// chosenKernel returned, and doubleRowMpeg1 has the plain form alone. The AVX2 versions work
// through whole groups of samples and hand the remainder to the plain loop, so both must produce
// identical bytes. The row doublers read a few samples outside the range they are given, which the
// caller has to provide.
constexpr int kBlock = 256;

[[gnu::always_inline]] inline uint8_t clipped(int v) {
  v = v < 0 ? 0 : v;
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// The filter taps add up to 256, so a flat row keeps its value: 100 gives 25600, plus 128, shifted
// by 8, is 100 again. Negative taps can push a sum below 0 or above the byte range, hence the
// clamp.
[[gnu::always_inline]] inline uint8_t rounded(int sum) {
  return clipped((sum + 128) >> 8);
}

}  // namespace

#define kRowKernel [[gnu::target_clones("avx2", "default")]]

// With neutral chroma (128), y = 16 gives 32768 >> 16 = 0 and y = 235 gives (16711671 + 32768) >>
// 16 = 255. Any change to this arithmetic must be repeated in rgbRowAvx2, which finishes its rows
// here.
kRowKernel void rgbRowPlain(const ColourRow& m, const uint8_t* __restrict y, const uint8_t* __restrict cb,
                            const uint8_t* __restrict cr, int n, uint8_t* __restrict r, uint8_t* __restrict g,
                            uint8_t* __restrict b) {
  const int crv = m.crv, cbu = m.cbu, cgu = m.cgu, cgv = m.cgv;
  for (int j = 0; j < n; ++j) {
    const int u = cb[j] - 128, v = cr[j] - 128, yy = 76309 * (y[j] - 16);
    r[j] = clipped((yy + crv * v + 32768) >> 16);
    g[j] = clipped((yy - cgu * u - cgv * v + 32768) >> 16);
    b[j] = clipped((yy + cbu * u + 32768) >> 16);
  }
}

// Even outputs copy the input and odd ones interpolate halfway to the next sample, reading from
// two before to three after. Across a step from 0 to 255 the odd sample is (128 * 255 + 128) >> 8
// = 128.
kRowKernel void doubleRowMpeg2Plain(const uint8_t* __restrict row, int first, int last,
                                    uint8_t* __restrict out) {
  uint8_t odd[kBlock];
  // start is an absolute index for both row and out, so a call may begin in the middle of a row.
  for (int start = first; start < last; start += kBlock) {
    const int n = std::min(kBlock, last - start);
    const uint8_t* s = row + start;
    for (int j = 0; j < n; ++j)
      odd[j] = rounded(21 * (s[j - 2] + s[j + 3]) - 52 * (s[j - 1] + s[j + 2]) + 159 * (s[j] + s[j + 1]));
    uint8_t* o = out + 2 * start;
    for (int j = 0; j < n; ++j) {
      o[2 * j] = s[j];
      o[2 * j + 1] = odd[j];
    }
  }
}

// Here neither output is a copy: the even one leans towards the previous sample and the odd one,
// with mirrored taps, towards the next. Three samples must be readable on either side of the
// range. If s[j] and those before it are 0 and those after it 255, odd is (54 * 255 + 128) >> 8 =
// 54 and even clamps to 0.
kRowKernel void doubleRowMpeg1(const uint8_t* __restrict row, int first, int last, uint8_t* __restrict out) {
  uint8_t even[kBlock], odd[kBlock];
  for (int start = first; start < last; start += kBlock) {
    const int n = std::min(kBlock, last - start);
    const uint8_t* s = row + start;
    for (int j = 0; j < n; ++j) {
      even[j] =
          rounded(5 * s[j - 3] - 21 * s[j - 2] + 70 * s[j - 1] + 228 * s[j] - 37 * s[j + 1] + 11 * s[j + 2]);
      odd[j] =
          rounded(5 * s[j + 3] - 21 * s[j + 2] + 70 * s[j + 1] + 228 * s[j] - 37 * s[j - 1] + 11 * s[j - 2]);
    }
    uint8_t* o = out + 2 * start;
    for (int j = 0; j < n; ++j) {
      o[2 * j] = even[j];
      o[2 * j + 1] = odd[j];
    }
  }
}

// Several entries of rows may point to the same row, as happens at the plane's edges; this is fine
// because they are only read. out must not overlap any of them.
kRowKernel void filterRowPlain(const uint8_t* const rows[6], const int taps[6], int width,
                               uint8_t* __restrict out) {
  const uint8_t* __restrict r0 = rows[0], * __restrict r1 = rows[1], * __restrict r2 = rows[2];
  const uint8_t* __restrict r3 = rows[3], * __restrict r4 = rows[4], * __restrict r5 = rows[5];
  const int t0 = taps[0], t1 = taps[1], t2 = taps[2], t3 = taps[3], t4 = taps[4], t5 = taps[5];
  for (int x = 0; x < width; ++x)
    out[x] = rounded(t0 * r0[x] + t1 * r1[x] + t2 * r2[x] + t3 * r3[x] + t4 * r4[x] + t5 * r5[x]);
}

#if defined(__x86_64__)

namespace {

// Sixteen samples at a time: the rows widened to 16 bits and paired, each pair's two products
// summed by one multiply-add into 32 bits.
[[gnu::target("avx2")]] void filterRowAvx2(const uint8_t* const rows[6], const int taps[6], int width,
                                           uint8_t* out) {
  __m256i pairs[3];
  for (int k = 0; k < 3; ++k) {
    // Each lane holds two taps as 16-bit halves. The cast to uint16_t stops the sign bits of a
    // negative low tap from overwriting the high one: taps 3 and -16 become 0xFFF00003.
    const uint32_t low = static_cast<uint16_t>(taps[2 * k]), high = static_cast<uint16_t>(taps[2 * k + 1]);
    pairs[k] = _mm256_set1_epi32(static_cast<int>(low | high << 16));
  }
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    // Starting the sums at 128 builds in the rounding term of the plain rule.
    __m256i first = _mm256_set1_epi32(128), second = first;
    for (int k = 0; k < 3; ++k) {
      const __m256i a =
          _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * k] + x)));
      const __m256i b =
          _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * k + 1] + x)));
      first = _mm256_add_epi32(first, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), pairs[k]));
      second = _mm256_add_epi32(second, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), pairs[k]));
    }
    // first holds samples 0-3 and 8-11, second 4-7 and 12-15: the packs restore the order.
    const __m256i words = _mm256_packs_epi32(_mm256_srai_epi32(first, 8), _mm256_srai_epi32(second, 8));
    // Packing words with itself leaves samples 0-7 in the low half and 8-15 in the high half, each
    // stored by its own 8-byte write. The unsigned saturation is the clamp to 0..255.
    const __m256i bytes = _mm256_packus_epi16(words, words);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x + 8), _mm256_extracti128_si256(bytes, 1));
  }
  // A remainder of eight or more takes one half-width step: a width of 45 is done as 32, then 8,
  // then 5 in the plain loop. The 8-byte loads do not read past the row.
  for (; x + 8 <= width; x += 8) {
    __m128i first = _mm_set1_epi32(128), second = first;
    for (int k = 0; k < 3; ++k) {
      const __m128i a = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[2 * k] + x)));
      const __m128i b =
          _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[2 * k + 1] + x)));
      const __m128i pair = _mm256_castsi256_si128(pairs[k]);
      first = _mm_add_epi32(first, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), pair));
      second = _mm_add_epi32(second, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), pair));
    }
    const __m128i words = _mm_packs_epi32(_mm_srai_epi32(first, 8), _mm_srai_epi32(second, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(words, words));
  }
  if (x < width) {
    // The last samples take the plain loop's rule.
    const uint8_t* rest[6];
    // The plain loop counts from 0, so each row pointer has to be advanced to x along with out.
    for (int k = 0; k < 6; ++k) rest[k] = rows[k] + x;
    filterRowPlain(rest, taps, width - x, out + x);
  }
}

// Eight pixels of one plane's sums, in 32-bit lanes, to bytes: (sum + 32768) >> 16, clamped.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i toBytes(__m256i first, __m256i second) {
  const __m256i half = _mm256_set1_epi32(32768);
  // A 32-bit value shifted right by 16 always fits 16 bits, so this pack loses nothing; the clamp
  // to a byte happens in the last pack.
  const __m256i words = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(first, half), 16),
                                           _mm256_srai_epi32(_mm256_add_epi32(second, half), 16));
  // The packs interleave the halves of the two: put the four quarters back in order.
  const __m256i ordered = _mm256_permute4x64_epi64(words, 0xD8);
  return _mm_packus_epi16(_mm256_castsi256_si128(ordered), _mm256_extracti128_si256(ordered, 1));
}

// Loads exactly eight bytes and subtracts the offset in 32 bits, where the result may be negative.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i widened(const uint8_t* p, int offset) {
  return _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))),
                          _mm256_set1_epi32(offset));
}

// Sixteen pixels at a time, in 32-bit lanes as the pixel rule computes.
[[gnu::target("avx2")]] void rgbRowAvx2(const ColourRow& m, const uint8_t* y, const uint8_t* cb,
                                        const uint8_t* cr, int n, uint8_t* r, uint8_t* g, uint8_t* b) {
  const __m256i crv = _mm256_set1_epi32(m.crv), cbu = _mm256_set1_epi32(m.cbu);
  const __m256i cgu = _mm256_set1_epi32(m.cgu), cgv = _mm256_set1_epi32(m.cgv);
  const __m256i gain = _mm256_set1_epi32(76309);
  int j = 0;
  for (; j + 16 <= n; j += 16) {
    __m256i red[2], green[2], blue[2];
    for (int h = 0; h < 2; ++h) {
      const int at = j + 8 * h;
      // The gain 76309, like crv and cbu, does not fit 16 bits, so full 32-bit multiplies are
      // needed instead of the paired multiply-add used by the filters.
      const __m256i yy = _mm256_mullo_epi32(widened(y + at, 16), gain);
      const __m256i u = widened(cb + at, 128), v = widened(cr + at, 128);
      red[h] = _mm256_add_epi32(yy, _mm256_mullo_epi32(crv, v));
      green[h] =
          _mm256_sub_epi32(_mm256_sub_epi32(yy, _mm256_mullo_epi32(cgu, u)), _mm256_mullo_epi32(cgv, v));
      blue[h] = _mm256_add_epi32(yy, _mm256_mullo_epi32(cbu, u));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r + j), toBytes(red[0], red[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g + j), toBytes(green[0], green[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b + j), toBytes(blue[0], blue[1]));
  }
  // The last pixels take the plain loop's rule.
  if (j < n) rgbRowPlain(m, y + j, cb + j, cr + j, n - j, r + j, g + j, b + j);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i sixteen(const uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Sixteen sample pairs at a time: the odd sample's three symmetric sums, within 0..510, paired
// in 16 bits for two multiply-adds (the rounding rides along as a fourth term).
[[gnu::target("avx2")]] void doubleRowMpeg2Avx2(const uint8_t* row, int first, int last, uint8_t* out) {
  // 0xFFCC is -52 as a 16-bit value, so each lane carries the taps 21 and -52.
  const __m256i outerMiddle =
      _mm256_set1_epi32(static_cast<int>((uint32_t{21} & 0xFFFF) | uint32_t{0xFFCC} << 16));
  // The shift binds before the or: the low half is 159 and the high half 1, which multiplies the
  // constant 128 to add the rounding.
  const __m256i innerRound = _mm256_set1_epi32(159 | 1 << 16);
  const __m256i round = _mm256_set1_epi16(128);
  int j = first;
  for (; j + 16 <= last; j += 16) {
    const __m256i outer = _mm256_add_epi16(sixteen(row + j - 2), sixteen(row + j + 3));
    const __m256i middle = _mm256_add_epi16(sixteen(row + j - 1), sixteen(row + j + 2));
    const __m256i inner = _mm256_add_epi16(sixteen(row + j), sixteen(row + j + 1));
    const __m256i low = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(outer, middle), outerMiddle),
                                         _mm256_madd_epi16(_mm256_unpacklo_epi16(inner, round), innerRound));
    const __m256i high =
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(outer, middle), outerMiddle),
                         _mm256_madd_epi16(_mm256_unpackhi_epi16(inner, round), innerRound));
    const __m256i words = _mm256_packs_epi32(_mm256_srai_epi32(low, 8), _mm256_srai_epi32(high, 8));
    const __m256i bytes = _mm256_packus_epi16(words, words);
    // The pack repeats its bytes within each half, so joining the low eight of both halves gives
    // the sixteen odd samples in order.
    const __m128i odd = _mm_unpacklo_epi64(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
    const __m128i even = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j), _mm_unpacklo_epi8(even, odd));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j + 16), _mm_unpackhi_epi8(even, odd));
  }
  // row and out stay unshifted because the plain loop takes absolute positions; advancing them as
  // well would apply j twice.
  if (j < last) doubleRowMpeg2Plain(row, j, last, out);
}

}  // namespace

#else

// Elsewhere the plain loops stand in for the vector ones.
namespace {

// These aliases let the selection below compile unchanged; both candidates are then the same
// function.
constexpr auto doubleRowMpeg2Avx2 = doubleRowMpeg2Plain;
constexpr auto rgbRowAvx2 = rgbRowPlain;
constexpr auto filterRowAvx2 = filterRowPlain;

}  // namespace

#endif

namespace {

// Either candidate may end up running, so each pair must keep the same signature and the same
// results.
const auto kDoubleRowMpeg2 = chosenKernel(doubleRowMpeg2Avx2, doubleRowMpeg2Plain);
const auto kRgbRow = chosenKernel(rgbRowAvx2, rgbRowPlain);
const auto kFilterRow = chosenKernel(filterRowAvx2, filterRowPlain);

}  // namespace

// row must be readable from first - 2 to last + 2. For the range 0 to 360 that is -2 to 362, which
// chroma422To444 provides by repeating the edge samples.
void doubleRowMpeg2(const uint8_t* row, int first, int last, uint8_t* out) {
  kDoubleRowMpeg2(row, first, last, out);
}

// The pointers need no alignment and n may be any length, but the three outputs must not overlap
// the inputs or each other.
void rgbRow(const ColourRow& m, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int n, uint8_t* r,
            uint8_t* g, uint8_t* b) {
  kRgbRow(m, y, cb, cr, n, r, g, b);
}

// taps[k] weights rows[k], so reversing the filter means reversing one of the two orders, as
// chroma420To422 does with its row offsets.
void filterRow(const uint8_t* const rows[6], const int taps[6], int width, uint8_t* out) {
  kFilterRow(rows, taps, width, out);
}

}  // namespace vorn::mpeg
