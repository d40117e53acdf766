// The in-place radix-2 complex Fourier transform with its twiddle tables, and the two drivers
// that transform the rows of a block and the columns of a strip with the spectrum centred.
#pragma once

#include <span>
#include <vector>

namespace vorn {

// Cosines and sines for one sign (+1 forward, -1 inverse): entry k - 1 holds cos and sin of
// 2·sign·π / k for k = 1 … count.
struct FftTables {
  int sign = 1;
  std::vector<double> cosines;
  std::vector<double> sines;
};

// Fills the two tables (each of at least count entries); returns count + 1.
int buildFftTables(int count, int sign, std::span<double> cosines, std::span<double> sines);
FftTables makeFftTables(int count, int sign);

bool isPowerOfTwo(long long n);

// Rows or columns that the drivers transform together, one per lane of the butterfly loops.
constexpr int kFftLanes = 16;

// Transforms n complex samples (2n floats, real and imaginary interleaved) in place. dir > 0 is
// forward, X(k) = Σ x(t)·exp(+2πi·tk/n); dir ≤ 0 is inverse and divides by n. The tables must be
// built for the sign dir and hold at least n entries. n must be a power of two (Failure otherwise).
void fftTransform(std::span<float> data, int n, int dir, std::span<const double> cosines,
                  std::span<const double> sines);

// Transforms each of the rows rows of n samples of a row-major block; the zero frequency of a
// forward result lies at n/2 and an inverse transform expects it there.
void fftRows(std::span<float> block, int rows, int n, int dir, const FftTables& tables);
// fftRows of rows of real values: row r holds its n values in the first n of its 2n floats, and
// ends as fftRows ends the row of samples (value, 0).
void fftRealRows(std::span<float> block, int rows, int n, int dir, const FftTables& tables);

// Transforms each of the columns of a strip of rows × columns samples (row-major). A column is
// taken from the bottom row upwards as time 0, 1, …; its forward result is written top-down with
// the zero frequency at row rows/2, and the inverse pass undoes both.
void fftColumns(std::span<float> strip, int rows, int columns, int dir, const FftTables& tables);

}  // namespace vorn
