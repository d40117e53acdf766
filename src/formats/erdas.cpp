// The Erdas and ELAS format modules: the probes of the three Erdas kinds and of ELAS, the Erdas
// header writer, and the byte reversal of header fields.
#include "formats/erdas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/bytes.h"
#include "core/file.h"
#include "formats/disk.h"
#include "formats/head.h"
#include "formats/registry.h"

namespace vorn {

namespace {

// One sample encoding that the header can name: the package's pixel type and its bits per sample.
struct Packing {
  int pixelType;
  int bits;
};
// The position in this table is the code stored at byte 6 of the header, so the order is part of
// the file format. packingCode and parseErdasHead both have the six entries written into their
// bounds.
constexpr Packing kPackings[] = {{PIXEL_BYTE, 8},  {PIXEL_4BITS, 4},  {PIXEL_USHORT, 16},
                                 {PIXEL_LONG, 32}, {PIXEL_FLOAT, 32}, {PIXEL_SHORT, 16}};
constexpr int kMaxErdasBands = 32767;  // the band count is an int16 field

int kindOf(std::span<const uint8_t> bytes) {
  if (bytes.size() < 6) return 0;
  const auto magic = std::string_view(reinterpret_cast<const char*>(bytes.data()), 6);
  if (magic == "HEADER") return IMG_E73;
  if (magic == "HEAD74") return IMG_E74;
  if (magic == "E74BSQ") return IMG_E74BSQ;
  return 0;
}

// A float size or window field as an integer; none when it is NaN or outside int32.
bool floatToInt(float value, int& out) {
  // As a float, 2147483647 rounds up to 2147483648, so >= is needed to keep the cast within int.
  // The cast drops a fraction: 512.9 becomes 512.
  if (!std::isfinite(value) || value <= -2147483648.0f || value >= 2147483647.0f) return false;
  out = static_cast<int>(value);
  return true;
}

// The inverse of indexing kPackings; -1 tells initErdasHead that the format has no code for this
// pixel type.
int packingCode(int pixelType) {
  for (int code = 0; code < 6; ++code) {
    if (kPackings[code].pixelType == pixelType) return code;
  }
  return -1;
}

// An onlyKind of 0 accepts all three kinds. The parser works on a copy, so the caller's head
// changes only on success.
int probeKind(int fd, ImageHead* head, int onlyKind, bool floatWindow) {
  const auto bytes = readFirstBytes(fd, kErdasHeadBytes);
  ImageHead probed = *head;
  const int kind = parseErdasHead(bytes, probed, floatWindow);
  if (kind == 0 || (onlyKind != 0 && kind != onlyKind)) return 0;
  *head = probed;
  return kind;
}

}  // namespace

// Magic and unlisted bytes stay as they are. Floats are reversed as plain 4-byte words, and a
// second call restores the header. The last field ends at byte 128, so the span must be at least
// that long.
void reverseErdasHead(std::span<uint8_t> header) {
  static constexpr int kShorts[] = {6, 8, 10, 88, 90, 106};
  static constexpr int kLongs[] = {16, 20, 24, 28, 36, 40, 108, 112, 116, 120, 124};
  for (int at : kShorts) std::reverse(header.begin() + at, header.begin() + at + 2);
  for (int at : kLongs) std::reverse(header.begin() + at, header.begin() + at + 4);
}

// A result of 0 can leave head partly filled, since fields are stored as they are checked.
int parseErdasHead(std::span<const uint8_t> bytes, ImageHead& head, bool floatWindow) {
  if (bytes.size() < static_cast<size_t>(kErdasHeadBytes)) return 0;
  const int kind = kindOf(bytes);
  if (kind == 0) return 0;
  const ByteReader in(bytes, Endian::little);
  const int code = in.i16(6);
  // The code indexes kPackings just below, and as a signed field it can be negative.
  if (code < 0 || code > 5) return 0;
  setPlainHead(head, kind, kPackings[code].pixelType, in.i16(8));
  head.swap = code == 1 ? 1 : hostMsbFirst();
  head.dataOffset = kErdasHeadBytes;
  // Kind 7.3 stores its size as floats, the two 7.4 kinds as int32 at the same offsets.
  if (kind == IMG_E73) {
    if (!floatToInt(in.f32(20), head.rows) || !floatToInt(in.f32(16), head.columns)) return 0;
  } else {
    head.rows = in.i32(20);
    head.columns = in.i32(16);
  }
  // Only imgErdas73 asks for a float window; imgErdas reads the same bytes as int32, which is how
  // initErdasHead writes them.
  if (floatWindow && kind == IMG_E73) {
    if (!floatToInt(in.f32(28), head.top) || !floatToInt(in.f32(24), head.left)) return 0;
  } else {
    head.top = in.i32(28);
    head.left = in.i32(24);
  }
  head.x0 = in.f32(112);
  head.y0 = in.f32(116);
  head.dx = in.f32(120);
  head.dy = in.f32(124);
  // Rounds up to whole bytes: 5 columns of 4 bits are 20 bits, and (20 - 1) / 8 + 1 = 3. A length
  // that does not fit an int is stored as -1.
  const int64_t record = (static_cast<int64_t>(head.columns) * head.bits - 1) / 8 + 1;
  head.recordBytes = record > 0 && record <= INT32_MAX ? static_cast<int>(record) : -1;
  return plausibleHead(head) ? kind : 0;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

// Returns the image type itself, unlike the two probes below, which answer 1 or 0.
int imgErdas(int fd, ImageHead* head) {
  return probeKind(fd, head, 0, false);
}
int imgErdas74(int fd, ImageHead* head) {
  return probeKind(fd, head, IMG_E74, false) ? 1 : 0;
}
int imgErdas73(int fd, ImageHead* head) {
  return probeKind(fd, head, IMG_E73, true) ? 1 : 0;
}

// Writes the 128-byte header at offset 0 and returns its length, or -1 on failure. It also sets
// the record length, swap flag, data offset and bits in head to match what was written.
int initErdasHead(int fd, int checkDisk, ImageHead* head) {
  const int code = packingCode(head->pixelType);
  if (code < 0 || head->bands < 1 || head->bands > kMaxErdasBands || head->columns < 1) return -1;
  // Two 4-bit samples share a byte and an odd last one takes a whole byte, so 5 columns need 3
  // bytes, the length parseErdasHead derives.
  const int64_t record = code == 1 ? (static_cast<int64_t>(head->columns) + 1) / 2
                                   : static_cast<int64_t>(head->columns) * kPackings[code].bits / 8;
  if (record > INT32_MAX) return -1;
  head->recordBytes = static_cast<int>(record);
  // Computed as double, since bands times rows times record length can exceed the integer types.
  const double needed = static_cast<double>(record) * head->bands * head->rows + kErdasHeadBytes;
  if (checkDisk && !enoughDisk(fd, needed, "Insufficient disk space. Requested:%.f Available:%.f\n"))
    return -1;
  uint8_t header[kErdasHeadBytes] = {};
  // Any image type other than the 7.3 and 7.4 ones is labelled band-sequential.
  const char* magic = head->imageType == IMG_E73   ? "HEADER"
                      : head->imageType == IMG_E74 ? "HEAD74"
                                                   : "E74BSQ";
  std::memcpy(header, magic, 6);
  const Endian le = Endian::little;
  putField<int16_t>(header + 6, static_cast<int16_t>(code), le);
  putField<int16_t>(header + 8, static_cast<int16_t>(head->bands), le);
  if (head->imageType == IMG_E73) {
    putField<float>(header + 16, static_cast<float>(head->columns), le);
    putField<float>(header + 20, static_cast<float>(head->rows), le);
  } else {
    putField<int32_t>(header + 16, head->columns, le);
    putField<int32_t>(header + 20, head->rows, le);
  }
  putField<int32_t>(header + 24, head->left, le);
  putField<int32_t>(header + 28, head->top, le);
  putField<float>(header + 112, static_cast<float>(head->x0), le);
  putField<float>(header + 116, static_cast<float>(head->y0), le);
  putField<float>(header + 120, static_cast<float>(head->dx), le);
  putField<float>(header + 124, static_cast<float>(head->dy), le);
  head->swap = code == 1 ? 1 : hostMsbFirst();  // 4-bit samples: the first pixel in the high nibble
  head->dataOffset = kErdasHeadBytes;
  head->bits = kPackings[code].bits;
  return writeAll(fd, header, sizeof header, 0) ? kErdasHeadBytes : -1;
}

// The caller must pass at least 128 bytes; the length cannot be checked here.
void hdrv(unsigned char* header) {
  reverseErdasHead(std::span<uint8_t>(header, kErdasHeadBytes));
}

// Only the low byte of n counts, so 260 reverses 4 bytes. The result is the number of pairs
// exchanged, here 2.
int strnrv(unsigned char* buffer, int n) {
  const int length = n & 0xff;
  std::reverse(buffer, buffer + length);
  return length / 2;
}

}  // extern "C"

namespace vorn {

int probeErdas(int fd, const char*, ImageHead* head, FormatData*) {
  return imgErdas(fd, head);
}
// imgElas answers just 1 or 0, so the image type is put in here.
int probeElas(int fd, const char*, ImageHead* head, FormatData*) {
  return imgElas(fd, head) ? IMG_ELAS : 0;
}

// The records are static because setFormatOps is given their addresses and they must outlive this
// call. Both line-interleaved kinds share one record, and ELAS names no header writer.
void registerErdasFormats() {
  static const FormatOps kLines{
      .name = "Erdas", .layout = Layout::bandInterleaved, .swapSamples = true, .writeHeader = initErdasHead};
  static const FormatOps kBands{
      .name = "Erdas", .layout = Layout::bandSequential, .swapSamples = true, .writeHeader = initErdasHead};
  static const FormatOps kElas{.name = "ELAS", .layout = Layout::bandInterleaved, .swapSamples = true};
  setFormatOps(IMG_E73, &kLines);
  setFormatOps(IMG_E74, &kLines);
  setFormatOps(IMG_E74BSQ, &kBands);
  setFormatOps(IMG_ELAS, &kElas);
}

}  // namespace vorn
