// The directory and element-table functions of the programming interface. TIFF directories and
// DICOM element tables are handed out as opaque records that only these functions look into.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "core/bytes.h"
#include "core/console.h"
#include "core/file.h"
#include "formats/dicom.h"
#include "formats/tiff_dir.h"
#include "vorn/core.h"
#include "vorn/formats.h"
#include "vorn/tiff.h"

using namespace vorn;

namespace {

// The directories handed out, so that an IFD of one is told apart from an IFD block.
std::set<const TiffDir*>& handedOutDirs() {
  static std::set<const TiffDir*> dirs;
  return dirs;
}

}  // namespace

extern "C" {

// The first IFD's offset of the 8-byte header (stored at header in host order), 0 for no TIFF.
VORN_EXPORT unsigned getTiffHead(int fd, unsigned char* header) {
  uint8_t bytes[8];
  if (!readExactly(fd, bytes, 8, 0)) return 0;
  const uint16_t word = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  if (word != kTiffBigEndian && word != kTiffLittleEndian) return 0;
  const ByteReader in(bytes, word == kTiffBigEndian ? Endian::big : Endian::little);
  putField<uint16_t>(header, word, hostEndian());
  putField<uint16_t>(header + 2, in.u16(2), hostEndian());
  putField<uint32_t>(header + 4, in.u32(4), hostEndian());
  return in.u32(4);
}

VORN_EXPORT void* getTiffDir(int fd) {
  auto dir = readTiffDir(fd);
  if (!dir) return nullptr;
  auto* made = new TiffDir(std::move(*dir));
  handedOutDirs().insert(made);
  return made;
}

VORN_EXPORT void delTiffDir(void* dir) {
  handedOutDirs().erase(static_cast<TiffDir*>(dir));
  delete static_cast<TiffDir*>(dir);
}

VORN_EXPORT int getTiffIFDCount(const void* dir) {
  return dir ? static_cast<int>(static_cast<const TiffDir*>(dir)->ifds.size()) : 0;
}

VORN_EXPORT long convertTiffOffsetLong(int type, unsigned value) {
  return static_cast<long>(convertTiffValue(static_cast<uint16_t>(type), value));
}

// Adds or replaces one entry of the last IFD; 1 on success, 0 when a write failed.
VORN_EXPORT int putTiffIFDEntry(int fd, void* dir, int tag, int type, unsigned count, const void* data) {
  if (dir == nullptr) return 0;
  return putTiffEntry(fd, *static_cast<TiffDir*>(dir), static_cast<uint16_t>(tag),
                      static_cast<uint16_t>(type), count, data)
             ? 1
             : 0;
}

VORN_EXPORT void* getDicomHashTable(int fd, int* dataOffset) {
  auto table = walkDicom(fd);
  if (!table) return nullptr;
  if (dataOffset != nullptr)
    *dataOffset = table->dataOffset <= INT32_MAX ? static_cast<int>(table->dataOffset) : -1;
  return new DicomTable(std::move(*table));
}

VORN_EXPORT void deleteDicomHashTable(void* table) {
  delete static_cast<DicomTable*>(table);
}

// The value bytes of an element and their count; null when the table does not hold it.
VORN_EXPORT const unsigned char* getDicomEntry(const void* table, int group, int element, unsigned* length) {
  const DicomTable* t = dicomTableOf(table);
  const DicomElement* e = t ? t->find(static_cast<uint16_t>(group), static_cast<uint16_t>(element)) : nullptr;
  if (e == nullptr) return nullptr;
  if (length != nullptr) *length = static_cast<unsigned>(e->value.size());
  return e->value.data();
}

VORN_EXPORT const char* dicomVR(int code) {
  return dicomVRName(code);
}
VORN_EXPORT int dicomID(const char* name) {
  return dicomVRCode(name);
}

}  // extern "C"

namespace {

Endian orderOf(int byteOrder) {
  return byteOrder == kTiffBigEndian ? Endian::big : Endian::little;
}

bool inHandedOutDir(const void* ifd) {
  for (const TiffDir* dir : handedOutDirs()) {
    for (const vorn::TiffIFD& one : dir->ifds) {
      if (&one == ifd) return true;
    }
  }
  return false;
}

// An IFD as other extensions hold it: one of a directory from getTiffDir, or a block from
// getTiffNextIFDEntry, whose value fields are laid out again in byteOrder for inline values.
vorn::TiffIFD ifdOf(const void* ifd, int byteOrder = kTiffLittleEndian) {
  if (inHandedOutDir(ifd)) return *static_cast<const vorn::TiffIFD*>(ifd);
  const auto* block = static_cast<const ::TiffIFD*>(ifd);
  vorn::TiffIFD out;
  out.offset = block->offset;
  out.next = block->next;
  const auto* entries = reinterpret_cast<const TiffIFDEntry*>(block + 1);
  for (unsigned i = 0; i < block->entryCount; ++i) {
    TiffEntry e{entries[i].tag, entries[i].type, entries[i].count, entries[i].value, {}};
    encodeTiffValueField(e.value, e.type, e.count, orderOf(byteOrder), e.raw);
    out.entries.push_back(e);
  }
  return out;
}

std::optional<TiffEntry> entryOf(const void* ifd, uint16_t tag, int byteOrder = kTiffLittleEndian) {
  if (ifd == nullptr) return std::nullopt;
  const vorn::TiffIFD whole = ifdOf(ifd, byteOrder);
  const TiffEntry* e = findTiffEntry(whole, tag);
  return e != nullptr ? std::optional<TiffEntry>(*e) : std::nullopt;
}

// A directory record that only carries the byte order, for reading values of one IFD.
TiffDir orderOnly(int byteOrder) {
  TiffDir dir;
  dir.order = static_cast<uint16_t>(byteOrder);
  return dir;
}

long converted(const void* ifd, uint16_t tag, long missing) {
  const auto e = entryOf(ifd, tag);
  return e ? static_cast<long>(convertTiffValue(e->type, e->value)) : missing;
}

// The value field as stored, a SHORT one masked to its 16 bits.
long raw(const void* ifd, uint16_t tag) {
  const auto e = entryOf(ifd, tag);
  if (!e) return -1;
  return tiffTypeSize(e->type) == 2 && e->count == 1 ? e->value & 0xffff : static_cast<long>(e->value);
}

int readDoubles(int fd, const void* ifd, int byteOrder, uint16_t tag, uint32_t most, double* out) {
  const auto e = entryOf(ifd, tag, byteOrder);
  if (!e) return -1;
  const auto values = readTiffDoubles(fd, orderOnly(byteOrder), *e, most);
  if (values) std::copy(values->begin(), values->end(), out);
  return static_cast<int>(e->count);
}

}  // namespace

extern "C" {

// IFD n (0-based) of a directory from getTiffDir, or null.
VORN_EXPORT const void* getTiffIFD(const void* dir, int n) {
  const auto* d = static_cast<const TiffDir*>(dir);
  return d && n >= 0 && n < static_cast<int>(d->ifds.size()) ? &d->ifds[n] : nullptr;
}
VORN_EXPORT int getTiffByteOrder(const void* dir) {
  return dir ? static_cast<const TiffDir*>(dir)->order : 0;
}
VORN_EXPORT int getTiffEntryIndex(const void* ifd, int tag) {
  if (ifd == nullptr) return -1;
  const auto entries = ifdOf(ifd).entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].tag == static_cast<uint16_t>(tag)) return static_cast<int>(i);
  }
  return -1;
}
VORN_EXPORT long getTiffImageWidth(const void* ifd) {
  return converted(ifd, 256, -1);
}
VORN_EXPORT long getTiffImageLength(const void* ifd) {
  return converted(ifd, 257, -1);
}
VORN_EXPORT long getTiffCompression(const void* ifd) {
  return converted(ifd, 259, -1);
}
VORN_EXPORT long getTiffTileWidth(const void* ifd) {
  return converted(ifd, 322, -1);
}
VORN_EXPORT long getTiffTileLength(const void* ifd) {
  return converted(ifd, 323, -1);
}
VORN_EXPORT long getTiffSamplePerPixel(const void* ifd) {
  return converted(ifd, 277, 1);
}
VORN_EXPORT long getTiffPhotometricInterpretation(const void* ifd) {
  return raw(ifd, 262);
}
VORN_EXPORT long getTiffRowsPerStrip(const void* ifd) {
  return raw(ifd, 278);
}
VORN_EXPORT long getTiffBytesPerStrip(const void* ifd) {
  return raw(ifd, 279);
}

// Element index of a tag's integer values (of a rational, index 0 and 1 are the numerator and
// denominator of its first value); -1 when the tag is missing, the index is past its count or
// the values are not integers.
VORN_EXPORT long getTiffArrayElement(int fd, const void* ifd, int tag, int index, int byteOrder) {
  const auto e = entryOf(ifd, static_cast<uint16_t>(tag), byteOrder);
  if (!e || index < 0 || static_cast<uint32_t>(index) >= e->count) return -1;
  if (e->type == kTiffFloat || e->type == kTiffDouble) return -1;
  if (tiffTypeSize(e->type) == 0) {
    printError("Unknown data type for array element at index: %d tagged as: %d\n", index, tag);
    return -1;
  }
  if (e->type == kTiffRational || e->type == kTiffSRational) {
    if (index > 1) return -1;
    uint8_t b[4];
    if (!readExactly(fd, b, 4, static_cast<int64_t>(e->value) + int64_t{4} * index)) return -1;
    const uint32_t word = ByteReader(b, orderOf(byteOrder)).u32(0);
    return e->type == kTiffSRational ? static_cast<long>(static_cast<int32_t>(word))
                                     : static_cast<long>(word);
  }
  const auto values = readTiffIntegers(fd, orderOnly(byteOrder), *e, static_cast<uint32_t>(index) + 1);
  return values && static_cast<size_t>(index) < values->size() ? static_cast<long>((*values)[index]) : -1;
}

VORN_EXPORT int getGeoTiffPixelScales(int fd, const void* ifd, int byteOrder, double* scales) {
  return readDoubles(fd, ifd, byteOrder, 33550, 3, scales);
}
VORN_EXPORT int getGeoTiffTiePoints(int fd, const void* ifd, int byteOrder, double* points) {
  return readDoubles(fd, ifd, byteOrder, 33922, 6, points);
}

}  // extern "C"

extern "C" {

// The number of IFDs and their entries in all (in full, not cut to 16 bits); 0 when none.
VORN_EXPORT long getTiffInfo(int fd, int* ifdCount, unsigned char* header) {
  const auto dir = readTiffDir(fd);
  if (!dir) return 0;
  if (header != nullptr) getTiffHead(fd, header);
  if (ifdCount != nullptr) *ifdCount = static_cast<int>(dir->ifds.size());
  long entries = 0;
  for (const vorn::TiffIFD& ifd : dir->ifds) entries += static_cast<long>(ifd.entries.size());
  return entries;
}

VORN_EXPORT long getTiffOffsetLong(int fd, int byteOrder, long base, int index) {
  uint8_t b[4];
  if (base < 0 || !readExactly(fd, b, 4, base + 4 * static_cast<int64_t>(index))) return 0;
  return ByteReader(b, orderOf(byteOrder)).u32(0);
}

VORN_EXPORT int getTiffOffsetUshort(int fd, int byteOrder, long base, int index) {
  uint8_t b[2];
  if (base < 0 || !readExactly(fd, b, 2, base + 2 * static_cast<int64_t>(index))) return 0;
  return ByteReader(b, orderOf(byteOrder)).u16(0);
}

VORN_EXPORT double getTiffOffsetDouble(int fd, int byteOrder, long base, int index) {
  uint8_t b[8];
  if (base < 0 || !readExactly(fd, b, 8, base + 8 * static_cast<int64_t>(index))) return 0;
  return ByteReader(b, orderOf(byteOrder)).f64(0);
}

VORN_EXPORT long getTiffBitsPerSample(int fd, const void* ifd, int index, int byteOrder) {
  return getTiffArrayElement(fd, ifd, 258, index, byteOrder);
}
VORN_EXPORT long getTiffSampleFormat(int fd, const void* ifd, int index, int byteOrder) {
  return getTiffArrayElement(fd, ifd, 339, index, byteOrder);
}

// The colour map into palette (256 red-green-blue triplets); the count of values, -1 without a
// map or for one that does not fit the palette.
VORN_EXPORT int getTiffColormap(int fd, const void* ifd, unsigned char* palette, int byteOrder) {
  const auto e = entryOf(ifd, 320, byteOrder);
  if (!e) return -1;
  if (e->type != kTiffByte && e->type != kTiffShort && e->type != kTiffLong) {
    printError("Unknown data type for ColorMap\n");
    return -1;
  }
  if (e->count < 3 || e->count > 768) return -1;
  const auto values = readTiffIntegers(fd, orderOnly(byteOrder), *e);
  if (!values) return -1;
  const uint32_t size = e->count / 3;
  const int shift = e->type == kTiffByte ? 0 : 8;
  for (uint32_t p = 0; p < 3 * size; ++p)
    palette[(p % size) * 3 + p / size] = static_cast<uint8_t>((*values)[p] >> shift);
  return static_cast<int>(e->count);
}

}  // extern "C"

namespace {

// One entry as other extensions hand it in: tag, type, count and value field in host order.
struct PlainTiffEntry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  uint32_t value;
};

// The bytes of an IFD's entries in the given order, the value fields encoded from their host values.
std::vector<uint8_t> ifdBytes(vorn::TiffIFD ifd, int byteOrder) {
  for (TiffEntry& e : ifd.entries) encodeTiffValueField(e.value, e.type, e.count, orderOf(byteOrder), e.raw);
  ifd.next = 0;
  return encodeTiffIFD(orderOnly(byteOrder), ifd);
}

}  // namespace

extern "C" {

VORN_EXPORT int putTiffColormap(int fd, const void* ifd, const unsigned char* palette, int byteOrder) {
  if (ifd == nullptr || palette == nullptr) return -1;
  return writeTiffColormap(fd, orderOnly(byteOrder), ifdOf(ifd, byteOrder),
                           reinterpret_cast<const uint8_t(*)[3]>(palette));
}

// Writes at the file's current position (the one writer that does): the bytes written.
VORN_EXPORT int writeTiffEntry(int fd, int byteOrder, const void* entry) {
  if (entry == nullptr) return 0;
  PlainTiffEntry e;
  std::memcpy(&e, entry, sizeof e);
  vorn::TiffIFD single;
  single.entries.push_back({e.tag, e.type, e.count, e.value, {}});
  const auto bytes = ifdBytes(single, byteOrder);
  const ssize_t written = ::write(fd, bytes.data() + 2, 12);
  return written > 0 ? static_cast<int>(written) : 0;
}

// count elements of width bytes from data (host order, left unchanged) at offset, in the file's
// order; the offset past them.
VORN_EXPORT long writeTiffData(int fd, long offset, int byteOrder, long count, int width, const void* data) {
  if (count <= 0 || width <= 0 || data == nullptr || offset < 0) return offset;
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * static_cast<size_t>(width));
  std::memcpy(bytes.data(), data, bytes.size());
  if (orderOf(byteOrder) != hostEndian()) {
    for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(width))
      std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at) + width);
  }
  writeAll(fd, bytes.data(), bytes.size(), offset);
  return offset + static_cast<long>(bytes.size());
}

// The IFD of a directory from getTiffDir written at offset as the last one (next offset 0).
VORN_EXPORT int putTiffNextIFDEntry(int fd, int byteOrder, long offset, const void* ifd) {
  if (ifd == nullptr || offset < 0) return 0;
  const auto bytes = ifdBytes(ifdOf(ifd, byteOrder), byteOrder);
  writeAll(fd, bytes.data(), bytes.size(), offset);
  return 1;
}

}  // extern "C"

namespace {

constexpr int kEntryBytes = 12;

// The package's text for a failed step, with the reason: the system's, or a file that ends early.
::TiffIFD* ifdFailure(const char* step, int errnum) {
  printError("Error: %s in getNextIFDEntry: %s\n", step,
             errnum != 0 ? std::strerror(errnum) : "the file ends early");
  return nullptr;
}

}  // namespace

extern "C" {

VORN_EXPORT ::TiffIFD* getTiffNextIFDEntry(int fd, int byteOrder, long offset) {
  const int64_t size = fileSize(fd);
  if (size < 0) return ifdFailure("lseek", errno);
  if (offset < 0) return ifdFailure("lseek", EINVAL);
  const Endian order = orderOf(byteOrder);
  uint8_t countBytes[2];
  errno = 0;
  if (readAt(fd, countBytes, 2, offset) != 2) return ifdFailure("read", errno);
  const uint32_t n = ByteReader(countBytes, order).u16(0);
  std::vector<uint8_t> table(static_cast<size_t>(n) * kEntryBytes + 4, 0);
  errno = 0;
  const ssize_t got = readAt(fd, table.data(), table.size(), offset + 2);
  if (got < static_cast<ssize_t>(n) * kEntryBytes) return ifdFailure("read", got < 0 ? errno : 0);
  auto* ifd = static_cast<::TiffIFD*>(gmemAlloc(sizeof(::TiffIFD) + sizeof(TiffIFDEntry) * n));
  if (ifd == nullptr) return ifdFailure("gmemAlloc", ENOMEM);
  const ByteReader in(table, order);
  ifd->offset = static_cast<unsigned>(offset);
  ifd->entryCount = n;
  ifd->next = got >= static_cast<ssize_t>(table.size()) ? in.u32(uint64_t{n} * kEntryBytes) : 0;
  auto* entries = reinterpret_cast<TiffIFDEntry*>(ifd + 1);
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t at = uint64_t{i} * kEntryBytes;
    TiffIFDEntry& e = entries[i];
    e.tag = in.u16(at);
    e.type = in.u16(at + 2);
    e.count = in.u32(at + 4);
    e.value = decodeTiffValueField(table.data() + at + 8, e.type, e.count, order);
  }
  return ifd;
}

// The StripOffsets value field (one strip's offset, or where the offsets stand) and its count.
VORN_EXPORT long getTiffStripOffsets(int, const void* ifd, int, long* count) {
  const auto e = entryOf(ifd, 273);
  if (!e) return -1;
  if (count != nullptr) *count = static_cast<long>(e->count);
  return raw(ifd, 273);
}

// Bits per sample of a one-value entry, 8 for three values, -1 otherwise.
VORN_EXPORT long getTiffBits(const void* ifd) {
  const auto e = entryOf(ifd, 258);
  if (!e) return -1;
  if (e->count == 1) return raw(ifd, 258);
  if (e->count == 3) return 8;
  printError("Unknown vCount for BITPERSAMPLE %ld\n", static_cast<long>(e->count));
  return -1;
}

}  // extern "C"
