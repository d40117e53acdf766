// Reading helpers the GIF functions of the programming interface share: whole reads from the
// current file position, single bytes and skipping sub-blocks.
#pragma once

#include <unistd.h>

#include <cstddef>

#include "formats/gif_api.h"

namespace vorn::gifapi {

// What bitsAvail of a GifImgBlk holds once corrupt codes cut the image's data short (its
// remaining sub-blocks are still in the file).
inline constexpr int kCutShort = -2;

inline bool readAll(int fd, void* out, size_t n) {
  auto* p = static_cast<unsigned char*>(out);
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

inline int readByte(int fd) {
  unsigned char b;
  return readAll(fd, &b, 1) ? b : -1;
}

inline bool skipBlocks(int fd) {
  unsigned char block[255];
  int n;
  while ((n = getGifBlock(fd, block)) > 0) {
  }
  return n == 0;
}

}  // namespace vorn::gifapi
