// The TIFF directory read from a file: byte order, the chain of image file directories, their
// entries and typed values, all checked against the file's length.
#include "formats/tiff_dir.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "core/bytes.h"
#include "core/file.h"

namespace vorn {

namespace {

// Tag and type of 2 bytes each, then count and value field of 4 each.
constexpr int kEntryBytes = 12;

// Any word other than "MM" counts as little-endian, so callers check the word first.
Endian orderOf(uint16_t word) {
  return word == kTiffBigEndian ? Endian::big : Endian::little;
}

}  // namespace

// Small values are packed at the start of the field, so its meaning depends on type and count. A
// big-endian SHORT 8 is stored as 00 08 00 00; read as one 32-bit number it would be 0x00080000.
uint32_t decodeTiffValueField(const uint8_t raw[4], uint16_t type, uint32_t count, Endian order) {
  const ByteReader in(std::span<const uint8_t>(raw, 4), order);
  const int size = tiffTypeSize(type);
  // Single bytes have no byte order: 1, 2, 3, 4 become 0x04030201 in either kind of file, the
  // first value lowest.
  if (size == 1 && count <= 4) return ByteReader(std::span<const uint8_t>(raw, 4), Endian::little).u32(0);
  if (size == 2 && count == 1) return in.u16(0);
  // The first SHORT lands in the low half, the second in the high half, whatever the file's order.
  if (size == 2 && count == 2) return in.u16(0) | static_cast<uint32_t>(in.u16(2)) << 16;
  // What remains is a single 32-bit value or the offset of values stored elsewhere.
  return in.u32(0);
}

// Has to branch as decodeTiffValueField does, or an entry would change when read and written back.
void encodeTiffValueField(uint32_t value, uint16_t type, uint32_t count, Endian order, uint8_t raw[4]) {
  const int size = tiffTypeSize(type);
  if (size == 1 && count <= 4) {
    putField<uint32_t>(raw, value, Endian::little);
  } else if (size == 2 && count <= 2) {
    // With one value the upper half is written as zero, so stray high bits of value do not reach
    // the file.
    putField<uint16_t>(raw, static_cast<uint16_t>(value), order);
    putField<uint16_t>(raw + 2, count == 2 ? static_cast<uint16_t>(value >> 16) : 0, order);
  } else {
    putField<uint32_t>(raw, value, order);
  }
}

namespace {

// Reads the whole entry table at once and decodes it from memory. False means that the count or
// the table is not entirely in the file.
bool readIFD(int fd, Endian order, uint32_t offset, int64_t size, TiffIFD& ifd) {
  uint8_t countBytes[2];
  if (!readExactly(fd, countBytes, 2, offset)) return false;
  const uint32_t n = ByteReader(countBytes, order).u16(0);
  const int64_t tableBytes = static_cast<int64_t>(n) * kEntryBytes;
  // The 16-bit count is checked against the file length before the table is allocated.
  if (offset + 2 + tableBytes > size) return false;
  // The four extra bytes are for the next offset, which a file may lack; hence readAt with its own
  // length check instead of readExactly.
  std::vector<uint8_t> table(static_cast<size_t>(tableBytes) + 4, 0);
  const ssize_t got = readAt(fd, table.data(), table.size(), offset + 2);
  if (got < tableBytes) return false;
  const ByteReader in(table, order);
  ifd.offset = offset;
  ifd.entries.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    TiffEntry& e = ifd.entries[i];
    const uint64_t at = static_cast<uint64_t>(i) * kEntryBytes;
    e.tag = in.u16(at);
    e.type = in.u16(at + 2);
    e.count = in.u32(at + 4);
    std::memcpy(e.raw, table.data() + at + 8, 4);
    e.value = decodeTiffValueField(e.raw, e.type, e.count, order);
  }
  ifd.next = got >= tableBytes + 4 ? in.u32(tableBytes) : 0;  // a missing next offset ends the chain
  return true;
}

}  // namespace

// Indexed by TiffType. Type 0 and types past DOUBLE give 0, which the value readers below treat as
// unreadable.
int tiffTypeSize(uint16_t type) {
  static constexpr int kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return type < std::size(kSizes) ? kSizes[type] : 0;
}

bool isBigTiff(int fd) {
  uint8_t header[4];
  if (!readExactly(fd, header, 4, 0)) return false;
  // Both bytes of a valid order word are equal, so it can be put together before the byte order is
  // known.
  const uint16_t word = static_cast<uint16_t>(header[0] | header[1] << 8);
  if (word != kTiffBigEndian && word != kTiffLittleEndian) return false;
  return ByteReader(header, orderOf(word)).u16(2) == kBigTiffVersion;
}

// Follows the next offsets from the header on. A failure in the first IFD gives no directory,
// while a later one keeps the IFDs already read.
std::optional<TiffDir> readTiffDir(int fd) {
  uint8_t header[8];
  if (!readExactly(fd, header, 8, 0)) return std::nullopt;
  const uint16_t word = static_cast<uint16_t>(header[0] | header[1] << 8);
  if (word != kTiffBigEndian && word != kTiffLittleEndian) return std::nullopt;
  const Endian order = orderOf(word);
  const ByteReader in(header, order);
  TiffDir dir;
  dir.order = word;
  dir.version = in.u16(2);
  if (dir.version == kBigTiffVersion) return std::nullopt;  // 64-bit offsets: another layout
  dir.first = in.u32(4);
  const int64_t size = fileSize(fd);
  // Stops loops: a chain 8, 200, 8 yields two IFDs, because the second insert of 8 fails.
  std::set<uint32_t> visited;
  size_t entries = 0;
  for (uint32_t offset = dir.first; offset != 0 && visited.insert(offset).second;) {
    TiffIFD ifd;
    if (!readIFD(fd, order, offset, size, ifd)) {
      if (dir.ifds.empty()) return std::nullopt;
      break;  // a damaged later IFD ends the chain; the pages before it stay readable
    }
    entries += ifd.entries.size();
    // Taken before the move below, which hands ifd over to the vector.
    offset = ifd.next;
    dir.ifds.push_back(std::move(ifd));
  }
  if (dir.ifds.empty() || entries == 0) return std::nullopt;
  return dir;
}

// The first match wins when a tag is repeated. The pointer leads into ifd.entries and is valid
// only until that vector changes.
const TiffEntry* findTiffEntry(const TiffIFD& ifd, uint16_t tag) {
  for (const TiffEntry& e : ifd.entries) {
    if (e.tag == tag) return &e;
  }
  return nullptr;
}

// Cuts the field to the width of the type and extends the sign: 0xFFFF is 65535 as SHORT but -1 as
// SSHORT. LONG stays unsigned, which the 64-bit result has room for. Other types return the field
// as it stands.
int64_t convertTiffValue(uint16_t type, uint32_t value) {
  switch (type) {
    case kTiffByte:
      return value & 0xff;
    case kTiffAscii:
    case kTiffUndefined:
    case kTiffSByte:
      return static_cast<int8_t>(value & 0xff);
    case kTiffShort:
      return value & 0xffff;
    case kTiffSShort:
      return static_cast<int16_t>(value & 0xffff);
    case kTiffSLong:
      return static_cast<int32_t>(value);
    default:
      return value;
  }
}

std::optional<std::vector<uint8_t>> readTiffBytes(int fd, const TiffDir& dir, const TiffEntry& entry,
                                                  uint32_t maxCount) {
  const int size = tiffTypeSize(entry.type);
  if (size == 0) return std::nullopt;
  // Zero means no limit; a larger limit than the entry's count has no effect.
  const uint32_t count = maxCount != 0 && entry.count > maxCount ? maxCount : entry.count;
  const uint64_t total = static_cast<uint64_t>(count) * size;
  // Where the values stand follows from the entry's full count.
  if (static_cast<uint64_t>(entry.count) * size <= 4)
    return std::vector<uint8_t>(entry.raw, entry.raw + total);
  const int64_t fileBytes = fileSize(fd);
  // Testing the offset first keeps the subtraction from wrapping. The test also bounds the
  // allocation below by the file's length, whatever count the entry claims.
  if (fileBytes < 0 || entry.value > static_cast<uint64_t>(fileBytes) ||
      total > static_cast<uint64_t>(fileBytes) - entry.value) {
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(total);
  if (!readExactly(fd, bytes.data(), total, entry.value)) return std::nullopt;
  return bytes;
}

namespace {

// Here at is a byte position, not an index. A double holds every 32-bit integer exactly, so
// readTiffIntegers loses nothing by coming through here.
double numberAt(const ByteReader& in, uint16_t type, uint64_t at) {
  switch (type) {
    case kTiffByte:
      return in.u8(at);
    case kTiffAscii:
    case kTiffUndefined:
    case kTiffSByte:
      return in.i8(at);
    case kTiffShort:
      return in.u16(at);
    case kTiffSShort:
      return in.i16(at);
    case kTiffLong:
      return in.u32(at);
    case kTiffSLong:
      return in.i32(at);
    case kTiffRational:
      // A zero denominator gives 0 instead of an infinity or NaN.
      return in.u32(at + 4) ? double(in.u32(at)) / in.u32(at + 4) : 0.0;
    case kTiffSRational:
      return in.i32(at + 4) ? double(in.i32(at)) / in.i32(at + 4) : 0.0;
    case kTiffFloat:
      return in.f32(at);
    default:
      // Reached only for DOUBLE, since both callers turn away types of unknown size.
      return in.f64(at);
  }
}

}  // namespace

std::optional<std::vector<int64_t>> readTiffIntegers(int fd, const TiffDir& dir, const TiffEntry& entry,
                                                     uint32_t maxCount) {
  const int size = tiffTypeSize(entry.type);
  // Size 8 rules out both rationals and DOUBLE; FLOAT shares its 4 bytes with LONG and has to be
  // named.
  if (size == 0 || size == 8 || entry.type == kTiffFloat) return std::nullopt;
  const auto bytes = readTiffBytes(fd, dir, entry, maxCount);
  if (!bytes) return std::nullopt;
  const ByteReader in(*bytes, orderOf(dir.order));
  std::vector<int64_t> values(bytes->size() / size);
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<int64_t>(numberAt(in, entry.type, i * size));
  return values;
}

std::optional<std::vector<double>> readTiffDoubles(int fd, const TiffDir& dir, const TiffEntry& entry,
                                                   uint32_t maxCount) {
  const int size = tiffTypeSize(entry.type);
  const auto bytes = readTiffBytes(fd, dir, entry, maxCount);
  // Has to come before the division by size below.
  if (!bytes || size == 0) return std::nullopt;
  const ByteReader in(*bytes, orderOf(dir.order));
  std::vector<double> values(bytes->size() / size);
  for (size_t i = 0; i < values.size(); ++i) values[i] = numberAt(in, entry.type, i * size);
  return values;
}

// Codes from 0x80 up become two UTF-8 bytes: 0xE9 gives 0xC3 0xA9, the top two bits going into the
// first byte and the low six into the second.
std::string tiffLatin1(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (uint8_t b : bytes) {
    if (b == 0) break;
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      out += static_cast<char>(0xc0 | b >> 6);
      out += static_cast<char>(0x80 | (b & 0x3f));
    }
  }
  return out;
}

}  // namespace vorn
