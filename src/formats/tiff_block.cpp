// Moving the pixels of TIFF files: whole strips and rows of tiles read straight into the cache,
// PackBits strips unpacked, and rows written back to their strips.
#include <sys/uio.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/file.h"
#include "formats/tiff_image.h"

namespace vorn {

namespace {

// Reads n bytes at offset into out; bytes past the end of the file stay zero (errno tells why).
bool readOrZero(int fd, uint8_t* out, int64_t n, int64_t offset) {
  return n <= 0 || readExactly(fd, out, static_cast<size_t>(n), offset);
}

// Reads count rows of one tile (rowBytes each, from offset) straight into their places in out,
// stride apart: part bytes of each, the rest of a tile that passes the last column into sink.
// False unless the file gave every byte at once; the caller then reads the tile the plain way.
bool readTileInPlace(int fd, int64_t offset, int64_t rowBytes, int64_t part, int64_t count, uint8_t* out,
                     int64_t stride, uint8_t* sink) {
  const int64_t perRow = part < rowBytes ? 2 : 1;
  const int64_t rowsPerCall = IOV_MAX / perRow;
  std::vector<iovec> iov;
  for (int64_t j0 = 0; j0 < count; j0 += rowsPerCall) {
    const int64_t n = std::min(rowsPerCall, count - j0);
    iov.clear();
    for (int64_t j = j0; j < j0 + n; ++j) {
      iov.push_back({out + j * stride, static_cast<size_t>(part)});
      if (perRow == 2) iov.push_back({sink, static_cast<size_t>(rowBytes - part)});
    }
    const int64_t at = offset + j0 * rowBytes;
    if (at < 0 || ::preadv(fd, iov.data(), static_cast<int>(iov.size()), at) != n * rowBytes) return false;
  }
  return true;
}

bool readTileRow(int fd, TiffImage& image, int64_t tileRow, int64_t first, int64_t count, uint8_t* out) {
  const TiffPage& p = image.page;
  const int64_t rowBytes = tileRowBytes(p);
  image.scratch.resize(static_cast<size_t>(rowBytes * p.tileLength));
  bool ok = true;
  for (int64_t i = 0; i < tilesAcross(p); ++i) {
    const int64_t start = i * rowBytes;
    const int64_t part = std::min(rowBytes, p.recordBytes - start);
    if (part <= 0) break;
    const int64_t offset = p.offsets[tileRow * tilesAcross(p) + i];
    if (readTileInPlace(fd, offset, rowBytes, part, count, out + start, p.recordBytes, image.scratch.data()))
      continue;
    ok &= readOrZero(fd, image.scratch.data(), rowBytes * count, offset);
    for (int64_t j = 0; j < count; ++j) {
      std::memcpy(out + j * p.recordBytes + start, image.scratch.data() + j * rowBytes,
                  static_cast<size_t>(part));
    }
  }
  return ok;
}

bool readPackBitsStrip(int fd, TiffImage& image, int64_t strip, int64_t count, uint8_t* out) {
  const TiffPage& p = image.page;
  const int64_t size = fileSize(fd);
  const int64_t offset = p.offsets[strip];
  const int64_t packed = std::clamp<int64_t>(p.byteCounts[strip], 0, size > offset ? size - offset : 0);
  image.scratch.resize(static_cast<size_t>(packed));
  const bool ok = readOrZero(fd, image.scratch.data(), packed, offset);
  std::span<uint8_t> rows(out, static_cast<size_t>(count * p.recordBytes));
  const size_t decoded = unpackBits(image.scratch, rows);
  std::fill(rows.begin() + static_cast<ptrdiff_t>(decoded), rows.end(), 0);  // what the strip lacks
  return ok;
}

// Calls fn(stripOffset, firstRow, rowCount) for each piece of the run in one strip.
template <class Fn>
bool forStripPieces(const TiffPage& p, int64_t line, int64_t count, Fn&& fn) {
  bool ok = true;
  for (int64_t row = line; row < line + count;) {
    const int64_t strip = row / p.rowsPerStrip;
    const int64_t end = std::min(line + count, (strip + 1) * p.rowsPerStrip);
    ok &= fn(p.offsets[strip] + (row - strip * p.rowsPerStrip) * p.recordBytes, row - line, end - row);
    row = end;
  }
  return ok;
}

}  // namespace

size_t unpackBits(std::span<const uint8_t> in, std::span<uint8_t> out) {
  // A run is at most 128 bytes. Where both sides have room for that much, a run is moved as a
  // whole 128 bytes of fixed size, which the compiler inlines: the bytes past it are either
  // written by the runs that follow or cleared by the caller as what the strip lacks.
  constexpr size_t kLongest = 128;
  size_t i = 0, o = 0;
  while (i < in.size() && o < out.size()) {
    const int n = static_cast<int8_t>(in[i++]);
    const bool room = in.size() - i >= kLongest && out.size() - o >= kLongest;
    if (n >= 0) {
      const size_t length = static_cast<size_t>(n) + 1;
      if (room) {
        std::memcpy(out.data() + o, in.data() + i, kLongest);
        i += length;
        o += length;
        continue;
      }
      const size_t copy = std::min({length, in.size() - i, out.size() - o});
      std::memcpy(out.data() + o, in.data() + i, copy);
      i += length;
      o += copy;
    } else if (n != -128 && i < in.size()) {
      const size_t length = static_cast<size_t>(1 - n);
      const size_t run = room ? length : std::min(length, out.size() - o);
      std::memset(out.data() + o, in[i++], room ? kLongest : run);
      o += run;
    }
  }
  return o;
}

bool readTiffBlock(int fd, TiffImage& image, int64_t line, int64_t wanted, int64_t& first, int64_t& count,
                   std::vector<uint8_t>& out) {
  const TiffPage& p = image.page;
  if (p.tiled) {
    const int64_t tileRow = line / p.tileLength;
    first = tileRow * p.tileLength;
    count = std::min(p.rows - first, p.tileLength);
    out.resize(static_cast<size_t>(count * p.recordBytes));
    return readTileRow(fd, image, tileRow, first, count, out.data());
  }
  if (p.compression == kTiffPackBits) {
    const int64_t strip = line / p.rowsPerStrip;
    first = strip * p.rowsPerStrip;
    count = std::min(p.rows - first, p.rowsPerStrip);
    out.resize(static_cast<size_t>(count * p.recordBytes));
    return readPackBitsStrip(fd, image, strip, count, out.data());
  }
  // Uncompressed strips need no block: the run is read straight from the requested line.
  first = line;
  count = std::clamp<int64_t>(wanted, 1, p.rows - line);
  out.resize(static_cast<size_t>(count * p.recordBytes));
  uint8_t* base = out.data();
  return forStripPieces(p, line, count, [&](int64_t offset, int64_t at, int64_t n) {
    return readOrZero(fd, base + at * p.recordBytes, n * p.recordBytes, offset);
  });
}

bool writeTiffRows(int fd, const TiffImage& image, int64_t line, int64_t count, const uint8_t* rows) {
  const TiffPage& p = image.page;
  if (p.compression != kTiffNoCompression) return false;
  if (!p.tiled) {
    return forStripPieces(p, line, count, [&](int64_t offset, int64_t at, int64_t n) {
      return writeAll(fd, rows + at * p.recordBytes, static_cast<size_t>(n * p.recordBytes), offset);
    });
  }
  const int64_t rowBytes = tileRowBytes(p);
  for (int64_t row = line; row < line + count; ++row) {
    const int64_t tileRow = row / p.tileLength;
    for (int64_t i = 0; i < tilesAcross(p); ++i) {
      const int64_t start = i * rowBytes;
      const int64_t part = std::min(rowBytes, p.recordBytes - start);
      if (part <= 0) break;
      const int64_t offset =
          p.offsets[tileRow * tilesAcross(p) + i] + (row - tileRow * p.tileLength) * rowBytes;
      if (!writeAll(fd, rows + (row - line) * p.recordBytes + start, static_cast<size_t>(part), offset))
        return false;
    }
  }
  return true;
}

}  // namespace vorn
