// TIFF pages as images: describing a page in an ImageHead, reading its rows from uncompressed
// or PackBits strips and uncompressed tiles, writing rows back through the strip or tile
// offsets, new single-strip files and the write-back of a palette into the colour map.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/tiff_dir.h"
#include "vorn/formats.h"
#include "vorn/image.h"

namespace vorn {

inline constexpr int kTiffNoCompression = 1;
inline constexpr int kTiffPackBits = 32773;

// What the block reader needs of the described page, loaded once per page.
struct TiffPage {
  int page = 0;  // 1-based
  bool georeferenced = false;
  bool tiled = false;
  int64_t tileWidth = 0, tileLength = 0;  // tiled pages
  int64_t rowsPerStrip = 0;               // stripped pages, clamped to the rows
  int compression = kTiffNoCompression;
  int64_t recordBytes = 0;  // bytes of one row of all bands
  int64_t rows = 0, columns = 0;
  int bitsPerPixel = 0;                      // of all bands together
  std::vector<int64_t> offsets, byteCounts;  // of the strips or tiles
};

// Bytes of one row of a tile of a tiled page, and tiles across the page.
inline int64_t tileRowBytes(const TiffPage& p) {
  return (p.tileWidth * p.bitsPerPixel + 7) / 8;
}
inline int64_t tilesAcross(const TiffPage& p) {
  return (p.columns + p.tileWidth - 1) / p.tileWidth;
}

// The private record of a TIFF image: the file's directory and the described page.
struct TiffImage {
  TiffDir dir;
  TiffPage page;
  std::vector<uint8_t> scratch;  // one compressed strip or tile row, reused
};

// Describes page (1-based) of dir into head and page: 1, 0 when the file is no TIFF this format
// takes, -1 (after a message) when it is one it cannot handle.
int describeTiffPage(int fd, const TiffDir& dir, int pageNumber, ImageHead& head, TiffPage& page);

// The natural block holding line: a tile row, a PackBits strip, or for uncompressed strips the
// run of up to wanted rows from line. Sets first and count; rows are recordBytes apart in out.
// False for a read error, which leaves the unread bytes zero.
bool readTiffBlock(int fd, TiffImage& image, int64_t line, int64_t wanted, int64_t& first, int64_t& count,
                   std::vector<uint8_t>& out);
// Writes count rows from line through the strip or tile offsets. False for PackBits pages, which
// are never written, and for a failed write.
bool writeTiffRows(int fd, const TiffImage& image, int64_t line, int64_t count, const uint8_t* rows);

// PackBits decoding of in into out; stops at the end of either. Answers the bytes decoded; the
// bytes of out past them may have been written too and are the caller's to clear.
size_t unpackBits(std::span<const uint8_t> in, std::span<uint8_t> out);

// Writes the header, value arrays, colour map and directory of a new single-strip file of head;
// the pixel area from byte 8 is left to the caller. Answers the data offset 8, or -1.
int writeNewTiff(int fd, bool checkDisk, ImageHead& head);

}  // namespace vorn
