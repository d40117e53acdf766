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

// Samples a tile buffer of width × height pixels holds.
inline size_t tileBufferSize(int width, int height) {
  return static_cast<size_t>(width) * (static_cast<size_t>(height) + 1) + 2;
}

// Evaluates the two 1-D polynomials of pairs (count pairs) at t = t0 + (first + i)·step for
// i < n: the input columns into col, the rows into row.
void rowPositions(const CoefficientPair* pairs, int count, double t0, double step, int first, int n,
                  double* col, double* row);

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
