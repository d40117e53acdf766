// DICOM files in implicit VR little-endian encoding: the walk of their data elements into an
// element table, the description of their image, and the names of the value representations.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

struct DicomElement {
  uint16_t group = 0;
  uint16_t element = 0;
  uint32_t length = 0;         // the length field as read (0xFFFFFFFF: undefined)
  std::vector<uint8_t> value;  // the value bytes as read
};

// The elements of a file by key (group × 65536 + element, unsigned). Each key holds the top-level
// element first and then the sequence items and nested elements that followed it in the file.
struct DicomTable {
  static constexpr uint32_t kMark = 0x4449434d;  // tells a table apart from other format data
  uint32_t mark = kMark;
  std::map<uint32_t, std::vector<DicomElement>> elements;
  int64_t dataOffset = 0;  // where the pixel data value begins

  const DicomElement* find(uint16_t group, uint16_t element) const;
  // The first 16-bit value of an element, none when absent or shorter than 2 bytes.
  std::optional<uint16_t> first16(uint16_t group, uint16_t element) const;
  // The value as text, up to its first zero byte, trailing blanks removed.
  std::optional<std::string> text(uint16_t group, uint16_t element) const;
};

inline uint32_t dicomKey(uint16_t group, uint16_t element) {
  return static_cast<uint32_t>(group) << 16 | element;
}

// Walks the elements of fd; none when it is no DICOM file of this encoding or ends early.
std::optional<DicomTable> walkDicom(int fd);

// The encoding variant of a file that has a DICOM signature but is not walked here (file meta
// information first, explicit VR, big-endian), or null.
const char* dicomUnsupportedVariant(int fd);

// The VR name of a code 0 to 26, "??" for any other; the code of a name, 0 when unknown.
const char* dicomVRName(int code);
int dicomVRCode(const char* name);

// A table handed out as format data, or null when data is something else.
const DicomTable* dicomTableOf(const void* data);

}  // namespace vorn
