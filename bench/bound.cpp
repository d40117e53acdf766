// Lower bounds of the benchmark's jobs: the file traffic of a job through pread and pwrite alone,
// with no work on the bytes, timed from the first read to the last write. Prints milliseconds.
//
//   bound inplace FILE OFFSET BYTES [OPERAND]  reads FILE (and OPERAND) in runs of 256 KiB from
//                                              OFFSET and writes the runs of FILE back
//   bound difference FILE OFFSET BYTES OPERAND [RUN]
//                                              the whole in-place difference FILE - OPERAND on
//                                              FLOAT samples in its fastest form found: runs of
//                                              RUN bytes (2 MiB by default), the operand's run
//                                              read first, then FILE's, the operand subtracted in
//                                              FILE's buffer (AVX2 where the processor has it),
//                                              the run written back
//   bound fft INPUT OFFSET ROWS COLUMNS OUTPUT  reads the input's bytes, writes a new spectrum
//                                              file in blocks of 4 MiB, each in runs of rows
//                                              of 256 KiB, then reads and writes it a row
//                                              segment at a time in strips, as the column
//                                              pass of a forward transform does
#include <fcntl.h>
#include <immintrin.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kRun = 256 * 1024;
// Longer runs cut the cost of the calls themselves, of the writes above all: for the difference
// of two 5000^2 FLOAT files runs of 2 MiB took 24 ms where runs of 256 KiB took 28; from 4 MiB
// on they were slower again.
constexpr size_t kDifferenceRun = 2 * 1024 * 1024;
constexpr int64_t kBuffer = 4 * 1024 * 1024;
constexpr int64_t kHead = 1024;
constexpr int64_t kSample = 8;

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool ok(ssize_t done, size_t wanted) {
  if (done == static_cast<ssize_t>(wanted)) return true;
  std::perror("bound");
  return false;
}

int inPlace(const char* path, int64_t offset, int64_t bytes, const char* operand) {
  const int fd = ::open(path, O_RDWR);
  const int other = operand != nullptr ? ::open(operand, O_RDONLY) : -1;
  if (fd < 0 || (operand != nullptr && other < 0)) return 1;
  std::vector<char> a(kRun), b(kRun);
  const auto start = std::chrono::steady_clock::now();
  for (int64_t at = 0; at < bytes; at += static_cast<int64_t>(kRun)) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(kRun), bytes - at));
    if (!ok(::pread(fd, a.data(), n, offset + at), n)) return 1;
    if (other >= 0 && !ok(::pread(other, b.data(), n, offset + at), n)) return 1;
    if (!ok(::pwrite(fd, a.data(), n, offset + at), n)) return 1;
  }
  std::printf("%.3f\n", since(start));
  return 0;
}

void subtractPlain(float* a, const float* b, size_t n) {
  for (size_t i = 0; i < n; ++i) a[i] = a[i] - b[i];
}

__attribute__((target("avx2"))) void subtractAvx2(float* a, const float* b, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_ps(a + i, _mm256_sub_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i)));
  subtractPlain(a + i, b + i, n - i);
}

int difference(const char* path, int64_t offset, int64_t bytes, const char* operand, size_t run) {
  const int fd = ::open(path, O_RDWR);
  const int other = ::open(operand, O_RDONLY);
  if (fd < 0 || other < 0 || run == 0 || run % sizeof(float) != 0) return 1;
  std::vector<float> a(run / sizeof(float)), b(run / sizeof(float));
  const auto subtract = __builtin_cpu_supports("avx2") ? subtractAvx2 : subtractPlain;
  const auto start = std::chrono::steady_clock::now();
  for (int64_t at = 0; at < bytes; at += static_cast<int64_t>(run)) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(run), bytes - at));
    if (!ok(::pread(other, b.data(), n, offset + at), n)) return 1;
    if (!ok(::pread(fd, a.data(), n, offset + at), n)) return 1;
    subtract(a.data(), b.data(), n / sizeof(float));
    if (!ok(::pwrite(fd, a.data(), n, offset + at), n)) return 1;
  }
  std::printf("%.3f\n", since(start));
  return 0;
}

int fft(const char* input, int64_t offset, int rows, int columns, const char* output) {
  const int in = ::open(input, O_RDONLY);
  if (in < 0) return 1;
  const int64_t rowBytes = columns * kSample;
  std::vector<char> work(static_cast<size_t>(std::min(kBuffer, rows * rowBytes)));
  int strip = 1;
  while (strip < columns && 2LL * strip * rows * kSample <= kBuffer) strip *= 2;
  ::unlink(output);  // the spectrum of the run before goes outside the clock, as ours does
  // The input's buffer is made outside the clock too, its pages already mapped: the bound
  // pays for no memory at all.
  const size_t inputBytes = static_cast<size_t>(rows) * columns;
  std::vector<char> samples(inputBytes);
  const auto start = std::chrono::steady_clock::now();
  if (!ok(::pread(in, samples.data(), inputBytes, offset), inputBytes)) return 1;
  const int fd = ::open(output, O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || !ok(::pwrite(fd, work.data(), kHead, 0), kHead)) return 1;
  // Each block of the buffer's rows goes out in runs of whole rows of about 256 KiB, the
  // cheapest way found for the strips' row segments that rewrite it afterwards.
  const int block = static_cast<int>(std::max<int64_t>(1, kBuffer / rowBytes));
  const int run = static_cast<int>(std::max<int64_t>(1, static_cast<int64_t>(kRun) / rowBytes));
  for (int r = 0; r < rows; r += block) {
    for (int q = r; q < std::min(rows, r + block); q += run) {
      const size_t n = static_cast<size_t>(std::min({run, rows - q, r + block - q}) * rowBytes);
      if (!ok(::pwrite(fd, work.data() + (q - r) * rowBytes, n, kHead + q * rowBytes), n)) return 1;
    }
  }
  const size_t segment = static_cast<size_t>(strip * kSample);
  for (int c = 0; c < columns; c += strip) {
    for (int r = 0; r < rows; ++r) {
      if (!ok(::pread(fd, work.data() + r * segment, segment, kHead + r * rowBytes + c * kSample), segment))
        return 1;
    }
    for (int r = 0; r < rows; ++r) {
      if (!ok(::pwrite(fd, work.data() + r * segment, segment, kHead + r * rowBytes + c * kSample), segment))
        return 1;
    }
  }
  std::printf("%.3f\n", since(start));
  ::close(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "inplace") == 0)
    return inPlace(argv[2], std::atoll(argv[3]), std::atoll(argv[4]), argc > 5 ? argv[5] : nullptr);
  if ((argc == 6 || argc == 7) && std::strcmp(argv[1], "difference") == 0)
    return difference(argv[2], std::atoll(argv[3]), std::atoll(argv[4]), argv[5],
                      argc == 7 ? static_cast<size_t>(std::atoll(argv[6])) : kDifferenceRun);
  if (argc == 7 && std::strcmp(argv[1], "fft") == 0)
    return fft(argv[2], std::atoll(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
  std::fprintf(
      stderr,
      "usage: bound inplace FILE OFFSET BYTES [OPERAND] | difference FILE OFFSET BYTES OPERAND [RUN] | "
      "fft INPUT OFFSET ROWS COLUMNS OUTPUT\n");
  return 2;
}
