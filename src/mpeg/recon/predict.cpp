// Motion-compensated prediction of one block with half-sample interpolation; positions outside a
// store are clamped to its edge, so no damaged vector reads outside it.
#include "mpeg/recon/predict.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn::mpeg {

namespace {

// Runs kernel.operator()<HalfX, HalfY>() for the interpolation case of the half-sample flags, so
// that each case is a loop of its own and the flags are tested once a block.
template <class Kernel>
[[gnu::always_inline]] inline void byCase(int hx, int hy, const Kernel& kernel) {
  switch (hx * 2 + hy) {
    case 0:
      kernel.template operator()<0, 0>();
      break;
    case 1:
      kernel.template operator()<0, 1>();
      break;
    case 2:
      kernel.template operator()<1, 0>();
      break;
    default:
      kernel.template operator()<1, 1>();
  }
}

// Source sample access for one of the four interpolation cases; Clamp selects the edge-safe path.
template <int HalfX, int HalfY, bool Clamp>
void predictKernel(const uint8_t* s, int stride, int sx, int sy, int maxX, int maxY, uint8_t* d, int dstride,
                   int w, int h, bool average) {
  auto at = [&](int col, int row) -> int {
    if constexpr (Clamp) {
      col = std::clamp(col, 0, maxX);
      row = std::clamp(row, 0, maxY);
    }
    return s[row * stride + col];
  };
  for (int j = 0; j < h; ++j) {
    uint8_t* out = d + j * dstride;
    for (int i = 0; i < w; ++i) {
      const int cx = sx + i, cy = sy + j;
      int v;
      if constexpr (HalfX == 0 && HalfY == 0) {
        v = at(cx, cy);
      } else if constexpr (HalfX == 1 && HalfY == 0) {
        v = (at(cx, cy) + at(cx + 1, cy) + 1) >> 1;
      } else if constexpr (HalfX == 0 && HalfY == 1) {
        v = (at(cx, cy) + at(cx, cy + 1) + 1) >> 1;
      } else {
        v = (at(cx, cy) + at(cx + 1, cy) + at(cx, cy + 1) + at(cx + 1, cy + 1) + 2) >> 2;
      }
      out[i] = static_cast<uint8_t>(average ? (out[i] + v + 1) >> 1 : v);
    }
  }
}

// The path of blocks that lie wholly inside the plane: row pointers, no test per sample. A width
// known at compile time (the 16 and 8 of every macroblock) lets the row loop become a few vector
// operations.
template <int HalfX, int HalfY, bool Average, int W>
void insideKernel(const uint8_t* s, int stride, uint8_t* d, int dstride, int width, int h) {
  const int w = W > 0 ? W : width;
  for (int j = 0; j < h; ++j) {
    const uint8_t* a = s + static_cast<ptrdiff_t>(j) * stride;
    const uint8_t* b = HalfY ? a + stride : a;
    uint8_t* out = d + static_cast<ptrdiff_t>(j) * dstride;
    for (int i = 0; i < w; ++i) {
      int v;
      if constexpr (HalfX == 0 && HalfY == 0) {
        v = a[i];
      } else if constexpr (HalfY == 0) {
        v = (a[i] + a[i + 1] + 1) >> 1;
      } else if constexpr (HalfX == 0) {
        v = (a[i] + b[i] + 1) >> 1;
      } else {
        v = (a[i] + a[i + 1] + b[i] + b[i + 1] + 2) >> 2;
      }
      if constexpr (Average) v = (out[i] + v + 1) >> 1;
      out[i] = static_cast<uint8_t>(v);
    }
  }
}

template <bool Average, int W>
void insideOf(int hx, int hy, const uint8_t* s, int stride, uint8_t* d, int dstride, int w, int h) {
  byCase(hx, hy, [&]<int X, int Y>() { insideKernel<X, Y, Average, W>(s, stride, d, dstride, w, h); });
}

template <bool Average>
void inside(int hx, int hy, const uint8_t* s, int stride, uint8_t* d, int dstride, int w, int h) {
  if (w == 16) {
    insideOf<Average, 16>(hx, hy, s, stride, d, dstride, w, h);
  } else if (w == 8) {
    insideOf<Average, 8>(hx, hy, s, stride, d, dstride, w, h);
  } else {
    insideOf<Average, 0>(hx, hy, s, stride, d, dstride, w, h);
  }
}

#if defined(__SSE2__)

// The same predictions on 16 bytes at once, in byte averages: (a + b + 1) >> 1 is the rounding-up
// average itself. The four-sample value (a + b + c + d + 2) >> 2 is the average of the two pair
// averages s and t, one less where s + t is odd and a pair sum was odd: with a + b = 2s - e1 and
// c + d = 2t - e2, the quarter of 2(s + t) + 2 - e1 - e2 drops below the average of s and t
// exactly then.
struct VectorRow {
  __m128i mean;  // the horizontal average (or the samples themselves)
  __m128i odd;   // the low bit of a horizontal pair sum
};

template <int HalfX, int W>
[[gnu::always_inline]] inline __m128i loadRows(const uint8_t* p, ptrdiff_t stride) {
  if constexpr (W == 16) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + HalfX));
  } else {
    // Two 8-sample rows side by side.
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + HalfX));
    const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride + HalfX));
    return _mm_unpacklo_epi64(lo, hi);
  }
}

template <int HalfX, int W>
[[gnu::always_inline]] inline VectorRow vectorRow(const uint8_t* p, ptrdiff_t stride) {
  const __m128i a = loadRows<0, W>(p, stride);
  if constexpr (HalfX == 0) {
    return {a, _mm_setzero_si128()};
  } else {
    const __m128i b = loadRows<1, W>(p, stride);
    return {_mm_avg_epu8(a, b), _mm_xor_si128(a, b)};
  }
}

template <int HalfX>
[[gnu::always_inline]] inline __m128i vertical(const VectorRow& p, const VectorRow& q) {
  const __m128i mean = _mm_avg_epu8(p.mean, q.mean);
  if constexpr (HalfX == 0) return mean;
  const __m128i low = _mm_and_si128(_mm_and_si128(_mm_or_si128(p.odd, q.odd), _mm_xor_si128(p.mean, q.mean)),
                                    _mm_set1_epi8(1));
  return _mm_sub_epi8(mean, low);
}

template <bool Average, int W>
[[gnu::always_inline]] inline void storeRows(uint8_t* out, ptrdiff_t dstride, __m128i v) {
  if constexpr (W == 16) {
    auto* to = reinterpret_cast<__m128i*>(out);
    if constexpr (Average) v = _mm_avg_epu8(_mm_loadu_si128(to), v);
    _mm_storeu_si128(to, v);
  } else {
    auto* first = reinterpret_cast<__m128i*>(out);
    auto* second = reinterpret_cast<__m128i*>(out + dstride);
    if constexpr (Average)
      v = _mm_avg_epu8(_mm_unpacklo_epi64(_mm_loadl_epi64(first), _mm_loadl_epi64(second)), v);
    _mm_storel_epi64(first, v);
    _mm_storel_epi64(second, _mm_unpackhi_epi64(v, v));
  }
}

// The prediction of one source, a row (W 16) or two rows (W 8) a step; HalfY carries the
// horizontal averages of the row below from one 16-wide step to the next.
template <int HalfX, int HalfY, int W>
struct VectorSource {
  const uint8_t* s;
  ptrdiff_t stride;
  VectorRow above{};

  VectorSource(const uint8_t* from, ptrdiff_t step) : s(from), stride(step) {
    if constexpr (HalfY != 0 && W == 16) above = vectorRow<HalfX, W>(s, stride);
  }
  // Row j (W 16), or rows j and j + 1 (W 8), of the prediction; steps come in order from 0.
  [[gnu::always_inline]] __m128i rows(int j) {
    const uint8_t* row = s + j * stride;
    if constexpr (HalfY == 0) {
      return vectorRow<HalfX, W>(row, stride).mean;
    } else if constexpr (W == 16) {
      const VectorRow below = vectorRow<HalfX, W>(row + stride, stride);
      const __m128i v = vertical<HalfX>(above, below);
      above = below;
      return v;
    } else {
      return vertical<HalfX>(vectorRow<HalfX, W>(row, stride), vectorRow<HalfX, W>(row + stride, stride));
    }
  }
};

// W is 16 (a row a step) or 8 (two rows a step, h even); every sample read lies inside the plane.
// H is the height when known at compile time (the loop then unrolls), else 0 and h gives it.
template <int HalfX, int HalfY, bool Average, int W, int H = 0>
void vectorKernel(const uint8_t* s, ptrdiff_t stride, uint8_t* d, ptrdiff_t dstride, int h) {
  constexpr int kRows = W == 16 ? 1 : 2;
  const int height = H > 0 ? H : h;
  VectorSource<HalfX, HalfY, W> source(s, stride);
  for (int j = 0; j < height; j += kRows) storeRows<Average, W>(d + j * dstride, dstride, source.rows(j));
}

// Two sources averaged as (p + q + 1) >> 1, the destination written once.
template <int FX, int FY, int BX, int BY, int W, int H>
void pairKernel(const uint8_t* f, ptrdiff_t fstride, const uint8_t* b, ptrdiff_t bstride, uint8_t* d,
                ptrdiff_t dstride) {
  constexpr int kRows = W == 16 ? 1 : 2;
  VectorSource<FX, FY, W> first(f, fstride);
  VectorSource<BX, BY, W> second(b, bstride);
  for (int j = 0; j < H; j += kRows)
    storeRows<false, W>(d + j * dstride, dstride, _mm_avg_epu8(first.rows(j), second.rows(j)));
}

template <bool Average, int W>
void vectorOf(int hx, int hy, const uint8_t* s, ptrdiff_t stride, uint8_t* d, ptrdiff_t dstride, int h) {
  byCase(hx, hy, [&]<int X, int Y>() { vectorKernel<X, Y, Average, W>(s, stride, d, dstride, h); });
}

// The vector kernels where the block is 16 wide, or 8 wide with an even height; false otherwise.
template <bool Average>
bool vectorInside(int hx, int hy, const uint8_t* s, int stride, uint8_t* d, int dstride, int w, int h) {
  if (w == 16) {
    vectorOf<Average, 16>(hx, hy, s, stride, d, dstride, h);
    return true;
  }
  if (w == 8 && h % 2 == 0) {
    vectorOf<Average, 8>(hx, hy, s, stride, d, dstride, h);
    return true;
  }
  return false;
}

// The kernels of the block sizes of macroblocks (widths 16 and 8, heights 16, 8 and 4), each with
// its size fixed, by interpolation case: one table look-up a block in place of the tests.
using SingleKernel = void (*)(const uint8_t*, ptrdiff_t, uint8_t*, ptrdiff_t, int);
using PairKernel = void (*)(const uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, uint8_t*, ptrdiff_t);

constexpr int kSizes = 6;  // 16 x 16, 16 x 8, 16 x 4, 8 x 16, 8 x 8, 8 x 4

// The table index of a block size, or -1 for a size without fixed kernels.
int sizeIndex(int w, int h) {
  const int row = w == 16 ? 0 : w == 8 ? 3 : -1;
  const int column = h == 16 ? 0 : h == 8 ? 1 : h == 4 ? 2 : -1;
  return row < 0 || column < 0 ? -1 : row + column;
}

template <int Size>
constexpr int widthOf = Size < 3 ? 16 : 8;
template <int Size>
constexpr int heightOf = 16 >> (Size % 3);

struct SingleKernels {
  SingleKernel k[2][kSizes][4];  // [average][size][2 hx + hy]
};
struct PairKernels {
  PairKernel k[kSizes][4][4];  // [size][forward case][backward case]
};

template <int Size, int C>
constexpr void fillSingle(SingleKernels& t) {
  constexpr int X = C >> 1, Y = C & 1;
  t.k[0][Size][C] = vectorKernel<X, Y, false, widthOf<Size>, heightOf<Size>>;
  t.k[1][Size][C] = vectorKernel<X, Y, true, widthOf<Size>, heightOf<Size>>;
}

template <int Size, int F, int B>
constexpr void fillPair(PairKernels& t) {
  constexpr int FX = F >> 1, FY = F & 1, BX = B >> 1, BY = B & 1;
  t.k[Size][F][B] = pairKernel<FX, FY, BX, BY, widthOf<Size>, heightOf<Size>>;
}

template <int... N>
constexpr SingleKernels singleKernels(std::integer_sequence<int, N...>) {
  SingleKernels t{};
  (fillSingle<N / 4, N % 4>(t), ...);
  return t;
}

template <int... N>
constexpr PairKernels pairKernels(std::integer_sequence<int, N...>) {
  PairKernels t{};
  (fillPair<N / 16, (N / 4) % 4, N % 4>(t), ...);
  return t;
}

constexpr SingleKernels kSingle = singleKernels(std::make_integer_sequence<int, kSizes * 4>{});
constexpr PairKernels kPair = pairKernels(std::make_integer_sequence<int, kSizes * 16>{});

SingleKernel singleKernelFor(bool average, int w, int h, int hx, int hy) {
  const int size = sizeIndex(w, h);
  return size < 0 ? nullptr : kSingle.k[average ? 1 : 0][size][hx * 2 + hy];
}

PairKernel pairKernelFor(int w, int h, int fx, int fy, int bx, int by) {
  const int size = sizeIndex(w, h);
  return size < 0 ? nullptr : kPair.k[size][fx * 2 + fy][bx * 2 + by];
}

#else

template <bool Average>
bool vectorInside(int, int, const uint8_t*, int, uint8_t*, int, int, int) {
  return false;
}

using SingleKernel = void (*)(const uint8_t*, ptrdiff_t, uint8_t*, ptrdiff_t, int);
using PairKernel = void (*)(const uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, uint8_t*, ptrdiff_t);

SingleKernel singleKernelFor(bool, int, int, int, int) {
  return nullptr;
}

PairKernel pairKernelFor(int, int, int, int, int, int) {
  return nullptr;
}

#endif

template <bool Clamp>
void dispatch(int hx, int hy, const uint8_t* s, int stride, int sx, int sy, int maxX, int maxY, uint8_t* d,
              int dstride, int w, int h, bool average) {
  byCase(hx, hy, [&]<int X, int Y>() {
    predictKernel<X, Y, Clamp>(s, stride, sx, sy, maxX, maxY, d, dstride, w, h, average);
  });
}

// Where a block reads one plane: its first sample, the row step, the half-sample flags, and
// whether every sample it reads lies inside the plane (one test per block).
struct Place {
  const uint8_t* plane;  // the frame or field's first row
  ptrdiff_t stride;
  int sx, sy, hx, hy, maxX, maxY;
  bool within;
  const uint8_t* first() const { return plane + static_cast<ptrdiff_t>(sy) * stride + sx; }
};

Place placeOf(const PlaneRef& src, int srcField, int w, int h, int x, int y, int dx, int dy) {
  const bool field = srcField >= 0;
  Place p;
  p.plane = src.base + (field ? srcField * src.width : 0);
  p.stride = field ? 2 * src.width : src.width;
  p.sx = x + (dx >> 1);
  p.sy = y + (dy >> 1);
  p.hx = dx & 1;
  p.hy = dy & 1;
  p.maxX = src.width - 1;
  p.maxY = (field ? src.height / 2 : src.height) - 1;
  p.within = p.sx >= 0 && p.sy >= 0 && p.sx + w - 1 + p.hx <= p.maxX && p.sy + h - 1 + p.hy <= p.maxY;
  return p;
}

uint8_t* targetOf(const BlockTarget& dst, int dstField, int x, int y, ptrdiff_t& dstride) {
  dstride = dstField >= 0 ? 2 * dst.width : dst.width;
  return dst.base + (dstField >= 0 ? dstField * dst.width : 0) + y * dstride + x;
}

template <bool Vector>
void predictFrom(const PlaneRef& src, int srcField, const BlockTarget& dst, int dstField, int w, int h, int x,
                 int y, int dx, int dy, bool average) {
  const Place p = placeOf(src, srcField, w, h, x, y, dx, dy);
  ptrdiff_t dstride;
  uint8_t* d = targetOf(dst, dstField, x, y, dstride);
  const int stride = static_cast<int>(p.stride), outStride = static_cast<int>(dstride);
  if (p.within) {
    const uint8_t* from = p.first();
    if (average) {
      if (!Vector || !vectorInside<true>(p.hx, p.hy, from, stride, d, outStride, w, h)) {
        inside<true>(p.hx, p.hy, from, stride, d, outStride, w, h);
      }
    } else if (!Vector || !vectorInside<false>(p.hx, p.hy, from, stride, d, outStride, w, h)) {
      inside<false>(p.hx, p.hy, from, stride, d, outStride, w, h);
    }
  } else {
    dispatch<true>(p.hx, p.hy, p.plane, stride, p.sx, p.sy, p.maxX, p.maxY, d, outStride, w, h, average);
  }
}

// The block of plane c of a macroblock's w x h luminance block at (x, y) with vector (dx, dy):
// chroma halves them across for 4:2:0 and 4:2:2 and down for 4:2:0 (vectors toward zero).
struct PlaneBlock {
  int w, h, x, y;
};

PlaneBlock planeBlock(const Geometry& g, int c, int w, int h, int x, int y) {
  if (c == 0) return {w, h, x, y};
  const bool across = g.chromaFormat != 3, down = g.chromaFormat == 1;
  return {across ? w / 2 : w, down ? h / 2 : h, across ? x / 2 : x, down ? y / 2 : y};
}

Motion planeMotion(const Geometry& g, int c, const Motion& m) {
  if (c == 0) return m;
  const bool across = g.chromaFormat != 3, down = g.chromaFormat == 1;
  return {m.ref, m.field, across ? m.dx / 2 : m.dx, down ? m.dy / 2 : m.dy};
}

PlaneRef planeOf(const Geometry& g, const FrameStore& f, int c) {
  return {f.plane(c), g.planeWidth(c), g.planeHeight(c)};
}

}  // namespace

void predictBlock(const PlaneRef& src, int srcField, const BlockTarget& dst, int dstField, int w, int h,
                  int x, int y, int dx, int dy, bool average) {
  predictFrom<true>(src, srcField, dst, dstField, w, h, x, y, dx, dy, average);
}

void predictBlockPlain(const PlaneRef& src, int srcField, const BlockTarget& dst, int dstField, int w, int h,
                       int x, int y, int dx, int dy, bool average) {
  predictFrom<false>(src, srcField, dst, dstField, w, h, x, y, dx, dy, average);
}

namespace {

// Where the two plane groups of a macroblock (luminance; both chroma planes, which share their
// geometry) read and write: offsets into the planes of the stores, their row steps and whether
// every sample read lies inside. Worked out for both groups before any kernel runs, so that
// nothing of it waits on a kernel's return.
struct GroupPlace {
  ptrdiff_t from, to, stride, dstride;
  int w, h, hx, hy;
  bool within;
};

[[gnu::always_inline]] inline GroupPlace groupPlace(const Geometry& g, int c, const Motion& m,
                                                    FrameStore& dst, int dstField, int w, int h, int x,
                                                    int y) {
  const PlaneBlock b = planeBlock(g, c, w, h, x, y);
  const Motion v = planeMotion(g, c, m);
  const PlaneRef src = planeOf(g, *m.ref, c);
  const Place p = placeOf(src, m.field, b.w, b.h, b.x, b.y, v.dx, v.dy);
  GroupPlace out;
  out.from = p.within ? p.first() - src.base : 0;  // only a block inside is read through it
  out.stride = p.stride;
  out.to = targetOf({dst.plane(c), src.width}, dstField, b.x, b.y, out.dstride) - dst.plane(c);
  out.w = b.w;
  out.h = b.h;
  out.hx = p.hx;
  out.hy = p.hy;
  out.within = p.within;
  return out;
}

}  // namespace

// Plane 0, then planes 1 and 2 together: the two chroma planes share their geometry, so one
// block's place and kernel serve both.
void predictMacroblock(const Geometry& g, const Motion& m, FrameStore& dst, int dstField, int w, int h, int x,
                       int y, bool average) {
  const GroupPlace luma = groupPlace(g, 0, m, dst, dstField, w, h, x, y);
  const GroupPlace chroma = groupPlace(g, 1, m, dst, dstField, w, h, x, y);
  const SingleKernel lumaKernel =
      luma.within ? singleKernelFor(average, luma.w, luma.h, luma.hx, luma.hy) : nullptr;
  const SingleKernel chromaKernel =
      chroma.within ? singleKernelFor(average, chroma.w, chroma.h, chroma.hx, chroma.hy) : nullptr;
  if (lumaKernel != nullptr && chromaKernel != nullptr) {
    const FrameStore& ref = *m.ref;
    lumaKernel(ref.plane(0) + luma.from, luma.stride, dst.plane(0) + luma.to, luma.dstride, luma.h);
    chromaKernel(ref.plane(1) + chroma.from, chroma.stride, dst.plane(1) + chroma.to, chroma.dstride,
                 chroma.h);
    chromaKernel(ref.plane(2) + chroma.from, chroma.stride, dst.plane(2) + chroma.to, chroma.dstride,
                 chroma.h);
    return;
  }
  for (int k = 0; k < 3; ++k) {
    const PlaneBlock b = planeBlock(g, k, w, h, x, y);
    const Motion v = planeMotion(g, k, m);
    predictBlock(planeOf(g, *m.ref, k), m.field, {dst.plane(k), g.planeWidth(k)}, dstField, b.w, b.h, b.x,
                 b.y, v.dx, v.dy, average);
  }
}

void predictMacroblockPair(const Geometry& g, const Motion& forward, const Motion& backward, FrameStore& dst,
                           int dstField, int w, int h, int x, int y) {
  const GroupPlace fl = groupPlace(g, 0, forward, dst, dstField, w, h, x, y);
  const GroupPlace fc = groupPlace(g, 1, forward, dst, dstField, w, h, x, y);
  const GroupPlace bl = groupPlace(g, 0, backward, dst, dstField, w, h, x, y);
  const GroupPlace bc = groupPlace(g, 1, backward, dst, dstField, w, h, x, y);
  const PairKernel lumaKernel =
      fl.within && bl.within ? pairKernelFor(fl.w, fl.h, fl.hx, fl.hy, bl.hx, bl.hy) : nullptr;
  const PairKernel chromaKernel =
      fc.within && bc.within ? pairKernelFor(fc.w, fc.h, fc.hx, fc.hy, bc.hx, bc.hy) : nullptr;
  if (lumaKernel != nullptr && chromaKernel != nullptr) {
    const FrameStore& f = *forward.ref;
    const FrameStore& r = *backward.ref;
    lumaKernel(f.plane(0) + fl.from, fl.stride, r.plane(0) + bl.from, bl.stride, dst.plane(0) + fl.to,
               fl.dstride);
    for (int k = 1; k < 3; ++k)
      chromaKernel(f.plane(k) + fc.from, fc.stride, r.plane(k) + bc.from, bc.stride, dst.plane(k) + fc.to,
                   fc.dstride);
    return;
  }
  for (int k = 0; k < 3; ++k) {
    const PlaneBlock b = planeBlock(g, k, w, h, x, y);
    const Motion f = planeMotion(g, k, forward), r = planeMotion(g, k, backward);
    const BlockTarget target{dst.plane(k), g.planeWidth(k)};
    predictBlock(planeOf(g, *forward.ref, k), f.field, target, dstField, b.w, b.h, b.x, b.y, f.dx, f.dy,
                 false);
    predictBlock(planeOf(g, *backward.ref, k), r.field, target, dstField, b.w, b.h, b.x, b.y, r.dx, r.dy,
                 true);
  }
}

}  // namespace vorn::mpeg
