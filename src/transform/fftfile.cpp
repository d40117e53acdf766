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

using Doubles2 = double __attribute__((vector_size(16)));

}  // namespace

// The two components side by side in one vector: each of the four sums still adds its values one
// after the other in sample order, and each extreme takes the same test as the plain loop, so
// the header gets the same bits with half the operations.
void foldFftStats(FFTHead& head, long long n, const float* samples) {
  if (n <= 0) return;
  Doubles2 high = {head.max1, head.max2}, low = {head.min1, head.min2};
  Doubles2 sum = {0, 0}, squares = {0, 0};
  for (long long k = 0; k < n; ++k) {
    const Doubles2 v = {samples[2 * k], samples[2 * k + 1]};
    high = v > high ? v : high;
    low = v < low ? v : low;
    sum += v;
    squares += v * v;
  }
  const double extremes[4] = {high[0], low[0], high[1], low[1]};
  const double sums[4] = {sum[0], sum[1], squares[0], squares[1]};
  foldBatch(head, n, extremes, sums);
}

void foldFftStatsPlain(FFTHead& head, long long n, const float* samples) {
  if (n <= 0) return;
  double max1 = head.max1, min1 = head.min1, max2 = head.max2, min2 = head.min2;
  double s1 = 0, s2 = 0, q1 = 0, q2 = 0;
  for (long long k = 0; k < n; ++k) {
    const double re = samples[2 * k], im = samples[2 * k + 1];
    if (re > max1) max1 = re;
    if (re < min1) min1 = re;
    if (im > max2) max2 = im;
    if (im < min2) min2 = im;
    s1 += re;
    s2 += im;
    q1 += re * re;
    q2 += im * im;
  }
  const double extremes[4] = {max1, min1, max2, min2};
  const double sums[4] = {s1, s2, q1, q2};
  foldBatch(head, n, extremes, sums);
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
