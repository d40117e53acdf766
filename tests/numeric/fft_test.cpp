#include "numeric/fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "core/failure.h"

namespace vorn {
namespace {

// The transform as a plain loop: bit-reversal swaps, then butterflies with the twiddle advanced
// by one complex multiplication per position. The fast kernels must match it bit for bit.
void plainTransform(std::vector<float>& d, int n, int dir, const FftTables& t) {
  for (int i = 0, j = 0; i < n; ++i) {
    if (i < j) {
      std::swap(d[2 * i], d[2 * j]);
      std::swap(d[2 * i + 1], d[2 * j + 1]);
    }
    int bit = n >> 1;
    for (; bit > 0 && (j & bit); bit >>= 1) j ^= bit;
    j |= bit;
  }
  for (int h = 1; h < n; h *= 2) {
    const double c = t.cosines[2 * h - 1], s = t.sines[2 * h - 1];
    double wr = 1, wi = 0;
    for (int m = 0; m < h; ++m) {
      for (int a = m; a < n; a += 2 * h) {
        const int b = a + h;
        const float tr = static_cast<float>(wr * d[2 * b] - wi * d[2 * b + 1]);
        const float ti = static_cast<float>(wi * d[2 * b] + wr * d[2 * b + 1]);
        d[2 * b] = d[2 * a] - tr;
        d[2 * b + 1] = d[2 * a + 1] - ti;
        d[2 * a] += tr;
        d[2 * a + 1] += ti;
      }
      const double next = wr * c - wi * s;
      wi = wi * c + wr * s;
      wr = next;
    }
  }
  if (dir <= 0)
    for (int i = 0; i < 2 * n; ++i) d[i] /= static_cast<float>(n);
}

// The defining sum, in double precision.
std::vector<std::complex<double>> naiveDft(const std::vector<float>& d, int n, int dir) {
  std::vector<std::complex<double>> out(n);
  for (int k = 0; k < n; ++k) {
    std::complex<double> sum = 0;
    for (int t = 0; t < n; ++t)
      sum += std::complex<double>(d[2 * t], d[2 * t + 1]) *
             std::polar(1.0, (dir > 0 ? 2 : -2) * 3.141592653589793 * t * k / n);
    out[k] = dir > 0 ? sum : sum / static_cast<double>(n);
  }
  return out;
}

std::vector<float> randomSamples(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-100, 100);
  std::vector<float> d(count);
  for (float& x : d) x = value(random);
  return d;
}

TEST(Fft, TablesHoldTheStepAngles) {
  const FftTables t = makeFftTables(8, -1);
  EXPECT_EQ(t.cosines[0], std::cos(-2 * 3.141592653589793));
  EXPECT_EQ(t.sines[3], std::sin(-2 * 3.141592653589793 / 4));
  double c[5], s[5];
  EXPECT_EQ(buildFftTables(5, 1, c, s), 6);
}

TEST(Fft, MatchesThePlainLoopAndTheDefiningSum) {
  for (int n : {1, 2, 4, 8, 64, 1024}) {
    for (int dir : {1, -1}) {
      const FftTables t = makeFftTables(n, dir);
      const std::vector<float> input = randomSamples(2 * n, n);
      std::vector<float> fast = input, plain = input;
      fftTransform(fast, n, dir, t.cosines, t.sines);
      plainTransform(plain, n, dir, t);
      EXPECT_EQ(fast, plain) << "n " << n << " dir " << dir;
      const auto exact = naiveDft(input, n, dir);
      double worst = 0, scale = 0;
      for (int k = 0; k < n; ++k) {
        worst = std::max(worst, std::abs(std::complex<double>(fast[2 * k], fast[2 * k + 1]) - exact[k]));
        scale = std::max(scale, std::abs(exact[k]));
      }
      EXPECT_LE(worst, 1e-5 * scale + 1e-6) << "n " << n << " dir " << dir;
    }
  }
}

TEST(Fft, SignConventionAndRoundTrip) {
  const int n = 16;
  std::vector<float> d(2 * n);
  for (int t = 0; t < n; ++t) {
    d[2 * t] = static_cast<float>(std::cos(2 * 3.141592653589793 * t / n));
    d[2 * t + 1] = static_cast<float>(std::sin(2 * 3.141592653589793 * t / n));
  }
  const std::vector<float> input = d;
  const FftTables forward = makeFftTables(n, 1), inverse = makeFftTables(n, -1);
  fftTransform(d, n, 1, forward.cosines, forward.sines);
  for (int k = 0; k < n; ++k) EXPECT_NEAR(std::hypot(d[2 * k], d[2 * k + 1]), k == n - 1 ? n : 0, 1e-4) << k;
  fftTransform(d, n, -1, inverse.cosines, inverse.sines);
  for (int i = 0; i < 2 * n; ++i) EXPECT_NEAR(d[i], input[i], 1e-5);
}

TEST(Fft, RefusesLengthsThatAreNotPowersOfTwo) {
  const FftTables t = makeFftTables(12, 1);
  std::vector<float> d(24);
  EXPECT_THROW(fftTransform(d, 12, 1, t.cosines, t.sines), Failure);
  EXPECT_THROW(fftRows(d, 1, 12, 1, t), Failure);
  EXPECT_THROW(fftColumns(d, 3, 4, 1, t), Failure);
}

// Rows: each row is the plain transform rotated by half a row; whole groups of lanes pass the
// transposing copies, odd row counts the partial group, short rows the copies of single samples,
// long rows the stages past the cache blocks.
TEST(Fft, RowDriverCentresEveryRow) {
  for (auto [rows, n] :
       {std::pair{1, 32}, {3, 32}, {8, 32}, {13, 32}, {5, 8}, {32, 16}, {16, 32}, {16, 64}, {17, 2048}}) {
    const FftTables forward = makeFftTables(n, 1), inverse = makeFftTables(n, -1);
    const std::vector<float> input = randomSamples(2 * static_cast<size_t>(rows) * n, rows);
    std::vector<float> block = input;
    fftRows(block, rows, n, 1, forward);
    for (int r = 0; r < rows; ++r) {
      std::vector<float> row(input.begin() + 2 * r * n, input.begin() + 2 * (r + 1) * n);
      plainTransform(row, n, 1, forward);
      for (int p = 0; p < n; ++p) {
        const int k = (p + n / 2) % n;
        ASSERT_EQ(block[2 * (r * n + p)], row[2 * k]) << rows << " " << r << " " << p;
        ASSERT_EQ(block[2 * (r * n + p) + 1], row[2 * k + 1]);
      }
    }
    const std::vector<float> spectrum = block;
    fftRows(block, rows, n, -1, inverse);
    for (int r = 0; r < rows; ++r) {
      // The inverse takes the zero frequency from the middle back to 0 before transforming.
      std::vector<float> row(2 * n);
      for (int t = 0; t < n; ++t) {
        row[2 * ((t + n / 2) % n)] = spectrum[2 * (r * n + t)];
        row[2 * ((t + n / 2) % n) + 1] = spectrum[2 * (r * n + t) + 1];
      }
      plainTransform(row, n, -1, inverse);
      for (int t = 0; t < 2 * n; ++t) ASSERT_EQ(block[2 * r * n + t], row[t]) << rows << " " << r << " " << t;
    }
    for (size_t i = 0; i < block.size(); ++i) ASSERT_NEAR(block[i], input[i], 1e-3);
  }
}

// Signed zeros, infinities and NaNs take the same path through every butterfly as in the plain
// loop, the ones of twiddle 1 + 0i included: rows of zeros of mixed signs keep their signs, a row
// with an infinity or a NaN gets the same NaNs.
TEST(Fft, SpecialValuesMatchThePlainLoop) {
  const int rows = kFftLanes, n = 64;
  std::vector<float> input(2 * rows * n);
  std::mt19937 random(3);
  for (int t = 0; t < n; ++t) {
    input[2 * t] = (random() & 1) ? -0.0f : 0.0f;
    input[2 * t + 1] = (random() & 1) ? -0.0f : 0.0f;
  }
  for (int t = 0; t < n; ++t) input[2 * (n + t)] = (random() & 1) ? -0.0f : 1.0f / (t + 1);
  input[2 * (2 * n + 5) + 1] = -INFINITY;
  input[2 * (3 * n + 9)] = NAN;
  for (int dir : {1, -1}) {
    const FftTables t = makeFftTables(n, dir);
    std::vector<float> block = input;
    fftRows(block, rows, n, dir, t);
    for (int r = 0; r < rows; ++r) {
      std::vector<float> row(2 * n);
      for (int p = 0; p < n; ++p) {
        // The inverse takes its input from the middle; the forward result goes there.
        const int from = dir > 0 ? p : (p + n / 2) % n;
        row[2 * p] = input[2 * (r * n + from)];
        row[2 * p + 1] = input[2 * (r * n + from) + 1];
      }
      plainTransform(row, n, dir, t);
      for (int p = 0; p < n; ++p) {
        const int k = dir > 0 ? (p + n / 2) % n : p;
        ASSERT_EQ(std::memcmp(&block[2 * (r * n + p)], &row[2 * k], 2 * sizeof(float)), 0)
            << dir << " " << r << " " << p << " " << block[2 * (r * n + p)] << " " << row[2 * k];
      }
    }
  }
}

// Rows of real values come out as the rows of (value, 0) samples do, bit for bit, in both
// directions: whole groups through the transposing copies of values, the rest widened first.
TEST(Fft, RealRowsMatchRowsOfSamples) {
  for (auto [rows, n] : {std::pair{16, 64}, {33, 256}, {16, 32}, {3, 8}, {1, 1}}) {
    std::vector<float> values = randomSamples(static_cast<size_t>(rows) * n, n);
    values[0] = -0.0f;
    if (values.size() > 70) {
      values[5] = INFINITY;
      values[69] = NAN;
    }
    for (int dir : {1, -1}) {
      const FftTables t = makeFftTables(n, dir);
      std::vector<float> samples(2 * values.size()), reals(2 * values.size(), -1.0f);
      for (size_t i = 0; i < values.size(); ++i) samples[2 * i] = values[i];
      for (int r = 0; r < rows; ++r) {
        std::copy_n(values.begin() + static_cast<ptrdiff_t>(r) * n, n,
                    reals.begin() + 2 * static_cast<ptrdiff_t>(r) * n);
      }
      fftRows(samples, rows, n, dir, t);
      fftRealRows(reals, rows, n, dir, t);
      ASSERT_EQ(std::memcmp(samples.data(), reals.data(), samples.size() * sizeof(float)), 0)
          << rows << " " << n;
    }
  }
}

TEST(Fft, ConstantRowPeaksInTheMiddle) {
  const int n = 8;
  std::vector<float> row(2 * n);
  for (int t = 0; t < n; ++t) row[2 * t] = 2.5f;
  fftRows(row, 1, n, 1, makeFftTables(n, 1));
  for (int p = 0; p < n; ++p) {
    EXPECT_NEAR(row[2 * p], p == n / 2 ? n * 2.5 : 0, 1e-5);
    EXPECT_NEAR(row[2 * p + 1], 0, 1e-5);
  }
  fftRows(row, 1, n, -1, makeFftTables(n, -1));
  for (int t = 0; t < n; ++t) EXPECT_NEAR(row[2 * t], 2.5, 1e-6);
}

// Columns: read from the bottom up, centred top-down, and back; whole lane groups go through the
// vector copies, odd widths leave a partial group, long columns pass the stages past the cache
// blocks, the last of them alone.
TEST(Fft, ColumnDriverReadsUpwardsAndCentres) {
  for (auto [columns, rows] : {std::pair{1, 16}, {5, 16}, {8, 16}, {11, 16}, {16, 64}, {18, 1024}, {32, 2}}) {
    const FftTables forward = makeFftTables(rows, 1), inverse = makeFftTables(rows, -1);
    const std::vector<float> input = randomSamples(2 * static_cast<size_t>(rows) * columns, columns);
    std::vector<float> strip = input;
    fftColumns(strip, rows, columns, 1, forward);
    for (int c = 0; c < columns; ++c) {
      std::vector<float> column(2 * rows);
      for (int t = 0; t < rows; ++t) {
        column[2 * t] = input[2 * ((rows - 1 - t) * columns + c)];
        column[2 * t + 1] = input[2 * ((rows - 1 - t) * columns + c) + 1];
      }
      plainTransform(column, rows, 1, forward);
      for (int r = 0; r < rows; ++r) {
        const int k = (r + rows / 2) % rows;
        ASSERT_EQ(strip[2 * (r * columns + c)], column[2 * k]) << columns << " " << c << " " << r;
        ASSERT_EQ(strip[2 * (r * columns + c) + 1], column[2 * k + 1]);
      }
    }
    // The inverse reads top-down turned by half a column and writes from the bottom up.
    const std::vector<float> spectrum = strip;
    fftColumns(strip, rows, columns, -1, inverse);
    for (int c = 0; c < columns; ++c) {
      std::vector<float> column(2 * rows);
      for (int t = 0; t < rows; ++t) {
        const int r = (t + rows / 2) % rows;
        column[2 * t] = spectrum[2 * (r * columns + c)];
        column[2 * t + 1] = spectrum[2 * (r * columns + c) + 1];
      }
      plainTransform(column, rows, -1, inverse);
      for (int t = 0; t < rows; ++t) {
        const int r = rows - 1 - t;
        ASSERT_EQ(strip[2 * (r * columns + c)], column[2 * t]) << columns << " " << c << " " << r;
        ASSERT_EQ(strip[2 * (r * columns + c) + 1], column[2 * t + 1]);
      }
    }
    for (size_t i = 0; i < strip.size(); ++i) ASSERT_NEAR(strip[i], input[i], 1e-3);
  }
}

TEST(Fft, BottomImpulseIsFlat) {
  const int rows = 8;
  std::vector<float> strip(2 * rows);
  strip[2 * (rows - 1)] = 1;
  fftColumns(strip, rows, 1, 1, makeFftTables(rows, 1));
  for (int r = 0; r < rows; ++r) {
    EXPECT_FLOAT_EQ(strip[2 * r], 1);
    EXPECT_FLOAT_EQ(strip[2 * r + 1], 0);
  }
}

}  // namespace
}  // namespace vorn
