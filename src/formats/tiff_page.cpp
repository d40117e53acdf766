// One TIFF page described for the store: the tags a page needs, read and checked, turned into an
// image description and the strip or tile layout the block readers follow.
#include <algorithm>
#include <string>

#include "core/console.h"
#include "formats/head.h"
#include "formats/tiff_image.h"

namespace vorn {

namespace {

enum Tag : uint16_t {
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kFillOrder = 266,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kPlanarConfig = 284,
  kColorMap = 320,
  kTileWidth = 322,
  kTileLength = 323,
  kTileOffsets = 324,
  kTileByteCounts = 325,
  kSampleFormat = 339,
  kPixelScale = 33550,
  kTiePoint = 33922,
  kGeoKeys = 34735
};

constexpr int64_t kRasterTypeKey = 1025;  // GTRasterTypeGeoKey
constexpr int64_t kPixelIsPoint = 2;

constexpr int kMaxMapValues = 768;
constexpr int64_t kMaxTileSide = 65536;

std::optional<int64_t> first(int fd, const TiffDir& dir, const TiffIFD& ifd, uint16_t tag) {
  const TiffEntry* e = findTiffEntry(ifd, tag);
  if (e == nullptr || e->count == 0) return std::nullopt;
  const auto values = readTiffIntegers(fd, dir, *e, 1);
  if (!values || values->empty()) return std::nullopt;
  return values->front();
}

int64_t firstOr(int fd, const TiffDir& dir, const TiffIFD& ifd, uint16_t tag, int64_t fallback) {
  return first(fd, dir, ifd, tag).value_or(fallback);
}

int refuse(const std::string& what) {
  printError("Can't read Tiff with %s\n", what.c_str());
  return -1;
}

int pixelTypeOf(int bits, int64_t format) {
  if (bits == 1) return PIXEL_1BIT;
  if (bits == 4) return PIXEL_4BITS;
  if (bits == 8) return format == 2 ? PIXEL_SBYTE : PIXEL_BYTE;
  if (bits == 16) return format == 2 ? PIXEL_SHORT : format == 1 ? PIXEL_USHORT : 0;
  if (bits == 32) return format == 3 ? PIXEL_FLOAT : format == 2 ? PIXEL_LONG : format == 1 ? PIXEL_ULONG : 0;
  return 0;
}

void readMap(int fd, const TiffDir& dir, const TiffIFD& ifd, ImageHead& head) {
  const TiffEntry* e = findTiffEntry(ifd, kColorMap);
  // Maps of more than 256 entries or fewer than one do not fit the palette: they are ignored.
  if (e == nullptr || e->count < 3 || e->count > kMaxMapValues) return;
  const auto values = readTiffIntegers(fd, dir, *e);
  if (!values) return;
  const int size = static_cast<int>(e->count / 3);
  const int shift = e->type == kTiffByte ? 0 : 8;
  for (int p = 0; p < 3 * size; ++p) {
    head.palette[p % size][p / size] = static_cast<uint8_t>((*values)[p] >> shift);
  }
  head.paletteSize = size;
}

// The raster type of the GeoTIFF keys: a directory of four-SHORT keys {id, location, count,
// value} after a four-SHORT header; a key with location 0 holds its value itself.
bool pixelIsPoint(int fd, const TiffDir& dir, const TiffIFD& ifd) {
  const TiffEntry* e = findTiffEntry(ifd, kGeoKeys);
  const auto keys = e != nullptr ? readTiffIntegers(fd, dir, *e) : std::nullopt;
  if (!keys) return false;
  for (size_t k = 4; k + 3 < keys->size(); k += 4) {
    if ((*keys)[k] == kRasterTypeKey && (*keys)[k + 1] == 0) return (*keys)[k + 3] == kPixelIsPoint;
  }
  return false;
}

void readGeo(int fd, const TiffDir& dir, const TiffIFD& ifd, ImageHead& head, TiffPage& page) {
  head.dx = head.dy = 1.0;
  head.x0 = head.y0 = 0.0;
  if (const TiffEntry* e = findTiffEntry(ifd, kPixelScale); e && e->count == 3) {
    if (const auto s = readTiffDoubles(fd, dir, *e, 3)) head.dx = (*s)[0], head.dy = (*s)[1];
  }
  if (const TiffEntry* e = findTiffEntry(ifd, kTiePoint); e && e->count == 6) {
    if (const auto t = readTiffDoubles(fd, dir, *e, 6)) {
      // Row J lies J pixel heights below the tie point's map y. The tie point is a pixel's corner,
      // or with PixelIsPoint its centre, half a pixel inside the corner.
      const double inside = pixelIsPoint(fd, dir, ifd) ? 0.5 : 0.0;
      head.x0 = (*t)[3] - ((*t)[0] + inside) * head.dx;
      head.y0 = (*t)[4] + ((*t)[1] + inside) * head.dy;
      page.georeferenced = true;
    }
  }
}

// Offsets and byte counts of the strips or tiles, refused when fewer than the page needs.
int readBlocks(int fd, const TiffDir& dir, const TiffIFD& ifd, TiffPage& page) {
  const TiffEntry* offsets = findTiffEntry(ifd, page.tiled ? kTileOffsets : kStripOffsets);
  if (offsets == nullptr) {
    printError("Fail to find Tiff strip offset.\n");
    return -1;
  }
  const TiffEntry* counts = findTiffEntry(ifd, page.tiled ? kTileByteCounts : kStripByteCounts);
  int64_t needed = 0;
  if (page.tiled) {
    needed = ((page.columns + page.tileWidth - 1) / page.tileWidth) *
             ((page.rows + page.tileLength - 1) / page.tileLength);
  } else {
    needed = (page.rows + page.rowsPerStrip - 1) / page.rowsPerStrip;
  }
  if (offsets->count < needed) return refuse("too few strip or tile offsets");
  auto o = readTiffIntegers(fd, dir, *offsets, static_cast<uint32_t>(needed));
  if (!o) return refuse("unreadable strip or tile offsets");
  page.offsets = std::move(*o);
  if (counts != nullptr && counts->count >= needed) {
    if (auto c = readTiffIntegers(fd, dir, *counts, static_cast<uint32_t>(needed)))
      page.byteCounts = std::move(*c);
  }
  if (page.compression == kTiffPackBits && page.byteCounts.size() < page.offsets.size()) {
    return refuse("missing strip byte counts");
  }
  return 1;
}

}  // namespace

int describeTiffPage(int fd, const TiffDir& dir, int pageNumber, ImageHead& out, TiffPage& page) {
  if (pageNumber < 1 || pageNumber > static_cast<int>(dir.ifds.size())) return 0;
  const TiffIFD& ifd = dir.ifds[pageNumber - 1];
  ImageHead head = out;
  TiffPage described;
  described.page = pageNumber;
  const int64_t compression = firstOr(fd, dir, ifd, kCompression, kTiffNoCompression);
  if (compression != 0 && compression != kTiffNoCompression && compression != kTiffPackBits) {
    printError("Can't read Tiff with compression code:%d\n", static_cast<int>(compression));
    return -1;
  }
  described.compression = compression == kTiffPackBits ? kTiffPackBits : kTiffNoCompression;
  // Absent tags take the format's defaults: one bit per sample, one sample per pixel.
  const int64_t bits = firstOr(fd, dir, ifd, kBitsPerSample, 1);
  const int64_t bands = firstOr(fd, dir, ifd, kSamplesPerPixel, 1);
  const int64_t columns = firstOr(fd, dir, ifd, kImageWidth, -1);
  const int64_t rows = firstOr(fd, dir, ifd, kImageLength, -1);
  if (bands < 1 || columns < 1 || rows < 1 || columns > INT32_MAX || rows > INT32_MAX) return 0;
  const int64_t format = firstOr(fd, dir, ifd, kSampleFormat, 1);
  const int pixelType = pixelTypeOf(static_cast<int>(bits), format);
  if (pixelType == 0)
    return refuse(std::to_string(bits) + "-bit samples of format " + std::to_string(format));
  if (bands > 1 && firstOr(fd, dir, ifd, kPlanarConfig, 1) == 2) return refuse("separate planes");
  if (bands > 1 && bits < 8) return refuse("several bands of fewer than 8 bits");
  if (firstOr(fd, dir, ifd, kFillOrder, 1) == 2) return refuse("fill order 2");
  described.tiled =
      findTiffEntry(ifd, kStripOffsets) == nullptr && findTiffEntry(ifd, kTileOffsets) != nullptr;
  described.rows = rows;
  described.columns = columns;
  described.bitsPerPixel = static_cast<int>(bits * bands);
  if (described.tiled) {
    if (described.compression == kTiffPackBits) return refuse("PackBits tiles");
    described.tileWidth = firstOr(fd, dir, ifd, kTileWidth, 0);
    described.tileLength = firstOr(fd, dir, ifd, kTileLength, 0);
    if (described.tileWidth < 1 || described.tileLength < 1) return refuse("a zero tile size");
    // A damaged header must not make one tile ask for more memory than any real file uses.
    if (described.tileWidth > kMaxTileSide || described.tileLength > kMaxTileSide)
      return refuse("tiles that large");
  } else {
    described.rowsPerStrip = std::min(firstOr(fd, dir, ifd, kRowsPerStrip, rows), rows);
    if (described.rowsPerStrip < 1) return refuse("a zero strip size");
  }
  setPlainHead(head, IMG_TIFF, pixelType, static_cast<int>(bands));
  head.swap = dir.bigEndian() ? 1 : 0;
  head.rows = static_cast<int>(rows);
  head.columns = static_cast<int>(columns);
  described.recordBytes = (columns * described.bitsPerPixel + 7) / 8;
  if (bits < 8) head.swap = 1;  // the first pixel in the high bits
  if (described.recordBytes > INT32_MAX) return refuse("rows beyond 2 GiB");
  head.recordBytes = static_cast<int>(described.recordBytes);
  if (const int blocks = readBlocks(fd, dir, ifd, described); blocks <= 0) return blocks;
  // Rows are found through the page's offsets; the description keeps the offsets' value field.
  const TiffEntry* where = findTiffEntry(ifd, described.tiled ? kTileOffsets : kStripOffsets);
  head.dataOffset = where->value <= INT32_MAX ? static_cast<int>(where->value) : 0;
  readGeo(fd, dir, ifd, head, described);
  head.paletteSize = 0;
  readMap(fd, dir, ifd, head);
  if (bits == 1 && head.paletteSize == 0) {
    const bool blackIsZero = firstOr(fd, dir, ifd, kPhotometric, 0) > 0;
    const uint8_t zero = blackIsZero ? 0 : 255;
    for (int c = 0; c < 3; ++c) head.palette[0][c] = zero, head.palette[1][c] = 255 - zero;
    head.paletteSize = 2;
  }
  head.volumes = static_cast<int>(dir.ifds.size());
  if (!plausibleHead(head)) return 0;
  out = head;
  page = std::move(described);
  return 1;
}

}  // namespace vorn
