// Frequency-domain filters on centred spectra: bell (low pass), high pass and notch, each in a
// 2-D form and along rows or columns only, chosen from the exported table fltrSuite.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

extern "C" {

// One filter run's parameters; radii and centre in samples, angle in degrees.
typedef struct FilterParams {
  int32_t rows, cols;  // of the whole spectrum
  float angle;         // rotation of the 2-D forms
  float cx, cy;        // centre
  float r;             // radius (the mean of rx and ry when both are given)
  float n;             // exponent
  float rx, ry;        // radii along the rotated axes
  float amp;           // strength of high and notch
} FilterParams;

// Multiplies the samples of a block (nRows rows of nCols complex samples at firstRow, firstCol of
// the spectrum) by the filter's transfer value.
typedef void (*FilterFunction)(const FilterParams* params, float* data, int firstCol, int nCols, int firstRow,
                               int nRows);

// fbell, xfbell, yfbell, high, xhigh, yhigh, notch, xnotch, ynotch: entry 3 · filter + form.
[[gnu::visibility("default")]] extern const FilterFunction fltrSuite[9];

void fbell(const FilterParams*, float*, int, int, int, int);
void xfbell(const FilterParams*, float*, int, int, int, int);
void yfbell(const FilterParams*, float*, int, int, int, int);
void high(const FilterParams*, float*, int, int, int, int);
void xhigh(const FilterParams*, float*, int, int, int, int);
void yhigh(const FilterParams*, float*, int, int, int, int);
void notch(const FilterParams*, float*, int, int, int, int);
void xnotch(const FilterParams*, float*, int, int, int, int);
void ynotch(const FilterParams*, float*, int, int, int, int);
// The 2-D notch without rotation.
void notch0(const FilterParams*, float*, int, int, int, int);
}

namespace vorn {

enum FilterKind { kBell = 0, kHigh = 1, kNotch = 2 };
enum FilterForm { kForm2D = 0, kFormRows = 1, kFormColumns = 2 };

struct FilterChoice {
  int kind = kBell;
  FilterParams params{};
};

// Reads a filter text ("bell,r,n", "bell,rx,ry,n", "high,r,n,amp", "high,rx,ry,n,amp",
// "notch,r,n,amp,x,y", "notch,rx,ry,n,amp,x,y") for a spectrum of rows × cols; none when the
// name, the count of numbers or a radius is not valid.
std::optional<FilterChoice> parseFilter(std::string_view text, int rows, int cols, float angle);

// The form of filter for data of an FFT type under an operation that leads to an FFT type 3 or
// 4 (rowsOnly: XRI, XPP, XX; columnsOnly: YRI, YPP, YY); none for a type outside 1 … 8.
std::optional<int> filterForm(int fftType, bool rowsOnly, bool columnsOnly);

}  // namespace vorn
