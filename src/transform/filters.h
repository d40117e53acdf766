// Frequency-domain filters on centred spectra: bell (low pass), high pass and notch, each in a
// 2-D form and along rows or columns only, chosen from the exported table fltrSuite.
#pragma once

#include <optional>
#include <string_view>

#include "vorn/filters.h"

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
