// Vectored reads and writes with retries: short reads zero the rest, failed writes are reported.
#include "store/io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/format.h"

namespace vorn {

namespace {

// Drops `done` bytes from the front of the buffers.
void advance(std::span<iovec> iov, size_t& first, size_t done) {
  while (first < iov.size() && done >= iov[first].iov_len) {
    done -= iov[first].iov_len;
    ++first;
  }
  if (first < iov.size()) {
    iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + done;
    iov[first].iov_len -= done;
  }
}

int count(std::span<const iovec> iov, size_t first) {
  return static_cast<int>(iov.size() - first);
}

// Joins buffers that follow one another in memory (slots of a run in one stretch of the cache),
// so that the kernel walks one buffer where it would walk many, and answers the buffers left.
std::span<iovec> joinAdjacent(std::span<iovec> iov) {
  size_t n = 0;
  for (const iovec& next : iov) {
    if (next.iov_len == 0) continue;
    if (n > 0 && static_cast<char*>(iov[n - 1].iov_base) + iov[n - 1].iov_len == next.iov_base) {
      iov[n - 1].iov_len += next.iov_len;
    } else {
      iov[n++] = next;
    }
  }
  return iov.first(n);
}

}  // namespace

void readVector(RAMImage* image, std::span<iovec> iov, int64_t offset) {
  iov = joinAdjacent(iov);
  size_t first = 0;
  while (first < iov.size()) {
    const ssize_t got = ::preadv(image->fd, iov.data() + first, count(iov, first), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) reportReadFailure(image, errno);
    if (got <= 0) break;
    offset += got;
    advance(iov, first, static_cast<size_t>(got));
  }
  for (; first < iov.size(); ++first) std::memset(iov[first].iov_base, 0, iov[first].iov_len);
}

bool writeVector(RAMImage* image, std::span<iovec> iov, int64_t offset) {
  iov = joinAdjacent(iov);
  size_t first = 0;
  while (first < iov.size()) {
    const ssize_t put = ::pwritev(image->fd, iov.data() + first, count(iov, first), offset);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      reportWriteFailure(image, put == 0 ? ENOSPC : errno);
      return false;
    }
    offset += put;
    advance(iov, first, static_cast<size_t>(put));
  }
  return true;
}

}  // namespace vorn
