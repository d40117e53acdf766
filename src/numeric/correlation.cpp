// Correlation of byte samples: window sums, the squared correlation of two arrays, the template
// search built on it and the regression that ends in lookup tables.
#include "numeric/correlation.h"

#include <algorithm>
#include <new>
#include <vector>

#include "numeric/lsq.h"
#include "vorn/numeric.h"

namespace vorn {
namespace {

// Both totals are 64-bit because squares grow fast: at 255² = 65025 a signed 32-bit total would
// overflow after 33,025 pixels.
struct WindowSums {
  int64_t sum = 0;
  int64_t squares = 0;
};

// Sums the h × w window whose top left pixel is (row, column). The caller must keep the window
// inside the image, as nothing is checked here. With h = 1 it gives the single rows that
// searchTemplateByColumns slides by.
WindowSums windowSums(std::span<const uint8_t> image, int columns, int row, int column, int h, int w) {
  WindowSums s;
  for (int i = 0; i < h; ++i) {
    const uint8_t* p = image.data() + static_cast<size_t>(row + i) * columns + column;
    for (int j = 0; j < w; ++j) {
      s.sum += p[j];
      s.squares += p[j] * p[j];
    }
  }
  return s;
}

int64_t crossSum(std::span<const uint8_t> image, int columns, int row, int column,
                 std::span<const uint8_t> pattern, int h, int w) {
  int64_t sum = 0;
  for (int i = 0; i < h; ++i) {
    const uint8_t* p = image.data() + static_cast<size_t>(row + i) * columns + column;
    const uint8_t* q = pattern.data() + static_cast<size_t>(i) * w;
    for (int j = 0; j < w; ++j) sum += p[j] * q[j];
  }
  return sum;
}

// Also guarantees that the loop bounds rows − h and columns − w of both searches are not negative.
bool searchable(int rows, int columns, int h, int w) {
  return h > 0 && w > 0 && h <= rows && w <= columns;
}

}  // namespace

double squaredCorrelation(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  // Samples of the longer array beyond the length of the shorter one are ignored.
  const size_t n = std::min(a.size(), b.size());
  if (n == 0) return 0;
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (size_t i = 0; i < n; ++i) {
    sa += a[i];
    sb += b[i];
    saa += double(a[i]) * a[i];
    sbb += double(b[i]) * b[i];
    sab += double(a[i]) * b[i];
  }
  // Each term is n times a variance or covariance; the factor cancels in the quotient. For a = {1,
  // 2, 3} and b = {3, 2, 1} the spreads are 14 − 36/3 = 2 and cross is 10 − 12 = −2, so the result
  // is 4/4 = 1: squaring drops the sign, and an inverted pattern scores as high as an equal one.
  const double spreadA = saa - sa * sa / n, spreadB = sbb - sb * sb / n, cross = sab - sa * sb / n;
  // A constant array has no spread and would otherwise lead to a division by zero.
  if (spreadA == 0 || spreadB == 0) return 0;
  return cross * cross / (spreadA * spreadB);
}

// Copies each window into one contiguous buffer and scores it afresh. A pattern that doesn't fit
// gives the same result as no match: score 0 at (0, 0).
TemplateMatch searchTemplate(std::span<const uint8_t> image, int rows, int columns,
                             std::span<const uint8_t> pattern, int h, int w) {
  TemplateMatch best;
  if (!searchable(rows, columns, h, w)) return best;
  std::vector<uint8_t> window(static_cast<size_t>(h) * w);
  for (int r = 0; r <= rows - h; ++r) {
    for (int c = 0; c <= columns - w; ++c) {
      for (int i = 0; i < h; ++i)
        std::copy_n(image.data() + static_cast<size_t>(r + i) * columns + c, w,
                    window.data() + size_t(i) * w);
      // The pattern must hold at least h·w bytes. Scores are compared after narrowing to float, so
      // positions that differ only beyond float precision tie and the earlier one stays.
      const float score = static_cast<float>(squaredCorrelation(pattern.first(window.size()), window));
      if (score > best.score) best = {score, r, c};
    }
  }
  return best;
}

// Can choose another position than searchTemplate: ties go to the leftmost column instead of the
// topmost row, and windows that correlate negatively are passed over.
TemplateMatch searchTemplateByColumns(std::span<const uint8_t> image, int rows, int columns,
                                      std::span<const uint8_t> pattern, int h, int w) {
  TemplateMatch best;
  if (!searchable(rows, columns, h, w)) return best;
  const double n = static_cast<double>(h) * w;
  const WindowSums t = windowSums(pattern, w, 0, 0, h, w);
  const double stt = double(t.squares) - double(t.sum) * double(t.sum) / n;
  for (int c = 0; c <= columns - w; ++c) {
    // Integer running sums are exact, so sliding them equals summing each window afresh.
    WindowSums s = windowSums(image, columns, 0, c, h, w);
    for (int r = 0; r <= rows - h; ++r) {
      // Moving down one row swaps a single row of the sums. With h = 3 and r = 1, row 0 leaves and
      // row 3 enters.
      if (r > 0) {
        const WindowSums leaving = windowSums(image, columns, r - 1, c, 1, w);
        const WindowSums entering = windowSums(image, columns, r + h - 1, c, 1, w);
        s.sum += entering.sum - leaving.sum;
        s.squares += entering.squares - leaving.squares;
      }
      // An all-zero pattern or window has covariance 0 and could not win, so the costly crossSum
      // is skipped. The sums have already been moved on by then, which keeps the next row right.
      if (t.sum == 0 || s.sum == 0) continue;
      const double cross = double(crossSum(image, columns, r, c, pattern, h, w));
      const double cov = cross - double(t.sum) * double(s.sum) / n;
      const double sww = double(s.squares) - double(s.sum) * double(s.sum) / n;
      // The sign has to be tested before squaring hides it: the inverted pattern {1, 2, 3} against
      // {3, 2, 1} has cov = −2 and is dropped here.
      if (!(cov > 0) || stt == 0 || sww == 0) continue;
      const float score = static_cast<float>(cov * cov / (stt * sww));
      if (score > best.score) best = {score, r, c};
    }
  }
  return best;
}

// Coefficients run from the constant term upwards, degree + 1 of them. With {10, 2}, entry 100
// becomes 210, and entry 123 would be 256 and is held at 255.
void buildLookupTable(std::span<const double> coef, int degree, std::span<uint8_t> lut) {
  for (int i = 0; i < 256; ++i) {
    double v = 0, power = 1;
    for (int j = 0; j <= degree; ++j, power *= i) v += coef[j] * power;
    // The cast below truncates, so adding one half first rounds to nearest. Clamping comes before
    // the cast because an out-of-range double has no defined byte value.
    const double rounded = v + 0.5;
    lut[i] = rounded < 0 ? 0 : static_cast<uint8_t>(std::min(rounded, 255.0));
  }
}

}  // namespace vorn

namespace {

// A negative count becomes an empty span instead of wrapping to a huge size_t.
std::span<const uint8_t> bytes(const unsigned char* p, long long n) {
  return {p, size_t(n < 0 ? 0 : n)};
}

CorrelationMatch toMatch(const vorn::TemplateMatch& m) {
  return {m.score, m.row, m.column};
}

}  // namespace

extern "C" {

// Adds to the caller's totals without resetting them, so they must be initialised before the first
// call.
void accumulate(const unsigned char* values, int n, float* sum, float* sumSq) {
  for (int i = 0; i < n; ++i) {
    *sum += values[i];
    *sumSq += static_cast<float>(values[i] * values[i]);
  }
}

// Takes samples out of totals built by accumulate, so a window can be slid without summing it
// again.
void de_accumulate(const unsigned char* values, int n, float* sum, float* sumSq) {
  for (int i = 0; i < n; ++i) {
    *sum -= values[i];
    *sumSq -= static_cast<float>(values[i] * values[i]);
  }
}

// The first value returned is the variance, not its root: {1, 5} gives 26/2 − 3² = 4, followed by
// the mean 3.
Deviation deviation(const unsigned char* values, int n) {
  if (n <= 0) return {0, 0};
  double sum = 0, squares = 0;
  for (int i = 0; i < n; ++i) {
    sum += values[i];
    squares += double(values[i]) * values[i];
  }
  const double mean = sum / n;
  return {static_cast<float>(squares / n - mean * mean), static_cast<float>(mean)};
}

float correlation(const unsigned char* a, const unsigned char* b, int n) {
  return static_cast<float>(vorn::squaredCorrelation(bytes(a, n), bytes(b, n)));
}

// The plain sum of products, with no means subtracted; it is added up in integers and rounded to
// float just once.
float sigmaxy(const unsigned char* a, const unsigned char* b, int n) {
  int64_t sum = 0;
  for (int i = 0; i < n; ++i) sum += a[i] * b[i];
  return static_cast<float>(sum);
}

// Both last bounds are inclusive. Rows outside the image are written as zeros, so out keeps its
// full size: rows −1 to 1 and columns 2 to 4 fill 9 bytes, the first 3 of them zero. Columns must
// lie within the image row.
void subimage(const unsigned char* image, int rows, int columns, unsigned char* out, int firstRow,
              int firstColumn, int lastRow, int lastColumn) {
  if (lastRow < firstRow || lastColumn < firstColumn) return;
  const size_t width = static_cast<size_t>(int64_t{lastColumn} - firstColumn + 1);
  for (int r = firstRow; r <= lastRow; ++r, out += width) {
    if (r < 0 || r >= rows)
      std::fill_n(out, width, 0);
    else
      std::copy_n(image + static_cast<size_t>(r) * columns + firstColumn, width, out);
  }
}

CorrelationMatch maxcorrelation(const unsigned char* image, int rows, int columns,
                                const unsigned char* pattern, int tRows, int tColumns) {
  // An exception must not cross the C interface, so a failed allocation is reported like a search
  // without a match.
  try {
    return toMatch(vorn::searchTemplate(bytes(image, (long long)rows * columns), rows, columns,
                                        bytes(pattern, (long long)tRows * tColumns), tRows, tColumns));
  } catch (const std::bad_alloc&) {
    return {0, 0, 0};
  }
}

CorrelationMatch maxcorrelation1(const unsigned char* image, int rows, int columns,
                                 const unsigned char* pattern, int tRows, int tColumns) {
  try {
    return toMatch(vorn::searchTemplateByColumns(bytes(image, (long long)rows * columns), rows, columns,
                                                 bytes(pattern, (long long)tRows * tColumns), tRows,
                                                 tColumns));
  } catch (const std::bad_alloc&) {
    return {0, 0, 0};
  }
}

void build_table(const double* coef, int degree, unsigned char* lut) {
  vorn::buildLookupTable({coef, size_t(degree + 1)}, degree, {lut, 256});
}

// Samples are interleaved by band, while each band has its own block of n² values in M and n + 1
// in sums. With 3 bands and order 2, pixel 2 of band 1 is at 7, and that band's blocks start at M
// + 9 and sums + 4. The other multi_ functions rely on the same spacing, with n = order + 1.
void multi_partial_normal_matrix(const unsigned char* xBytes, const unsigned char* yBytes, int pixels,
                                 int bands, int order, double* t, double* M, double* sums) {
  const int n = order + 1;
  for (int p = 0; p < pixels; ++p) {
    for (int b = 0; b < bands; ++b) {
      const size_t at = static_cast<size_t>(p) * bands + b;
      partial_normal_matrix(xBytes[at], yBytes[at], order, M + static_cast<size_t>(b) * n * n,
                            sums + static_cast<size_t>(b) * (n + 1), t);
    }
  }
}

void multi_normal_matrix(double* sums, double* M, int n, int bands) {
  for (int b = 0; b < bands; ++b) {
    double* s = sums + static_cast<size_t>(b) * (n + 1);
    // The first of the band's n + 1 sums is passed as an integer of its own, the other n through s
    // + 1.
    normal_matrix(n, static_cast<int>(s[0]), M + static_cast<size_t>(b) * n * n, s + 1);
  }
}

int multi_resolve(double* M, int k, int n, int bands) {
  int solved = 1;
  // &= does not short-circuit, so the remaining bands are still resolved after one fails, and the
  // result is 1 only if none did.
  for (int b = 0; b < bands; ++b) solved &= resolve(M + static_cast<size_t>(b) * n * n, k, n, nullptr);
  return solved;
}

void multi_get_coef(double* coef, const double* M, double* sums, int n, int bands) {
  for (int b = 0; b < bands; ++b)
    get_reg_coef(coef + static_cast<size_t>(b) * n, M + static_cast<size_t>(b) * n * n,
                 sums + static_cast<size_t>(b) * (n + 1), n);
}

// Bands are packed without gaps: if the first call returns 2, the second band writes from out + 2.
int multi_get_residual(const double* M, int k, int n, double* out, int bands) {
  int total = 0;
  for (int b = 0; b < bands; ++b)
    total += get_residual(M + static_cast<size_t>(b) * n * n, k, n, out + total);
  return total;
}

// Takes coefficients spaced as multi_get_coef leaves them when its n is degree + 1, and fills 256
// bytes per band.
void multi_build_table(const double* coef, int degree, unsigned char* luts, int bands) {
  for (int b = 0; b < bands; ++b)
    build_table(coef + static_cast<size_t>(b) * (degree + 1), degree, luts + static_cast<size_t>(b) * 256);
}

}  // extern "C"
