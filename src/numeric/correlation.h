// Statistics of byte samples, the squared correlation of two byte arrays, the template search
// built on it, and the per-band regression that ends in 256-entry lookup tables.
#pragma once

#include <cstdint>
#include <span>

namespace vorn {

// The squared correlation Sab² / (Saa·Sbb) with double sums; 0 when either spread is 0.
double squaredCorrelation(std::span<const uint8_t> a, std::span<const uint8_t> b);

struct TemplateMatch {
  float score = 0;
  int row = 0;
  int column = 0;
};
// Scores every window position, rows outer and columns inner; the first strictly greater
// score wins, from 0.
TemplateMatch searchTemplate(std::span<const uint8_t> image, int rows, int columns,
                             std::span<const uint8_t> pattern, int patternRows, int patternColumns);
// The same search with columns outer and rows inner, from running window sums.
TemplateMatch searchTemplateByColumns(std::span<const uint8_t> image, int rows, int columns,
                                      std::span<const uint8_t> pattern, int patternRows, int patternColumns);

// lut[i] = the polynomial at i, rounded, clamped to 0 … 255.
void buildLookupTable(std::span<const double> coef, int degree, std::span<uint8_t> lut);

}  // namespace vorn
