// Writing new TIFF files: the header, the one directory and its entries for the description of a
// new image, and the rewrite of the colour map of an existing file.
#include <cstring>

#include "core/bytes.h"
#include "core/file.h"
#include "formats/disk.h"
#include "formats/head.h"
#include "formats/tiff_image.h"

namespace vorn {

namespace {

// Offsets in this layout are 32-bit, so the file has to end below 4 GiB.
constexpr int64_t kMaxTiffFile = int64_t{1} << 32;
// Pixels start directly behind the eight header bytes: order word, version and first IFD offset.
constexpr int kDataOffset = 8;

// TIFF codes for the sample type: 1 unsigned integer, 2 signed integer, 3 floating point.
int sampleFormatOf(int pixelType) {
  switch (pixelType) {
    case PIXEL_SHORT:
    case PIXEL_LONG:
    case PIXEL_SBYTE:
      return 2;
    case PIXEL_FLOAT:
      return 3;
    default:
      return 1;
  }
}

// 3 is a palette image, 2 RGB, 1 grey with zero as black. It reads head.bits, so writeNewTiff has
// to store the bit depth before calling it.
int photometricOf(const ImageHead& head) {
  if (head.bands == 1 && head.paletteSize > 0 && head.bits <= 8) return 3;
  return head.bands == 3 ? 2 : 1;
}

// Fills both forms of the value field, value in host order and raw in file order, which have to
// agree.
TiffEntry longEntry(const TiffDir& dir, uint16_t tag, uint32_t value) {
  TiffEntry e{tag, kTiffLong, 1, value, {}};
  putField<uint32_t>(e.raw, value, tiffEndian(dir));
  return e;
}

// A SHORT takes the first two bytes of the field in either byte order; the other two stay zero.
TiffEntry shortEntry(const TiffDir& dir, uint16_t tag, uint16_t value) {
  TiffEntry e{tag, kTiffShort, 1, value, {}};
  putField<uint16_t>(e.raw, value, tiffEndian(dir));
  return e;
}

// BitsPerSample or SampleFormat: LONG for one band, two inline SHORTs, or an array at offset.
TiffEntry perBandEntry(const TiffDir& dir, uint16_t tag, int bands, uint16_t value, uint32_t arrayOffset) {
  if (bands == 1) return longEntry(dir, tag, value);
  TiffEntry e{tag, kTiffShort, static_cast<uint32_t>(bands), 0, {}};
  if (bands == 2) {
    putField<uint16_t>(e.raw, value, tiffEndian(dir));
    putField<uint16_t>(e.raw + 2, value, tiffEndian(dir));
  } else {
    putField<uint32_t>(e.raw, arrayOffset, tiffEndian(dir));
  }
  // Deriving value from raw keeps the two in step: two bands of 8 bits give 0x00080008, three or
  // more give the array's offset.
  e.value = decodeTiffValueField(e.raw, e.type, e.count, tiffEndian(dir));
  return e;
}

}  // namespace

// Lays the file out as header, pixels, pad byte, per-band arrays, colour map, IFD, and writes all
// but the pixels, whose space is left for later row writes. For 100 x 50 pixels of three 8-bit
// bands, the pixels take 15000 bytes from 8, the arrays stand at 15008, the IFD at 15020, and the
// file ends at 15194. Returns the data offset, or -1.
int writeNewTiff(int fd, bool checkDisk, ImageHead& head) {
  const int bits = pixelBits(head.pixelType);
  // The band count is stored as a SHORT, hence the upper limit of 65535.
  if (bits == 0 || head.columns < 1 || head.rows < 1 || head.bands < 1 || head.bands > 65535) return -1;
  if (bits < 8 && head.bands != 1) return -1;
  // Rows are padded to whole bytes: 10 columns of 1 bit take 2 bytes. The 64-bit product keeps
  // large sizes from overflowing.
  const int64_t rowBytes = (static_cast<int64_t>(head.columns) * head.bands * bits + 7) / 8;
  const int64_t pixelBytes = rowBytes * head.rows;
  const bool arrays = head.bands > 2;
  const bool map = head.bands == 1 && head.paletteSize > 0 && bits <= 8;
  const int mapValues = map ? 3 << bits : 0;  // three planes of 2^bits entries
  // An odd pixel size gets one pad byte, so that everything behind the pixels starts at an even
  // offset.
  const int64_t arraysAt = kDataOffset + pixelBytes + (pixelBytes & 1);
  // Two SHORT arrays, bits and sample format, need 4 bytes a band; up to two bands fit inside the
  // entries.
  const int64_t mapAt = arraysAt + (arrays ? 4 * int64_t{head.bands} : 0);
  const int64_t ifdAt = mapAt + (map ? 2 * int64_t{mapValues} : 0);
  const int entries = map ? 15 : 14;
  // An IFD takes 2 bytes for the count, 12 for each entry and 4 for the next offset. Passing this
  // test also makes the later casts of offsets to 32 bits lossless.
  if (ifdAt + 6 + 12 * entries >= kMaxTiffFile) return -1;
  if (checkDisk && !enoughDisk(fd, static_cast<double>(ifdAt + 6 + 12 * entries),
                               "Insufficient disk space.  Requested:%.f Available:%.f\n")) {
    return -1;
  }
  head.bits = bits;
  TiffDir dir;
  // The file takes the host's byte order, which is why the tail and the header below are encoded
  // with hostEndian().
  dir.order = hostEndian() == Endian::big ? kTiffBigEndian : kTiffLittleEndian;
  dir.version = 42;
  dir.first = static_cast<uint32_t>(ifdAt);
  TiffIFD ifd;
  ifd.offset = dir.first;
  const auto cols = static_cast<uint32_t>(head.columns), rows = static_cast<uint32_t>(head.rows);
  const auto bands = static_cast<uint16_t>(head.bands);
  // TIFF wants entries in ascending tag order, so the map (320) is added between 284 and 339. One
  // strip holds the image: it starts at kDataOffset and its rows per strip equal the image's rows.
  ifd.entries = {longEntry(dir, 256, cols),
                 longEntry(dir, 257, rows),
                 perBandEntry(dir, 258, bands, static_cast<uint16_t>(bits), static_cast<uint32_t>(arraysAt)),
                 longEntry(dir, 259, 1),
                 longEntry(dir, 262, static_cast<uint32_t>(photometricOf(head))),
                 longEntry(dir, 273, kDataOffset),
                 shortEntry(dir, 274, 1),
                 shortEntry(dir, 277, bands),
                 longEntry(dir, 278, rows),
                 longEntry(dir, 279, static_cast<uint32_t>(pixelBytes)),
                 longEntry(dir, 280, 0),
                 longEntry(dir, 281, 255),
                 shortEntry(dir, 284, 1)};
  if (map) {
    // Even the smallest map, 6 values for 1 bit, exceeds the four-byte field, so the field holds
    // an offset.
    TiffEntry e{320, kTiffShort, static_cast<uint32_t>(mapValues), static_cast<uint32_t>(mapAt), {}};
    putField<uint32_t>(e.raw, e.value, tiffEndian(dir));
    ifd.entries.push_back(e);
  }
  // The sample format array follows the bits array; with one or two bands this offset goes unused.
  ifd.entries.push_back(perBandEntry(dir, 339, bands, static_cast<uint16_t>(sampleFormatOf(head.pixelType)),
                                     static_cast<uint32_t>(arraysAt + 2 * bands)));
  // One buffer covers everything from the arrays up to the IFD; positions in it are file offsets
  // less arraysAt.
  std::vector<uint8_t> tail(static_cast<size_t>(ifdAt - arraysAt));
  for (int b = 0; arrays && b < bands; ++b) {
    putField<uint16_t>(tail.data() + 2 * b, static_cast<uint16_t>(bits), hostEndian());
    putField<uint16_t>(tail.data() + 2 * (bands + b), static_cast<uint16_t>(sampleFormatOf(head.pixelType)),
                       hostEndian());
  }
  const int size = mapValues / 3;
  // The map is stored by planes, one whole colour component after another: with 256 entries, p =
  // 300 is entry 44 of component 1. An 8-bit colour becomes the high byte, 200 giving 51200, and
  // entries past paletteSize are black.
  for (int p = 0; map && p < mapValues; ++p) {
    const int entry = p % size;
    const uint16_t value = entry < head.paletteSize ? head.palette[entry][p / size] * 256 : 0;
    putField<uint16_t>(tail.data() + (mapAt - arraysAt) + 2 * p, value, hostEndian());
  }
  uint8_t header[8];
  putField<uint16_t>(header, dir.order, Endian::little);
  putField<uint16_t>(header + 2, 42, hostEndian());
  putField<uint32_t>(header + 4, dir.first, hostEndian());
  const auto ifdBytes = encodeTiffIFD(dir, ifd);
  // The header goes last, so a failed write of the tail or IFD leaves the first eight bytes
  // untouched and pointing to no half-written directory.
  if (!writeAll(fd, tail.data(), tail.size(), arraysAt) ||
      !writeAll(fd, ifdBytes.data(), ifdBytes.size(), ifdAt) || !writeAll(fd, header, sizeof header, 0)) {
    return -1;
  }
  // These fields describe the new file to the caller and change only once all three writes
  // succeeded.
  head.dataOffset = kDataOffset;
  head.recordBytes = static_cast<int>(rowBytes);
  head.imageType = IMG_TIFF;
  head.swap = bits < 8 ? 1 : 0;
  return kDataOffset;
}

}  // namespace vorn

using namespace vorn;

namespace vorn {

int writeTiffColormap(int fd, const TiffDir& dir, const TiffIFD& ifd, const uint8_t palette[256][3]) {
  const TiffEntry* e = findTiffEntry(ifd, 320);
  if (e == nullptr) return -1;
  const int size = static_cast<int>(e->count / 3);
  const int width = tiffTypeSize(e->type);
  // The palette has 256 entries, so more than 768 values could not be filled from it.
  if (size < 1 || e->count > 768 || (e->type != kTiffShort && e->type != kTiffLong && e->type != kTiffByte))
    return 0;
  // Values this short stand in the entry itself, where e->value is no file offset to write to.
  if (static_cast<int64_t>(e->count) * width <= 4) return 0;
  // Values whose 8-bit colour did not change keep their stored low bits.
  const auto old = readTiffBytes(fd, dir, *e);
  if (!old) return 0;
  std::vector<uint8_t> values = *old;
  const Endian order = tiffEndian(dir);
  const ByteReader in(*old, order);
  // Same plane order as in writeNewTiff. Values left over when the count is no multiple of 3 keep
  // their old bytes.
  for (int p = 0; p < 3 * size; ++p) {
    const uint32_t v = palette[p % size][p / size];
    const uint64_t at = static_cast<uint64_t>(p) * width;
    uint8_t* out = values.data() + at;
    if (e->type == kTiffByte) *out = static_cast<uint8_t>(v);
    // A stored 0xC8C8 stays for colour 200, since its high byte matches; colour 201 replaces it
    // with 0xC900.
    if (e->type == kTiffShort && in.u16(at) >> 8 != v)
      putField<uint16_t>(out, static_cast<uint16_t>(v << 8), order);
    if (e->type == kTiffLong && in.u32(at) >> 8 != v) putField<uint32_t>(out, v << 8, order);
  }
  return writeAll(fd, values.data(), values.size(), e->value) ? static_cast<int>(e->count) : 0;
}

}  // namespace vorn

extern "C" {

int initTiffHead(int fd, int checkDisk, ImageHead* head) {
  return writeNewTiff(fd, checkDisk != 0, *head);
}

// Pages count from 1 and the IFD vector from 0, hence the subtraction; the record has to describe
// a page already. Without a record or a file it returns 0.
int updateTiffIndices(int fd, ImageHead* head, void* formatData) {
  if (formatData == nullptr || fd < 0) return 0;
  const auto& image = *static_cast<const TiffImage*>(formatData);
  return writeTiffColormap(fd, image.dir, image.dir.ifds[image.page.page - 1], head->palette);
}

}  // extern "C"
