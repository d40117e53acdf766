// Reading and writing FFT image files by descriptor, in whole rows and in strips of columns, with
// the running statistics kept in the header.
#include "transform/fftfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "apps/application.h"
#include "formats/disk.h"

namespace vorn {

namespace {

constexpr int64_t kSampleBytes = 8;
constexpr size_t kBlockRun = 256 * 1024;

int64_t rowOffset(const FFTHead& head, int row, int column) {
  return kFFTHeadBytes + (static_cast<int64_t>(row) * head.columns + column) * kSampleBytes;
}

[[noreturn]] void failWith(const char* prefix) {
  appFail(format("%s: %s\n", prefix, ioReason(errno)));
}

}  // namespace

std::unique_ptr<ReplacingFile> createFftFile(const std::string& path, const FFTHead& head) {
  const std::string native = nativePath(path.c_str());
  struct stat before {};
  if (::stat(native.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
    appFail(format("%s: %s\n", path.c_str(), std::strerror(EINVAL)));  // never a device or a folder
  }
  auto file = std::make_unique<ReplacingFile>(native);
  if (!*file) appFail(format("%s: %s\n", path.c_str(), std::strerror(errno)));
  const double needed = static_cast<double>(head.rows) * head.columns * kSampleBytes + kFFTHeadBytes;
  const double available = freeDiskBytes(file->fd());
  if (available >= 0 && needed > available) {
    appFail(format("Insufficient disk space.\nRquest: %ld  Available: %ld\n", static_cast<long>(needed),
                   static_cast<long>(available)));
  }
  uint8_t bytes[kFFTHeadBytes];
  encodeFFTHead(head, std::span<uint8_t, kFFTHeadBytes>(bytes));
  // The file has its full size from the start, as every new image file: zeros until written.
  if (!writeAll(file->fd(), bytes, sizeof bytes, 0) ||
      ::ftruncate(file->fd(), static_cast<off_t>(needed)) != 0) {
    appFail(format("%s: %s\n", path.c_str(), std::strerror(errno)));
  }
  return file;
}

void commitFftFile(ReplacingFile& file, const std::string& path) {
  if (!file.commit()) appFail(format("%s: %s\n", path.c_str(), std::strerror(errno)));
}

FFTHead readFftHead(int fd, const std::string& message) {
  uint8_t bytes[kFFTHeadBytes];
  if (fd < 0 || !readExactly(fd, bytes, sizeof bytes, 0)) appFail(message);
  const auto head = decodeFFTHead(bytes);
  if (!head) appFail(message);
  return *head;
}

void writeFftHead(int fd, const FFTHead& head) {
  uint8_t bytes[kFFTHeadBytes];
  encodeFFTHead(head, std::span<uint8_t, kFFTHeadBytes>(bytes));
  errno = 0;
  if (!writeAll(fd, bytes, sizeof bytes, 0)) failWith("PutFFTHead");
}

void readFftBlock(int fd, const FFTHead& head, float* buf, int firstRow, int nRows) {
  errno = 0;
  const size_t bytes = static_cast<size_t>(nRows) * head.columns * kSampleBytes;
  if (!readExactly(fd, buf, bytes, rowOffset(head, firstRow, 0))) failWith("read error in GetFFTFileBlock");
}

void readFftSegment(int fd, const FFTHead& head, float* buf, int firstCol, int nCols) {
  const size_t bytes = static_cast<size_t>(nCols) * kSampleBytes;
  for (int r = 0; r < head.rows; ++r) {
    errno = 0;
    if (!readExactly(fd, buf + static_cast<size_t>(r) * nCols * 2, bytes, rowOffset(head, r, firstCol)))
      failWith("read error in GetFFTFileSeg");
  }
}

void writeFftBlock(int fd, FFTHead& head, const float* data, int firstRow, int nRows, bool withStats) {
  // Each row is a batch of the statistics of its own, as a block folds them (a strip of columns
  // is one batch).
  if (withStats) {
    for (int r = 0; r < nRows; ++r)
      foldFftStats(head, head.columns, data + static_cast<size_t>(r) * head.columns * 2);
  }
  // Runs of whole rows of about 256 KiB: the page cache then holds the new file in pieces that
  // the column pass's row segments rewrite cheaply, where one write of a whole 4 MiB block
  // made each of those 2 KiB writes cost several times as much.
  const size_t rowBytes = static_cast<size_t>(head.columns) * kSampleBytes;
  const int runRows = static_cast<int>(std::max<size_t>(1, kBlockRun / rowBytes));
  for (int r = 0; r < nRows; r += runRows) {
    const int n = std::min(runRows, nRows - r);
    errno = 0;
    if (!writeAll(fd, data + static_cast<size_t>(r) * head.columns * 2, n * rowBytes,
                  rowOffset(head, firstRow + r, 0)))
      failWith("write error in PutFFTFileBlock");
  }
}

void writeFftSegment(int fd, FFTHead& head, const float* data, int firstCol, int nCols, bool withStats) {
  if (withStats) foldFftStats(head, static_cast<long long>(nCols) * head.rows, data);
  const size_t bytes = static_cast<size_t>(nCols) * kSampleBytes;
  for (int r = 0; r < head.rows; ++r) {
    errno = 0;
    if (!writeAll(fd, data + static_cast<size_t>(r) * nCols * 2, bytes, rowOffset(head, r, firstCol)))
      failWith("write error in PutFFTFileSeg");
  }
}

void resetFftStats(FFTHead& head) {
  head.count = 0;
  head.max1 = head.max2 = -DBL_MAX;
  head.min1 = head.min2 = DBL_MAX;
  head.mean1 = head.mean2 = head.spread1 = head.spread2 = 0;
}

namespace {

// Folds a batch's extremes and its sums of values and squares into the header's statistics.
void foldBatch(FFTHead& head, long long n, const double extremes[4], const double sums[4]) {
  head.max1 = extremes[0];
  head.min1 = extremes[1];
  head.max2 = extremes[2];
  head.min2 = extremes[3];
  const double count = static_cast<double>(n);
  const double total = head.count + count;
  const double keep = head.count / total, add = count / total;
  head.mean1 = head.mean1 * keep + add * (sums[0] / count);
  head.mean2 = head.mean2 * keep + add * (sums[1] / count);
  head.spread1 = head.spread1 * keep + add * (sums[2] / count);
  head.spread2 = head.spread2 * keep + add * (sums[3] / count);
  head.count = total;
}

// Each sum of a batch adds its samples in four interleaved partial sums, sample k into partial
// k mod 4, which then add up as (0 + 1) + (2 + 3): four chains of additions run side by side
// where one chain would wait for every addition before the next.
constexpr int kPartials = 4;

double combinePartials(const double p[kPartials]) {
  return (p[0] + p[1]) + (p[2] + p[3]);
}

// The extreme of the sequential test (a value above the one held replaces it) from the extremes
// of the partials, each taken by that test over its own samples starting from the held one.
// They agree except where the extreme is a zero met with both signs, whose sign is that of the
// first zero met; the caller then takes the sequential test over the whole batch.
bool mergeExtremes(const double lanes[kPartials], double held, bool above, double& out) {
  out = held;
  for (int p = 0; p < kPartials; ++p) {
    if (above ? lanes[p] > out : lanes[p] < out) out = lanes[p];
  }
  for (int p = 0; p < kPartials; ++p) {
    if (lanes[p] == out && std::signbit(lanes[p]) != std::signbit(out)) return false;
  }
  return true;
}

// The sequential tests of the four extremes over a batch, from the header's extremes.
void sequentialExtremes(const FFTHead& head, long long n, const float* samples, double extremes[4]) {
  double max1 = head.max1, min1 = head.min1, max2 = head.max2, min2 = head.min2;
  for (long long k = 0; k < n; ++k) {
    const double re = samples[2 * k], im = samples[2 * k + 1];
    if (re > max1) max1 = re;
    if (re < min1) min1 = re;
    if (im > max2) max2 = im;
    if (im < min2) min2 = im;
  }
  extremes[0] = max1;
  extremes[1] = min1;
  extremes[2] = max2;
  extremes[3] = min2;
}

// The partials' extremes and sums into the batch's: partial[q][p] is quantity q (max1, min1, max2,
// min2, Σre, Σim, Σre², Σim²) of partial p.
void foldPartials(FFTHead& head, long long n, const float* samples, const double partial[8][kPartials]) {
  const double held[4] = {head.max1, head.min1, head.max2, head.min2};
  double extremes[4];
  bool exact = true;
  for (int q = 0; q < 4; ++q) exact = mergeExtremes(partial[q], held[q], q % 2 == 0, extremes[q]) && exact;
  if (!exact) sequentialExtremes(head, n, samples, extremes);
  const double sums[4] = {combinePartials(partial[4]), combinePartials(partial[5]),
                          combinePartials(partial[6]), combinePartials(partial[7])};
  foldBatch(head, n, extremes, sums);
}

using Doubles4 = double __attribute__((vector_size(32)));
using Floats4 = float __attribute__((vector_size(16)));

// Four samples a step: vector a holds samples k and k + 1 (partials 0 and 1) as (re, im, re, im)
// in double, b samples k + 2 and k + 3, each lane a partial of one component; the samples past
// the last four go into their partials one by one.
[[gnu::target_clones("avx2", "default")]] void foldVectors(FFTHead& head, long long n, const float* samples) {
  const Doubles4 high0 = {head.max1, head.max2, head.max1, head.max2};
  const Doubles4 low0 = {head.min1, head.min2, head.min1, head.min2};
  Doubles4 highA = high0, highB = high0, lowA = low0, lowB = low0;
  Doubles4 sumA = {}, sumB = {}, squaresA = {}, squaresB = {};
  long long k = 0;
  for (; k + kPartials <= n; k += kPartials) {
    Floats4 pairA, pairB;
    std::memcpy(&pairA, samples + 2 * k, sizeof pairA);
    std::memcpy(&pairB, samples + 2 * k + 4, sizeof pairB);
    const Doubles4 a = __builtin_convertvector(pairA, Doubles4), b = __builtin_convertvector(pairB, Doubles4);
    highA = a > highA ? a : highA;
    highB = b > highB ? b : highB;
    lowA = a < lowA ? a : lowA;
    lowB = b < lowB ? b : lowB;
    sumA += a;
    sumB += b;
    squaresA += a * a;
    squaresB += b * b;
  }
  double partial[8][kPartials];
  // Lane 2c + j of a vector: component c of partial j (a) or 2 + j (b).
  const auto spread = [&](int q, const Doubles4& a, const Doubles4& b, int c) {
    partial[q][0] = a[c];
    partial[q][1] = a[2 + c];
    partial[q][2] = b[c];
    partial[q][3] = b[2 + c];
  };
  for (int c = 0; c < 2; ++c) {
    spread(2 * c, highA, highB, c);
    spread(2 * c + 1, lowA, lowB, c);
    spread(4 + c, sumA, sumB, c);
    spread(6 + c, squaresA, squaresB, c);
  }
  for (int p = 0; k < n; ++k, ++p) {
    for (int c = 0; c < 2; ++c) {
      const double v = samples[2 * k + c];
      if (v > partial[2 * c][p]) partial[2 * c][p] = v;
      if (v < partial[2 * c + 1][p]) partial[2 * c + 1][p] = v;
      partial[4 + c][p] += v;
      partial[6 + c][p] += v * v;
    }
  }
  foldPartials(head, n, samples, partial);
}

}  // namespace

void foldFftStats(FFTHead& head, long long n, const float* samples) {
  if (n > 0) foldVectors(head, n, samples);
}

void foldFftStatsPlain(FFTHead& head, long long n, const float* samples) {
  if (n <= 0) return;
  double partial[8][kPartials];
  const double held[4] = {head.max1, head.min1, head.max2, head.min2};
  for (int p = 0; p < kPartials; ++p) {
    for (int q = 0; q < 4; ++q) partial[q][p] = held[q];
    for (int q = 4; q < 8; ++q) partial[q][p] = 0;
  }
  for (long long k = 0; k < n; ++k) {
    const int p = static_cast<int>(k % kPartials);
    const double re = samples[2 * k], im = samples[2 * k + 1];
    if (re > partial[0][p]) partial[0][p] = re;
    if (re < partial[1][p]) partial[1][p] = re;
    if (im > partial[2][p]) partial[2][p] = im;
    if (im < partial[3][p]) partial[3][p] = im;
    partial[4][p] += re;
    partial[5][p] += im;
    partial[6][p] += re * re;
    partial[7][p] += im * im;
  }
  foldPartials(head, n, samples, partial);
}

void finishFftStats(FFTHead& head) {
  const double v1 = head.spread1 - head.mean1 * head.mean1;
  const double v2 = head.spread2 - head.mean2 * head.mean2;
  head.spread1 = v1 > 0 ? std::sqrt(v1) : 0;
  head.spread2 = v2 > 0 ? std::sqrt(v2) : 0;
}

void riToPowerPhase(float* samples, long long n) {
  for (long long k = 0; k < n; ++k) {
    const float re = samples[2 * k], im = samples[2 * k + 1];
    const float power = std::sqrt(re * re + im * im);
    samples[2 * k] = power;
    samples[2 * k + 1] = power == 0 ? 0.0f : std::atan2(im, re);
  }
}

void powerPhaseToRi(float* samples, long long n) {
  for (long long k = 0; k < n; ++k) {
    const float power = samples[2 * k], phase = samples[2 * k + 1];
    samples[2 * k] = power * std::cos(phase);
    samples[2 * k + 1] = power * std::sin(phase);
  }
}

}  // namespace vorn
