// The own "IMAGEDEF" files: probe, header writer and the records of BSQ, BIL and BIP.
#include "formats/own/own.h"
#include "vorn/export.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/bytes.h"
#include "core/file.h"

namespace vorn {

namespace {

// Reads and writes a fixed 860-byte header whose magic text names the byte order of the numbers
// after it. The probe picks that order from the magic, decodes the fields into an ImageHead and
// derives the sample bits and record length, which the header doesn't store. The writer lays the
// same offsets out in the host's order and pads up to the data offset. Registration ties three
// image types to this one writer, and reverseHead flips the numeric fields of a header in memory.
constexpr size_t kHeaderBytes = 860;
constexpr char kMagicMsbFirst[] = "IMAGEDEF_MSBF";
constexpr char kMagicLsbFirst[] = "IMAGEDEF_MSBL";
constexpr size_t kMagicBytes = 16;
constexpr int kPaletteEntries = 256;

// Field offsets of the header.
enum : size_t {
  // The loops in reverseHead rely on this order: 4-byte integers from kSwap to kLeft, then 8-byte
  // doubles from kX0 to kDy.
  kSwap = 16,
  kImageType = 20,
  kMapType = 24,
  kDataOffset = 28,
  kPixelType = 32,
  kBands = 36,
  kRows = 40,
  kColumns = 44,
  kTop = 48,
  kLeft = 52,
  kX0 = 56,
  kY0 = 64,
  kDx = 72,
  kDy = 80,
  kPaletteSize = 88,
  // The palette closes the header: 92 + 256 × 3 = 860 bytes.
  kPalette = 92,
};

// (columns × bits − 1) / 8 + 1 bytes per band-line (at least one byte); a record of all bands
// (BIP, image_types.h) holds every band.
int ownRecordBytes(const ImageHead& head, int bits) {
  // Rounds up to whole bytes: 10 columns of 1 bit give 9 / 8 + 1 = 2. Zero columns give 1, since
  // -1 / 8 truncates to 0.
  const int64_t line = (static_cast<int64_t>(head.columns) * bits - 1) / 8 + 1;
  const bool allBands = imageTypeRule(head.imageType).record == Record::allBands;
  return static_cast<int>(allBands ? line * head.bands : line);
}

// A range test, so it depends on the numeric order of the image type constants.
bool ownImageType(int type) {
  return type >= IMG_BSQ && type <= IMG_BIP;
}

}  // namespace

int probeOwnFile(int fd, const char* path, ImageHead* head, FormatData* data) {
  std::array<uint8_t, kHeaderBytes> header{};
  if (!readExactly(fd, header.data(), header.size(), 0)) return 0;
  const ByteReader reader(header, Endian::big);
  const std::string magic = reader.text(0, kMagicBytes);
  Endian order;
  if (magic == kMagicMsbFirst) {
    order = Endian::big;
  } else if (magic == kMagicLsbFirst) {
    order = Endian::little;
  } else {
    return 0;
  }
  ByteReader fields(header, order);
  const int type = fields.i32(kImageType);
  // The last refusal comes before the first write to head, so a result of 0 leaves the caller's
  // description unchanged.
  if (!ownImageType(type)) return 0;
  head->imageType = type;
  head->pixelType = fields.i32(kPixelType);
  head->swap = fields.i32(kSwap);
  head->mapType = fields.i32(kMapType);
  head->bands = fields.i32(kBands);
  head->rows = fields.i32(kRows);
  head->columns = fields.i32(kColumns);
  head->left = fields.i32(kLeft);
  head->top = fields.i32(kTop);
  head->x0 = fields.f64(kX0);
  head->y0 = fields.f64(kY0);
  head->dx = fields.f64(kDx);
  head->dy = fields.f64(kDy);
  head->dataOffset = fields.i32(kDataOffset);
  head->paletteSize = fields.i32(kPaletteSize);
  head->background = -1;
  head->bits = pixelBits(head->pixelType);
  head->recordBytes = ownRecordBytes(*head, head->bits);
  // Only the copy is clamped; head->paletteSize keeps the claimed number. A claim of 300 copies
  // 256 entries, a negative one none.
  const int entries = std::clamp(head->paletteSize, 0, kPaletteEntries);
  std::memcpy(head->palette, header.data() + kPalette, static_cast<size_t>(entries) * 3);
  return 1;
}

int writeOwnHeader(int fd, int checkDisk, ImageHead* head) {
  // With 0 given, the file records 860 and 860 is returned, but head->dataOffset goes back to 0 at
  // the end. A given 100 becomes 860 and stays so; 1024 is kept.
  const int given = head->dataOffset;
  if (given < 0) return -1;
  const Endian order = hostEndian();
  if (head->dataOffset < static_cast<int>(kHeaderBytes)) head->dataOffset = kHeaderBytes;
  // Uses head->bits as the caller set it, whereas the probe derives it from the pixel type.
  if (ownImageType(head->imageType)) head->recordBytes = ownRecordBytes(*head, head->bits);
  // Zero filling covers unused palette entries and any padding beyond byte 860.
  std::vector<uint8_t> buffer(static_cast<size_t>(head->dataOffset), 0);
  uint8_t* p = buffer.data();
  const char* magic = order == Endian::big ? kMagicMsbFirst : kMagicLsbFirst;
  // Both magics have the same length, so one sizeof fits either, terminator included.
  std::memcpy(p, magic, sizeof kMagicMsbFirst);
  putField<int32_t>(p + kSwap, head->swap, order);
  putField<int32_t>(p + kImageType, head->imageType, order);
  putField<int32_t>(p + kMapType, head->mapType, order);
  putField<int32_t>(p + kDataOffset, head->dataOffset, order);
  putField<int32_t>(p + kPixelType, head->pixelType, order);
  putField<int32_t>(p + kBands, head->bands, order);
  putField<int32_t>(p + kRows, head->rows, order);
  putField<int32_t>(p + kColumns, head->columns, order);
  putField<int32_t>(p + kTop, head->top, order);
  putField<int32_t>(p + kLeft, head->left, order);
  putField<double>(p + kX0, head->x0, order);
  putField<double>(p + kY0, head->y0, order);
  putField<double>(p + kDx, head->dx, order);
  putField<double>(p + kDy, head->dy, order);
  putField<int32_t>(p + kPaletteSize, head->paletteSize, order);
  const int entries = std::clamp(head->paletteSize, 0, kPaletteEntries);
  std::memcpy(p + kPalette, head->palette, static_cast<size_t>(entries) * 3);
  if (!writeAll(fd, buffer.data(), buffer.size(), 0)) return -1;
  const int written = static_cast<int>(buffer.size());
  if (given <= 0) head->dataOffset = 0;
  return written;
}

void registerOwnFormat() {
  // Static, because setFormatOps is handed the records' addresses.
  static const FormatOps kBsq{
      .name = "BSQ", .layout = Layout::bandSequential, .swapSamples = true, .writeHeader = writeOwnHeader};
  static const FormatOps kBil{
      .name = "BIL", .layout = Layout::bandInterleaved, .swapSamples = true, .writeHeader = writeOwnHeader};
  static const FormatOps kBip{
      .name = "BIP", .layout = Layout::pixelRows, .swapSamples = true, .writeHeader = writeOwnHeader};
  setFormatOps(IMG_BSQ, &kBsq);
  setFormatOps(IMG_BIL, &kBil);
  setFormatOps(IMG_BIP, &kBip);
}

}  // namespace vorn

// Reverses, in place, the numeric fields of an own header written on a host of the other order.
extern "C" VORN_EXPORT void reverseHead(unsigned char* header) {
  using namespace vorn;
  auto reverse = [header](size_t at, size_t width) { std::reverse(header + at, header + at + width); };
  // Ten integers, at 16 to 52; the magic and the palette are single bytes and stay as they are.
  for (size_t at = kSwap; at <= kLeft; at += 4) reverse(at, 4);
  for (size_t at = kX0; at <= kDy; at += 8) reverse(at, 8);
  reverse(kPaletteSize, 4);
}
