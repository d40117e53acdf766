// Motion-compensated prediction of one block with half-sample interpolation; positions outside a
// store are clamped to its edge, so no damaged vector reads outside it.
#include "mpeg/recon/predict.h"

#include <algorithm>
#include <cstddef>

namespace vorn::mpeg {

namespace {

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
  switch (hx * 2 + hy) {
    case 0:
      insideKernel<0, 0, Average, W>(s, stride, d, dstride, w, h);
      break;
    case 1:
      insideKernel<0, 1, Average, W>(s, stride, d, dstride, w, h);
      break;
    case 2:
      insideKernel<1, 0, Average, W>(s, stride, d, dstride, w, h);
      break;
    default:
      insideKernel<1, 1, Average, W>(s, stride, d, dstride, w, h);
  }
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

template <bool Clamp>
void dispatch(int hx, int hy, const uint8_t* s, int stride, int sx, int sy, int maxX, int maxY, uint8_t* d,
              int dstride, int w, int h, bool average) {
  switch (hx * 2 + hy) {
    case 0:
      predictKernel<0, 0, Clamp>(s, stride, sx, sy, maxX, maxY, d, dstride, w, h, average);
      break;
    case 1:
      predictKernel<0, 1, Clamp>(s, stride, sx, sy, maxX, maxY, d, dstride, w, h, average);
      break;
    case 2:
      predictKernel<1, 0, Clamp>(s, stride, sx, sy, maxX, maxY, d, dstride, w, h, average);
      break;
    default:
      predictKernel<1, 1, Clamp>(s, stride, sx, sy, maxX, maxY, d, dstride, w, h, average);
  }
}

}  // namespace

void predictBlock(const PlaneRef& src, int srcField, const BlockTarget& dst, int dstField, int w, int h,
                  int x, int y, int dx, int dy, bool average) {
  const bool field = srcField >= 0;
  const uint8_t* s = src.base + (field ? srcField * src.width : 0);
  const int stride = field ? 2 * src.width : src.width;
  const int rows = field ? src.height / 2 : src.height;
  uint8_t* d = dst.base + (dstField >= 0 ? dstField * dst.width : 0);
  const int dstride = dstField >= 0 ? 2 * dst.width : dst.width;
  d += y * dstride + x;
  const int sx = x + (dx >> 1), sy = y + (dy >> 1);
  const int hx = dx & 1, hy = dy & 1;
  const int maxX = src.width - 1, maxY = rows - 1;
  // One test per block: the fast path only when every sample read lies inside the plane.
  const bool within = sx >= 0 && sy >= 0 && sx + w - 1 + hx <= maxX && sy + h - 1 + hy <= maxY;
  if (within) {
    const uint8_t* from = s + static_cast<ptrdiff_t>(sy) * stride + sx;
    if (average) {
      inside<true>(hx, hy, from, stride, d, dstride, w, h);
    } else {
      inside<false>(hx, hy, from, stride, d, dstride, w, h);
    }
  } else {
    dispatch<true>(hx, hy, s, stride, sx, sy, maxX, maxY, d, dstride, w, h, average);
  }
}

}  // namespace vorn::mpeg
