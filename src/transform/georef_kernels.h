// The resampling of one output row of rimage georef: input positions by Horner's rule in double,
// then nearest-neighbour or bilinear samples from a tile buffer of input pixels. The buffer holds
// a rectangle of the input, widened by one pixel, and zeros where that leaves the input, so a
// position's value does not depend on the tile it was computed in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vorn/numeric.h"

namespace vorn {

enum class Resampling { nearest, bilinear };

// A rectangle of one input band, lying within one pixel of the input. Coordinates are input
// scene columns and rows.
template <class T>
struct TileBuffer {
  int64_t x0 = 0, y0 = 0;                        // scene position of data[0]
  int width = 0, height = 0;                     // 0 when the rectangle is empty
  int64_t ix0 = 0, iy0 = 0, ix1 = -1, iy1 = -1;  // the input image's first and last column and row
  std::vector<T> data;                           // row-major, width × height
};

// What the index passes need of a tile, in its own coordinates (the position of data[0] is 0).
struct TileGeometry {
  double x0, y0;              // scene position of data[0]
  double w, h;                // width and height
  double ix0, ix1, iy0, iy1;  // the input image's first and last column and row
  int width;
  int zero;  // index of the four zero samples after the pixels
};

template <class T>
TileGeometry geometryOf(const TileBuffer<T>& tile) {
  return {static_cast<double>(tile.x0),
          static_cast<double>(tile.y0),
          static_cast<double>(tile.width),
          static_cast<double>(tile.height),
          static_cast<double>(tile.ix0 - tile.x0),
          static_cast<double>(tile.ix1 - tile.x0),
          static_cast<double>(tile.iy0 - tile.y0),
          static_cast<double>(tile.iy1 - tile.y0),
          tile.width,
          static_cast<int>(static_cast<int64_t>(tile.width) * tile.height)};
}

// Samples a tile buffer of width × height pixels holds: the pixels, then zeros for a row and
// sixteen samples, so that the neighbours of every index (the last pixel's, or the zero samples
// after the pixels) lie within a 16-byte load from it and from the row below.
inline size_t tileBufferSize(int width, int height) {
  return static_cast<size_t>(width) * (static_cast<size_t>(height) + 1) + 16;
}

// Evaluates the two 1-D polynomials of pairs (count pairs) at t = t0 + (first + i)·step for
// i < n: the input columns into col, the rows into row.
void rowPositions(const CoefficientPair* pairs, int count, double t0, double step, int first, int n,
                  double* col, double* row);

// Whether every position of a run has its four neighbours in the tile; if so, the index of each
// one's upper-left neighbour into at and its weights into fxs and fys (else these are not to be
// used). The vector kernel and its plain twin.
bool heldBilinearIndices(const TileGeometry& g, const double* col, const double* row, int m, int* at,
                         double* fxs, double* fys);
bool heldBilinearIndicesPlain(const TileGeometry& g, const double* col, const double* row, int m, int* at,
                              double* fxs, double* fys);

// The neighbour pairs of byte tile indices at[i] < m, each as the little-endian word of the
// sample and the one after it: data[at[i]] and data[at[i] + 1] into top[i], the two below them
// (stride further) into bottom[i]. The vector kernel and its plain twin.
void fetchBytePairs(const uint8_t* data, int stride, const int* at, int m, uint32_t* top, uint32_t* bottom);
void fetchBytePairsPlain(const uint8_t* data, int stride, const int* at, int m, uint32_t* top,
                         uint32_t* bottom);

// The bilinear bytes of m positions whose neighbours all lie in the tile, from their neighbour
// pairs (as fetchBytePairs gives them) and weights. The vector kernel and its plain twin, which
// blends in double as defined; the kernel gives the same bytes.
void blendHeldBytes(const uint32_t* top, const uint32_t* bottom, const double* fxs, const double* fys, int m,
                    uint8_t* out);
void blendHeldBytesPlain(const uint32_t* top, const uint32_t* bottom, const double* fxs, const double* fys,
                         int m, uint8_t* out);

// Resamples n positions into out. A position whose samples all lie outside the input gives 0
// (as do positions that are not finite); one inside the input whose samples the buffer lacks
// keeps the value out holds. Byte outputs round halves away from zero and clamp to 0 … 255.
void resampleRow(const TileBuffer<uint8_t>& tile, Resampling method, const double* col, const double* row,
                 int n, uint8_t* out);
void resampleRow(const TileBuffer<uint8_t>& tile, Resampling method, const double* col, const double* row,
                 int n, float* out);
void resampleRow(const TileBuffer<float>& tile, Resampling method, const double* col, const double* row,
                 int n, float* out);

}  // namespace vorn
