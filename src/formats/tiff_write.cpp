// Adding or replacing one entry of a TIFF file's last directory: a directory that ends the file is
// rewritten in place, one followed by other data moves past the end and the pointer to it follows.
#include <algorithm>
#include <cstring>

#include "core/file.h"
#include "formats/tiff_dir.h"

namespace vorn {

namespace {

// Encodes the values of one entry in the file's byte order, puts them in the entry or in the file,
// then writes the directory that refers to them. The directory held in memory changes along with
// the file, because later calls compute their write positions from its offsets and entry counts.
// Values go out first, the directory next and the pointer to a moved directory last, since each
// step needs the offset settled by the one before.
constexpr int kEntryBytes = 12;

// A two-byte entry count, the entries and a four-byte next offset: 10 entries take 2 + 120 + 4 =
// 126 bytes.
int64_t ifdBytes(const TiffIFD& ifd) {
  return 2 + kEntryBytes * static_cast<int64_t>(ifd.entries.size()) + 4;
}
// TIFF offsets must be even, so 1001 becomes 1002 and 1002 stays.
int64_t evenUp(int64_t offset) {
  return offset + (offset & 1);
}

// Rewrites the pointer that leads to IFD index (the header's first offset or the previous
// IFD's next offset) to target.
bool repoint(int fd, TiffDir& dir, size_t index, uint32_t target) {
  uint8_t bytes[4];
  putField<uint32_t>(bytes, target, tiffEndian(dir));
  if (index == 0) {
    dir.first = target;
    return writeAll(fd, bytes, 4, 4);
  }
  TiffIFD& previous = dir.ifds[index - 1];
  previous.next = target;
  return writeAll(fd, bytes, 4,
                  previous.offset + 2 + kEntryBytes * static_cast<int64_t>(previous.entries.size()));
}

}  // namespace

std::vector<uint8_t> encodeTiffValues(const TiffDir& dir, uint16_t type, uint32_t count, const void* data) {
  const int size = tiffTypeSize(type);
  // A rational is two 4-byte numbers, so its halves are swapped separately and not as one 8-byte
  // unit.
  const int element = type == kTiffRational || type == kTiffSRational ? 4 : size;
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * size);
  // Null data yields count zero values, which reserves their room in the file.
  if (data == nullptr) return bytes;
  std::memcpy(bytes.data(), data, bytes.size());
  if (dir.bigEndian() != (hostEndian() == Endian::big) && element > 1) {
    for (size_t at = 0; at < bytes.size(); at += element) std::reverse(&bytes[at], &bytes[at] + element);
  }
  return bytes;
}

std::vector<uint8_t> encodeTiffIFD(const TiffDir& dir, const TiffIFD& ifd) {
  const Endian order = tiffEndian(dir);
  std::vector<uint8_t> bytes(static_cast<size_t>(ifdBytes(ifd)), 0);
  putField<uint16_t>(bytes.data(), static_cast<uint16_t>(ifd.entries.size()), order);
  for (size_t i = 0; i < ifd.entries.size(); ++i) {
    const TiffEntry& e = ifd.entries[i];
    uint8_t* p = bytes.data() + 2 + kEntryBytes * i;
    putField<uint16_t>(p, e.tag, order);
    putField<uint16_t>(p + 2, e.type, order);
    putField<uint32_t>(p + 4, e.count, order);
    // The raw field already holds file byte order, as a value or as an offset, and must not be
    // swapped again.
    std::memcpy(p + 8, e.raw, 4);
  }
  putField<uint32_t>(bytes.data() + bytes.size() - 4, ifd.next, order);
  return bytes;
}

bool putTiffEntry(int fd, TiffDir& dir, uint16_t tag, uint16_t type, uint32_t count, const void* data) {
  if (dir.ifds.empty() || tiffTypeSize(type) == 0) return false;
  const size_t index = dir.ifds.size() - 1;
  TiffIFD& ifd = dir.ifds[index];
  const int64_t size = fileSize(fd);
  if (size < 0) return false;
  // Measured before the entry is inserted, while ifdBytes still matches the directory on disk.
  const bool endsFile = ifd.offset + ifdBytes(ifd) >= size;
  int64_t position = endsFile ? ifd.offset : evenUp(size);
  TiffEntry entry;
  entry.tag = tag;
  entry.type = type;
  entry.count = count;
  const std::vector<uint8_t> values = encodeTiffValues(dir, type, count, data);
  // The entry's value field has four bytes: two SHORTs stay inside it, three take 6 bytes and go
  // elsewhere.
  const bool outOfLine = values.size() > 4;
  if (outOfLine) {
    if (position + static_cast<int64_t>(values.size()) > UINT32_MAX) return false;
    if (!writeAll(fd, values.data(), values.size(), position)) return false;
    putField<uint32_t>(entry.raw, static_cast<uint32_t>(position), tiffEndian(dir));
    // The directory follows its new values: 24 bytes written at 1000 put it at 1024.
    position = evenUp(position + static_cast<int64_t>(values.size()));
  } else {
    std::memcpy(entry.raw, values.data(), values.size());
  }
  entry.value = decodeTiffValueField(entry.raw, type, count, tiffEndian(dir));
  // Finding the first tag not below the new one keeps the entries in ascending order, as TIFF
  // requires.
  auto at =
      std::find_if(ifd.entries.begin(), ifd.entries.end(), [&](const TiffEntry& e) { return e.tag >= tag; });
  const bool grows = at == ifd.entries.end() || at->tag != tag;
  if (grows) {
    at = ifd.entries.insert(at, entry);
  } else {
    *at = entry;
  }
  // Replacing an entry by one with an inline value changes no size, so its 12 bytes are
  // overwritten where they are.
  if (!outOfLine && !grows) {
    const int64_t where = ifd.offset + 2 + kEntryBytes * (at - ifd.entries.begin());
    return writeAll(fd, encodeTiffIFD(dir, ifd).data() + 2 + kEntryBytes * (at - ifd.entries.begin()),
                    kEntryBytes, where);
  }
  // An IFD followed by other data cannot grow in place: it moves to the end of the file.
  const int64_t target = outOfLine || !endsFile ? position : ifd.offset;
  if (target + ifdBytes(ifd) > UINT32_MAX) return false;
  if (!writeAll(fd, encodeTiffIFD(dir, ifd).data(), static_cast<size_t>(ifdBytes(ifd)), target)) return false;
  if (target == ifd.offset) return true;
  ifd.offset = static_cast<uint32_t>(target);
  return repoint(fd, dir, index, ifd.offset);
}

}  // namespace vorn
