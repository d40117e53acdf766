// Walking a DICOM file's data elements into an element table, and the names and codes of the value
// representations that the dicom command and the image probe use.
#include "formats/dicom.h"

#include <cstring>

#include "core/bytes.h"
#include "core/file.h"
#include "formats/gif_stream.h"

namespace vorn {

namespace {

constexpr int kPreamble = 128;
constexpr uint32_t kUndefined = 0xffffffff;
constexpr uint16_t kItemGroup = 0xfffe;
constexpr uint16_t kItemEnd = 0xe00d, kSequenceEnd = 0xe0dd;
constexpr uint16_t kPixelGroup = 0x7fe0, kPixelData = 0x0010;
constexpr uint16_t kFirstGroup = 0x0008;
constexpr uint16_t kMetaGroup = 0x0002;
constexpr uint16_t kBigEndianFirstGroup = 0x0800;  // group 0008 read in the other order

constexpr const char* kVRNames[] = {"RT", "AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL",
                                    "FD", "IS", "LO", "LT", "OB", "OW", "PN", "SH", "SL",
                                    "SQ", "SS", "ST", "TM", "UI", "UL", "UN", "US", "UT"};

// Where the elements begin: after the preamble and "DICM", or at 0; -1 when the first element
// is not of group 0008.
int64_t elementStart(int fd) {
  uint8_t head[kPreamble + 4 + 8];
  if (!readExactly(fd, head, sizeof head, 0)) return -1;
  const bool preamble = std::memcmp(head + kPreamble, "DICM", 4) == 0;
  const int64_t start = preamble ? kPreamble + 4 : 0;
  const ByteReader in(head, Endian::little);
  return in.u16(static_cast<uint64_t>(start)) == kFirstGroup ? start : -1;
}

bool isVRName(const uint8_t* two) {
  for (const char* name : kVRNames) {
    if (two[0] == name[0] && two[1] == name[1]) return true;
  }
  return false;
}

}  // namespace

const char* dicomUnsupportedVariant(int fd) {
  uint8_t head[kPreamble + 4 + 8];
  if (!readExactly(fd, head, sizeof head, 0)) return nullptr;
  const bool preamble = std::memcmp(head + kPreamble, "DICM", 4) == 0;
  const uint8_t* first = preamble ? head + kPreamble + 4 : head;
  const ByteReader in(std::span<const uint8_t>(first, 8), Endian::little);
  const uint16_t group = in.u16(0);
  if (preamble && group == kMetaGroup) return "file meta information";
  if (preamble && group == kBigEndianFirstGroup) return "big-endian encoding";
  if (group == kFirstGroup && isVRName(first + 4)) return "explicit VR";
  return nullptr;
}

const DicomElement* DicomTable::find(uint16_t group, uint16_t element) const {
  const auto it = elements.find(dicomKey(group, element));
  return it == elements.end() || it->second.empty() ? nullptr : &it->second.front();
}

std::optional<uint16_t> DicomTable::first16(uint16_t group, uint16_t element) const {
  const DicomElement* e = find(group, element);
  if (e == nullptr || e->value.size() < 2) return std::nullopt;
  return static_cast<uint16_t>(e->value[0] | e->value[1] << 8);
}

std::optional<std::string> DicomTable::text(uint16_t group, uint16_t element) const {
  const DicomElement* e = find(group, element);
  if (e == nullptr) return std::nullopt;
  std::string out(e->value.begin(), e->value.end());
  if (const size_t zero = out.find('\0'); zero != std::string::npos) out.resize(zero);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::optional<DicomTable> walkDicom(int fd) {
  const int64_t start = elementStart(fd);
  if (start < 0) return std::nullopt;
  const int64_t size = fileSize(fd);
  GifStream in(fd, start);  // the buffered forward reader serves any format
  DicomTable table;
  // Open sequences and items of undefined length; elements inside them are chained.
  int depth = 0;
  uint32_t lastKey = 0;
  bool haveLast = false;
  for (;;) {
    uint8_t header[8];
    if (!in.read(header, 8)) return std::nullopt;
    const ByteReader h(header, Endian::little);
    DicomElement e{h.u16(0), h.u16(2), h.u32(4), {}};
    const bool undefined = e.length == kUndefined;
    if (depth == 0 && e.group == kPixelGroup && e.element == kPixelData) {
      if (undefined) return std::nullopt;  // encapsulated (compressed) pixel data
      table.dataOffset = in.position();
      table.elements[dicomKey(e.group, e.element)].push_back(std::move(e));
      return table;
    }
    if (!undefined) {
      if (e.length > size - in.position()) return std::nullopt;
      e.value.resize(e.length);
      if (!in.read(e.value.data(), e.length)) return std::nullopt;
    }
    const bool delimiter = e.group == kItemGroup;
    const bool chained = delimiter || depth > 0;
    if (delimiter && (e.element == kItemEnd || e.element == kSequenceEnd)) {
      if (depth > 0) --depth;
    } else if (undefined) {
      ++depth;  // a sequence or an item of undefined length opens a level
    }
    if (chained) {
      if (haveLast) table.elements[lastKey].push_back(std::move(e));
      continue;
    }
    lastKey = dicomKey(e.group, e.element);
    haveLast = true;
    auto& chain = table.elements[lastKey];
    chain.clear();  // an element stored twice keeps the later one
    chain.push_back(std::move(e));
  }
}

const char* dicomVRName(int code) {
  return code >= 0 && code < static_cast<int>(std::size(kVRNames)) ? kVRNames[code] : "??";
}

int dicomVRCode(const char* name) {
  for (int i = 0; name != nullptr && i < static_cast<int>(std::size(kVRNames)); ++i) {
    if (std::strcmp(kVRNames[i], name) == 0) return i;
  }
  return 0;
}

const DicomTable* dicomTableOf(const void* data) {
  const auto* table = static_cast<const DicomTable*>(data);
  return table != nullptr && table->mark == DicomTable::kMark ? table : nullptr;
}

}  // namespace vorn
