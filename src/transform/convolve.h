// The row kernels of convolution. Each output column gets its terms in the order the run
// defines (window rows outer, columns inner), so vectorising across columns keeps every sum
// bit for bit.
#pragma once

#include <cstdint>
#include <span>

namespace vorn {

// out[k] = Σ_m Σ_d w[m·nx + d] · rows[m][k + d], in single precision, m outer, d inner. Each of
// the ny rows holds columns + nx − 1 samples, padded so rows[m][k + d] is the window's pixel.
// twins[m] holds the samples of rows[m] again (it may be rows[m] itself); the vector kernel loads
// from both, and runs fastest where rows[m] lies on 64 bytes and twins[m] 32 bytes past them.
void correlateRow(const float* const* rows, const float* const* twins, const float* w, int nx, int ny,
                  int columns, float* out);

// The same sums rounded as a byte image stores them (halves up, saturated to 0 … 255, NaN to 0).
void correlateRowToBytes(const float* const* rows, const float* const* twins, const float* w, int nx, int ny,
                         int columns, uint8_t* out);

// The two above as the AVX2 kernels and as their plain twins, which the entries choose between.
void correlateRowAvx2(const float* const* rows, const float* const* twins, const float* w, int nx, int ny,
                      int columns, float* out);
void correlateRowPlain(const float* const* rows, const float* const* twins, const float* w, int nx, int ny,
                       int columns, float* out);
void correlateRowToBytesAvx2(const float* const* rows, const float* const* twins, const float* w, int nx,
                             int ny, int columns, uint8_t* out);
void correlateRowToBytesPlain(const float* const* rows, const float* const* twins, const float* w, int nx,
                              int ny, int columns, uint8_t* out);

// The sums of columns k0 … columns − 1 of correlateRow into out[0] onwards, one tap at a time
// over them in the same order (the columns after the kernels' last whole block).
void correlateTail(const float* const* rows, const float* w, int nx, int ny, int k0, int columns, float* out);

// rr[k] = Σ_j rw[j] · row[k + j], accumulated in double and stored as float (the row pass of a
// separable kernel); acc is scratch of columns doubles.
void rowKernel(const float* row, const float* rw, int nx, int columns, double* acc, float* rr);

// out[k] = Σ_m cw[m] · rr[m][k] in single precision, m from the oldest row.
void columnKernel(const float* const* rr, const float* cw, int ny, int columns, float* out);

// The local contrast stretch of an nx × ny window: c + 2.5·(c − mean)/√variance where the
// variance is positive, else c, with c the window's centre (rows[ny/2][k + nx/2]).
void dynamicRow(const float* const* rows, int nx, int ny, int columns, float* out);

// The median of the nx × ny window (the mean of the middle two for an even count); scratch
// holds nx·ny floats.
void medianRow(const float* const* rows, int nx, int ny, int columns, float* scratch, float* out);

}  // namespace vorn
