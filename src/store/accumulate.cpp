// Histogram and sum kernels. Byte data count into interleaved tables and derive sum, squares,
// minimum and maximum from the bins, which is exact; wider integers sum in 64-bit integers and
// floats in several double lanes.
#include "store/accumulate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "core/cpu.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vorn {

namespace {

template <class T>
T sampleAt(const uint8_t* samples, int p) {
  T v;
  std::memcpy(&v, samples + static_cast<size_t>(p) * sizeof(T), sizeof(T));
  return v;
}

// Adds counted values 0..bins-1 to the record: the sums follow from the bins exactly.
void addCounts(Hist* hist, const uint64_t* counts, int bins) {
  double sum = 0;
  double squares = 0;
  for (int v = 0; v < bins; ++v) {
    if (counts[v] == 0) continue;
    const double c = static_cast<double>(counts[v]);
    sum += c * v;
    squares += c * v * v;
    hist->min = std::min(hist->min, static_cast<double>(v));
    hist->max = std::max(hist->max, static_cast<double>(v));
    if (v < hist->binCount) hist->bins[v] += static_cast<long long>(counts[v]);
  }
  hist->sum += sum;
  hist->sumSquares += squares;
}

constexpr int kCountedLine = 2048;  // shorter lines are added sample by sample

void bytes(Hist* hist, int n, int step, const uint8_t* samples) {
  if (n / step >= kCountedLine) {
    ByteCounter counter;
    counter.add(samples, n, step);
    counter.addTo(hist);
    return;
  }
  int64_t sum = 0;
  int64_t squares = 0;
  int low = 255;
  int high = 0;
  for (int p = 0; p < n; p += step) {
    const int v = samples[p];
    sum += v;
    squares += v * v;
    low = std::min(low, v);
    high = std::max(high, v);
    if (v < hist->binCount) ++hist->bins[v];
  }
  hist->sum += static_cast<double>(sum);
  hist->sumSquares += static_cast<double>(squares);
  hist->min = std::min(hist->min, static_cast<double>(low));
  hist->max = std::max(hist->max, static_cast<double>(high));
  hist->count += (n - 1) / step + 1;
}

void bits(Hist* hist, int swap, int n, int step, const uint8_t* samples) {
  uint64_t counts[2] = {0, 0};
  for (int p = 0; p < n; p += step) {
    const int bit = swap ? 7 - (p & 7) : (p & 7);
    ++counts[(samples[p >> 3] >> bit) & 1];
  }
  addCounts(hist, counts, 2);
}

void nibbles(Hist* hist, int swap, int n, int step, const uint8_t* samples) {
  uint64_t counts[16] = {};
  for (int p = 0; p < n; p += step) {
    const uint8_t byte = samples[p >> 1];
    const bool high = ((p & 1) == 0) == (swap != 0);
    ++counts[high ? byte >> 4 : byte & 0x0F];
  }
  addCounts(hist, counts, 16);
}

// 8- and 16-bit integers: exact 64-bit sums, then added to the record.
template <class T>
void smallIntegers(Hist* hist, int n, int step, const uint8_t* samples) {
  int64_t sum = 0;
  uint64_t squares = 0;
  T low = std::numeric_limits<T>::max();
  T high = std::numeric_limits<T>::lowest();
  for (int p = 0; p < n; p += step) {
    const T v = sampleAt<T>(samples, p);
    low = std::min(low, v);
    high = std::max(high, v);
    sum += v;
    squares += static_cast<uint64_t>(static_cast<int64_t>(v) * v);
  }
  hist->sum += static_cast<double>(sum);
  hist->sumSquares += static_cast<double>(squares);
  hist->min = std::min(hist->min, static_cast<double>(low));
  hist->max = std::max(hist->max, static_cast<double>(high));
}

// 32-bit integers and floats: sums in four double lanes, sample p of a line in lane p mod 4 and
// the samples past the last whole group of four in lane 0, the lanes added in pairs at the end of
// the line. That order defines the sums; every kernel keeps it. NaN takes no part in the minimum
// and maximum.
constexpr int kSumLanes = 4;

struct Lanes {
  double sum[kSumLanes] = {};
  double squares[kSumLanes] = {};
  double low[kSumLanes];
  double high[kSumLanes];

  explicit Lanes(const Hist* hist) {
    for (int lane = 0; lane < kSumLanes; ++lane) {
      low[lane] = hist->min;
      high[lane] = hist->max;
    }
  }

  void add(int lane, double v) {
    sum[lane] += v;
    squares[lane] += v * v;
    low[lane] = v < low[lane] ? v : low[lane];
    high[lane] = v > high[lane] ? v : high[lane];
  }
};

// Adds samples p, p + step, ... below n to lane 0 and the lanes to the record.
template <class T>
void finishLanes(Hist* hist, Lanes& lanes, int p, int n, int step, const uint8_t* samples) {
  for (; p < n; p += step) lanes.add(0, static_cast<double>(sampleAt<T>(samples, p)));
  hist->sum += (lanes.sum[0] + lanes.sum[1]) + (lanes.sum[2] + lanes.sum[3]);
  hist->sumSquares += (lanes.squares[0] + lanes.squares[1]) + (lanes.squares[2] + lanes.squares[3]);
  hist->min = std::min(std::min(lanes.low[0], lanes.low[1]), std::min(lanes.low[2], lanes.low[3]));
  hist->max = std::max(std::max(lanes.high[0], lanes.high[1]), std::max(lanes.high[2], lanes.high[3]));
}

template <class T>
void wide(Hist* hist, int n, int step, const uint8_t* samples) {
  Lanes lanes(hist);
  int p = 0;
  if (step == 1) {
    for (; p + kSumLanes <= n; p += kSumLanes) {
      for (int lane = 0; lane < kSumLanes; ++lane)
        lanes.add(lane, static_cast<double>(sampleAt<T>(samples, p + lane)));
    }
  }
  finishLanes<T>(hist, lanes, p, n, step, samples);
}

#if defined(__x86_64__)

// The four lanes in one vector each. The minimum and maximum instructions answer their second
// operand when either is NaN, as the plain comparisons do.
[[gnu::target("avx2")]] void floatLineAvx2(Hist* hist, int n, const uint8_t* samples) {
  Lanes lanes(hist);
  __m256d sum = _mm256_setzero_pd();
  __m256d squares = _mm256_setzero_pd();
  __m256d low = _mm256_loadu_pd(lanes.low);
  __m256d high = _mm256_loadu_pd(lanes.high);
  int p = 0;
  for (; p + kSumLanes <= n; p += kSumLanes) {
    const __m256d v = _mm256_cvtps_pd(_mm_loadu_ps(reinterpret_cast<const float*>(samples) + p));
    sum = _mm256_add_pd(sum, v);
    squares = _mm256_add_pd(squares, _mm256_mul_pd(v, v));
    low = _mm256_min_pd(v, low);
    high = _mm256_max_pd(v, high);
  }
  _mm256_storeu_pd(lanes.sum, sum);
  _mm256_storeu_pd(lanes.squares, squares);
  _mm256_storeu_pd(lanes.low, low);
  _mm256_storeu_pd(lanes.high, high);
  finishLanes<float>(hist, lanes, p, n, 1, samples);
}

#else

void floatLineAvx2(Hist* hist, int n, const uint8_t* samples) {
  floatLinePlain(hist, n, samples);
}

#endif

const auto kFloatLine = chosenKernel(floatLineAvx2, floatLinePlain);

}  // namespace

void floatLinePlain(Hist* hist, int n, const uint8_t* samples) {
  wide<float>(hist, n, 1, samples);
}

void floatLine(Hist* hist, int n, const uint8_t* samples) {
  kFloatLine(hist, n, samples);
}

ByteCounter::ByteCounter(bool pairs) : pairs_(pairs ? 256 * 256 : 0) {}

void ByteCounter::add(const uint8_t* samples, int n, int step) {
  if (n <= 0) return;
  if (step < 1) step = 1;
  const uint64_t samplesAdded = static_cast<uint64_t>(n - 1) / step + 1;
  if (pending_ + samplesAdded > kLaneLimit) merge();
  pending_ += samplesAdded;
  count_ += samplesAdded;
  int p = 0;
  if (step == 1 && !pairs_.empty()) {
    uint32_t* pair = pairs_.data();
    for (; p + 8 <= n; p += 8) {
      uint64_t word;
      std::memcpy(&word, samples + p, sizeof word);
      ++pair[word & 0xFFFF];
      ++pair[(word >> 16) & 0xFFFF];
      ++pair[(word >> 32) & 0xFFFF];
      ++pair[word >> 48];
    }
  } else if (step == 1) {
    for (; p + kLanes <= n; p += kLanes) {
      uint64_t word;
      std::memcpy(&word, samples + p, sizeof word);
      ++tables_[0][word & 0xFF];
      ++tables_[1][(word >> 8) & 0xFF];
      ++tables_[2][(word >> 16) & 0xFF];
      ++tables_[3][(word >> 24) & 0xFF];
      ++tables_[4][(word >> 32) & 0xFF];
      ++tables_[5][(word >> 40) & 0xFF];
      ++tables_[6][(word >> 48) & 0xFF];
      ++tables_[7][word >> 56];
    }
  }
  for (; p < n; p += step) ++tables_[0][samples[p]];
}

void ByteCounter::merge() {
  for (int v = 0; v < 256; ++v) {
    for (int lane = 0; lane < kLanes; ++lane) totals_[v] += tables_[lane][v];
  }
  for (auto& table : tables_) table.fill(0);
  if (!pairs_.empty()) {
    // Each pair counts once for its first value and once for its second. No sum passes the
    // number of pairs counted, which stays below the lane limit.
    std::array<uint32_t, 256> firsts{};
    for (int second = 0; second < 256; ++second) {
      const uint32_t* row = pairs_.data() + static_cast<size_t>(second) * 256;
      uint32_t seconds = 0;
      for (int first = 0; first < 256; ++first) {
        seconds += row[first];
        firsts[first] += row[first];
      }
      totals_[second] += seconds;
    }
    for (int v = 0; v < 256; ++v) totals_[v] += firsts[v];
    std::fill(pairs_.begin(), pairs_.end(), 0);
  }
  pending_ = 0;
}

void ByteCounter::addTo(Hist* hist) {
  merge();
  addCounts(hist, totals_.data(), 256);
  hist->count += static_cast<double>(count_);
  totals_.fill(0);
  count_ = 0;
}

void accumulate(Hist* hist, int pixelType, int swap, int n, int step, const uint8_t* samples) {
  if (step < 1) step = 1;
  if (n <= 0) return;
  switch (pixelType) {
    case PIXEL_1BIT:
      bits(hist, swap, n, step, samples);
      break;
    case PIXEL_4BITS:
      nibbles(hist, swap, n, step, samples);
      break;
    case PIXEL_BYTE:
      bytes(hist, n, step, samples);
      return;  // the counter added the count
    case PIXEL_SBYTE:
      smallIntegers<int8_t>(hist, n, step, samples);
      break;
    case PIXEL_SHORT:
      smallIntegers<int16_t>(hist, n, step, samples);
      break;
    case PIXEL_USHORT:
      smallIntegers<uint16_t>(hist, n, step, samples);
      break;
    case PIXEL_LONG:
      wide<int32_t>(hist, n, step, samples);
      break;
    case PIXEL_ULONG:
      wide<uint32_t>(hist, n, step, samples);
      break;
    case PIXEL_FLOAT:
      if (step == 1) {
        floatLine(hist, n, samples);
      } else {
        wide<float>(hist, n, step, samples);
      }
      break;
    default:
      return;
  }
  hist->count += (n - 1) / step + 1;
}

}  // namespace vorn
