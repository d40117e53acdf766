// Chunked whole transfers between a file and memory, shared by the feature and pixel-table files.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "core/console.h"
#include "vorn/feature.h"

namespace {

// Moves a block between a descriptor and memory in pieces of at most 32768 bytes, each repeated
// until it is complete. Both entry points seek only when offset is zero or more; a negative offset
// carries on at the descriptor's current position. They stop at the first failed piece and return
// the bytes of the pieces before it.
constexpr long kPiece = 32 << 10;

// One piece at the current position, retrying short and interrupted transfers; false unless
// every byte moved.
bool readPiece(int fd, uint8_t* p, long n) {
  while (n > 0) {
    const ssize_t got = ::read(fd, p, static_cast<size_t>(n));
    if (got < 0 && errno == EINTR) continue;
    // Zero is end of file: without this exit a file shorter than the request would loop forever.
    if (got <= 0) return false;
    p += got;
    n -= got;
  }
  return true;
}

bool writePiece(int fd, const uint8_t* p, long n) {
  while (n > 0) {
    const ssize_t put = ::write(fd, p, static_cast<size_t>(n));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= put;
  }
  return true;
}

}  // namespace

extern "C" {

long getFileData(int fd, void* buffer, long size, long offset, int exitOnError) {
  if (offset >= 0 && ::lseek(fd, offset, SEEK_SET) < 0) {
    std::perror("lseek in getFileData");
    return 0;
  }
  auto* p = static_cast<uint8_t*>(buffer);
  long done = 0;
  // read sets no errno at end of file, so a value left from before would mislead perror.
  errno = 0;
  while (done < size) {
    const long piece = size - done < kPiece ? size - done : kPiece;
    if (!readPiece(fd, p + done, piece)) {
      std::perror("read in getFileData");
      break;
    }
    // Counts whole pieces: asking for 40000 bytes of a 35000-byte file returns 32768.
    done += piece;
  }
  return done;
}

long putFileData(int fd, const void* data, long size, long offset, int quiet) {
  if (offset >= 0 && ::lseek(fd, offset, SEEK_SET) < 0) {
    if (!quiet) vorn::printError("getFileData error in lseek\n");
    return 0;
  }
  const auto* p = static_cast<const uint8_t*>(data);
  long done = 0;
  while (done < size) {
    const long piece = size - done < kPiece ? size - done : kPiece;
    if (!writePiece(fd, p + done, piece)) {
      if (!quiet) vorn::printError("putFileData error in write\n");
      break;
    }
    done += piece;
  }
  return done;
}

}  // extern "C"
