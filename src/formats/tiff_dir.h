// The directory structure of TIFF files: byte order, the chain of image file directories and
// their entries, typed access to their values, and adding or replacing entries in a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace vorn {

enum TiffType : uint16_t {
  kTiffByte = 1,
  kTiffAscii,
  kTiffShort,
  kTiffLong,
  kTiffRational,
  kTiffSByte,
  kTiffUndefined,
  kTiffSShort,
  kTiffSLong,
  kTiffSRational,
  kTiffFloat,
  kTiffDouble
};

inline constexpr uint16_t kTiffBigEndian = 0x4D4D;     // "MM"
inline constexpr uint16_t kTiffLittleEndian = 0x4949;  // "II"
inline constexpr uint16_t kBigTiffVersion = 43;        // in place of 42: offsets of 64 bits

struct TiffEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  uint32_t value = 0;   // the value field in host order, converted as TIFF lays it out
  uint8_t raw[4] = {};  // the value field as it stands in the file
};

struct TiffIFD {
  uint32_t offset = 0;  // where the IFD stands in the file
  uint32_t next = 0;    // offset of the next IFD, 0 for the last
  std::vector<TiffEntry> entries;
};

struct TiffDir {
  uint16_t order = 0;  // the byte-order word as read
  uint16_t version = 0;
  uint32_t first = 0;  // offset of the first IFD
  std::vector<TiffIFD> ifds;
  bool bigEndian() const { return order == kTiffBigEndian; }
};

// Whether the file starts with a BigTIFF header, which readTiffDir does not read.
bool isBigTiff(int fd);

// Bytes of one value of a field type, 0 for an unknown type.
int tiffTypeSize(uint16_t type);

// The directory of the file: none when it is no TIFF file (BigTIFF included), holds no entry or
// cannot be read.
// A chain that returns to an IFD already read ends there.
std::optional<TiffDir> readTiffDir(int fd);

const TiffEntry* findTiffEntry(const TiffIFD& ifd, uint16_t tag);
// The value field as a number of its type (1- and 2-byte types from their first value).
int64_t convertTiffValue(uint16_t type, uint32_t value);

// The entry's values in file order as raw bytes: from the value field when they fit in it, else
// from the file; none when they do not all lie inside the file.
std::optional<std::vector<uint8_t>> readTiffBytes(int fd, const TiffDir& dir, const TiffEntry& entry,
                                                  uint32_t maxCount = 0);
// Integer values of BYTE, SHORT, LONG and their signed twins; none for other types or a read past
// the end. maxCount bounds what is read (0: all).
std::optional<std::vector<int64_t>> readTiffIntegers(int fd, const TiffDir& dir, const TiffEntry& entry,
                                                     uint32_t maxCount = 0);
// Any numeric type as doubles (a rational as numerator / denominator).
std::optional<std::vector<double>> readTiffDoubles(int fd, const TiffDir& dir, const TiffEntry& entry,
                                                   uint32_t maxCount = 0);
// ASCII and byte values as Latin-1 text in UTF-8, up to the count or the first zero byte.
std::string tiffLatin1(const std::vector<uint8_t>& bytes);

// Adds or replaces one entry of the last IFD of dir and of the file. Values that do not fit the
// value field are appended to the file, unless the IFD ends it, in which case they take its
// place and the IFD moves behind them; an IFD that grows or moves is written at the end and
// the pointer leading to it rewritten. False when a write fails.
bool putTiffEntry(int fd, TiffDir& dir, uint16_t tag, uint16_t type, uint32_t count, const void* data);

// Writes the palette into the ColorMap storage of the IFD (high bytes of 16- and 32-bit values;
// values whose 8-bit colour did not change keep their low bits): the count of values, -1
// without a map, 0 for a map of another type, one held in its value field or a failed write.
int writeTiffColormap(int fd, const TiffDir& dir, const TiffIFD& ifd, const uint8_t palette[256][3]);

// The value field of raw file bytes in host order, as TiffEntry::value holds it.
uint32_t decodeTiffValueField(const uint8_t raw[4], uint16_t type, uint32_t count, Endian order);
// The inverse: a host-order value field as the file's bytes.
void encodeTiffValueField(uint32_t value, uint16_t type, uint32_t count, Endian order, uint8_t raw[4]);
inline Endian tiffEndian(const TiffDir& dir) {
  return dir.bigEndian() ? Endian::big : Endian::little;
}

// Host-order values (count values of the type at data; a rational is two 32-bit words) as bytes
// in the file's order.
std::vector<uint8_t> encodeTiffValues(const TiffDir& dir, uint16_t type, uint32_t count, const void* data);
// The bytes of an IFD as it stands in a file: entry count, entries, next offset.
std::vector<uint8_t> encodeTiffIFD(const TiffDir& dir, const TiffIFD& ifd);

}  // namespace vorn
