// The DIB (BMP) format module: the probe and header writer of uncompressed bottom-up files of 1,
// 4, 8 and 24 bits, and the palette rewrite of the store.
#include "formats/dib.h"

#include <cstring>
#include <vector>

#include "core/bytes.h"
#include "core/console.h"
#include "core/file.h"
#include "formats/disk.h"
#include "formats/head.h"
#include "formats/registry.h"

namespace vorn {

namespace {

// Translates between BMP headers and ImageHead, in both directions. When probing, readLayout
// collects the fixed fields, probe rejects what cannot be read, and initDIB_Bi and initDIB_RGB
// then fill a copy of the head that replaces the caller's only at the end. initDIBHead writes the
// header and palette of a new file, and updateDIBIndices later replaces the colours in place,
// using the same layout reading to stay clear of the pixels. Registration hands these last two to
// the format registry.
constexpr int kFileHeadBytes = 14;
constexpr int kInfoBytes = 40;
constexpr int kOs2InfoBytes = 12;
// The 54 header bytes and 256 entries of 4 bytes end at 1078, so the largest palette fits, and
// 1080 is a multiple of four.
constexpr int kNewDataOffset = 1080;  // where new files put their pixels, whatever the palette
// The header's file size field has 32 bits, so sizes must stay below this.
constexpr int64_t kMaxDibFile = int64_t{1} << 32;

int64_t rowBytes(int64_t bitsPerPixel, int64_t columns) {
  // Rows are padded to whole 4-byte units: 5 columns of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // units, 16 bytes. The 64-bit parameters keep the product from overflowing for any 32-bit width.
  return (bitsPerPixel * columns + 31) / 32 * 4;
}

// What the fixed part of a file says, for the probe and the palette update alike.
struct DibLayout {
  int64_t dataOffset = 0;
  int64_t paletteStart = 0;  // 14 + the information header's size
  uint32_t compression = 0;
  int32_t width = 0, height = 0;
  int bitCount = 0;
};

// True only means that 54 bytes and the "BM" mark were there. The fields after the header size
// have these places only in information headers of 40 bytes or more, so a caller that relies on
// them must look at paletteStart too.
bool readLayout(int fd, DibLayout& layout) {
  const auto bytes = readFirstBytes(fd, kFileHeadBytes + kInfoBytes);
  if (bytes.size() < static_cast<size_t>(kFileHeadBytes) + kInfoBytes) return false;
  if (bytes[0] != 'B' || bytes[1] != 'M') return false;
  const ByteReader in(bytes, Endian::little);
  layout.dataOffset = in.u32(10);
  // Widened before the sum, so a header size near the 32-bit limit cannot wrap to a small start.
  layout.paletteStart = kFileHeadBytes + static_cast<int64_t>(in.u32(14));
  layout.width = in.i32(18);
  layout.height = in.i32(22);
  layout.bitCount = in.u16(28);
  layout.compression = in.u32(30);
  return true;
}

// Palette entries that lie between the palette's start and the pixel data.
int storedEntries(const DibLayout& layout, int wanted) {
  // Pixels at 118 with the palette at 54 leave 64 / 4 = 16 entries, even when an 8-bit file wants
  // 256. An offset before the palette gives a negative room and so no entries.
  const int64_t room = (layout.dataOffset - layout.paletteStart) / 4;
  return room <= 0 ? 0 : room < wanted ? static_cast<int>(room) : wanted;
}

// The layout variants that this reader does not take: null for the one it reads.
const char* unsupportedVariant(const DibLayout& layout) {
  constexpr uint32_t kRle8 = 1, kRle4 = 2, kBitFields = 3;
  if (layout.compression == kRle8 || layout.compression == kRle4) return "RLE compression";
  if (layout.compression == kBitFields) return "bit field masks";
  if (layout.compression != 0) return "compression";
  // A negative height marks rows stored from the top, while this format is registered as
  // bottom-up.
  if (layout.height < 0) return "top-down rows";
  return nullptr;
}

// 1 with head filled, 0 when the file is no DIB read here, -1 (after a message, unless quiet)
// for a variant of the layout that is not read.
int probe(int fd, ImageHead* head, bool quiet) {
  DibLayout layout;
  if (!readLayout(fd, layout)) return 0;
  // The OS/2 header keeps its sizes and bit count in 16-bit fields at other places.
  if (layout.paletteStart == kFileHeadBytes + kOs2InfoBytes) {
    if (!quiet) printError("Can't read BMP with an OS/2 header\n");
    // Each refusal gives 0 when quiet, so imgDIB_0 returns only 0 or 1.
    return quiet ? 0 : -1;
  }
  // Comes after the OS/2 test, whose start of 26 would otherwise end here without its message, and
  // before the bit count is used, which a shorter header does not hold at that place.
  if (layout.paletteStart < kFileHeadBytes + kInfoBytes) return 0;
  const int bits = layout.bitCount;
  // 16 and 32 bits are BMP's own too (ImageMagick writes 32 for an alpha channel).
  if (bits == 16 || bits == 32) {
    if (!quiet) printError("Can't read BMP with %d-bit pixels\n", bits);
    return quiet ? 0 : -1;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
    if (!quiet) printError("Error in initDIB_Bi: invalid BitCount.\n");
    return 0;
  }
  if (const char* variant = unsupportedVariant(layout)) {
    if (!quiet) printError("Can't read BMP with %s\n", variant);
    return quiet ? 0 : -1;
  }
  // The head keeps this offset as an int, so larger values are refused before the cast below.
  if (layout.dataOffset > INT32_MAX) return 0;
  const auto info = readFirstBytes(fd, kFileHeadBytes + kInfoBytes);
  // Filling a copy leaves the caller's head untouched on every later refusal.
  ImageHead probed = *head;
  initDIB_Bi(&probed, info.data() + kFileHeadBytes);
  if (probed.paletteSize > 0) {
    const int entries = storedEntries(layout, probed.paletteSize);
    // Entries that the file does not store stay black, and only stored ones are read, so pixel
    // bytes never become colours.
    std::vector<uint8_t> quads(static_cast<size_t>(probed.paletteSize) * 4, 0);
    if (entries > 0 &&
        !readExactly(fd, quads.data(), static_cast<size_t>(entries) * 4, layout.paletteStart)) {
      return 0;
    }
    initDIB_RGB(&probed, quads.data(), probed.paletteSize);
  }
  // Has to follow initDIB_Bi, which sets the offset to 0.
  probed.dataOffset = static_cast<int>(layout.dataOffset);
  if (!plausibleHead(probed)) return 0;
  *head = probed;
  return 1;
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" {

int initDIB_Bi(ImageHead* head, const unsigned char* info) {
  head->swap = 0;
  head->dataOffset = 0;
  const ByteReader in(std::span<const uint8_t>(info, kInfoBytes), Endian::little);
  // Offsets here count from the information header, 14 less than in readLayout: the bit count at
  // 14 is byte 28 of the file.
  const int bits = in.u16(14);
  int pixelType = PIXEL_BYTE, bands = 1, palette = 0;
  switch (bits) {
    case 1:
      pixelType = PIXEL_1BIT, palette = 2;
      break;
    case 4:
      pixelType = PIXEL_4BITS, palette = 16;
      break;
    case 8:
      palette = 256;
      break;
    case 24:
      bands = 3;
      break;
    default:
      printError("Error in initDIB_Bi: invalid BitCount.\n");
      return 0;
  }
  setPlainHead(*head, IMG_DIB, pixelType, bands);
  head->paletteSize = palette;
  head->swap = bits < 8 ? 1 : 0;
  head->rows = in.i32(8);
  head->columns = in.i32(4);
  const int64_t row = rowBytes(bits, head->columns);
  // A width of zero or less gives no positive row, and a huge one exceeds an int; both are marked
  // with -1.
  head->recordBytes = row > 0 && row <= INT32_MAX ? static_cast<int>(row) : -1;
  return 1;
}

void initDIB_RGB(ImageHead* head, const unsigned char* quads, int n) {
  head->paletteSize = n;
  // The file stores blue, green, red and a fourth byte that is skipped; the head's palette holds
  // red first.
  for (int i = 0; i < n && i < 256; ++i) {
    head->palette[i][0] = quads[4 * i + 2];
    head->palette[i][1] = quads[4 * i + 1];
    head->palette[i][2] = quads[4 * i];
  }
}

int imgDIB(int fd, ImageHead* head) {
  // Folds the -1 of a recognised but unreadable variant into 0; probeDib passes it on.
  return probe(fd, head, false) > 0 ? 1 : 0;
}
int imgDIB_0(int fd, ImageHead* head) {
  return probe(fd, head, true);
}

int initDIBHead(int fd, int checkDisk, ImageHead* head) {
  int bitCount = 0;
  if (head->pixelType == PIXEL_1BIT && head->bands == 1) bitCount = 1;
  if (head->pixelType == PIXEL_4BITS && head->bands == 1) bitCount = 4;
  if (head->pixelType == PIXEL_BYTE && (head->bands == 1 || head->bands == 3)) bitCount = 8 * head->bands;
  // Every refusal up to the disk check comes before the head or the file is changed.
  if (bitCount == 0 || head->columns < 1 || head->rows < 1) return -1;
  const int64_t row = rowBytes(bitCount, head->columns);
  // For 100 by 50 pixels of 24 bits a row takes 300 bytes, so the file takes 300 * 50 + 1080 =
  // 16080.
  const int64_t size = row * head->rows + kNewDataOffset;
  if (size >= kMaxDibFile) return -1;
  if (checkDisk &&
      !enoughDisk(fd, static_cast<double>(size), "Insufficient disk space. Request:%.f Available:%.f\n")) {
    return -1;
  }
  const int entries = head->paletteSize < 0 ? 0 : head->paletteSize > 256 ? 256 : head->paletteSize;
  // Fields not set below stay zero, among them the compression, which must be 0 for probe to
  // accept the file again.
  std::vector<uint8_t> bytes(kFileHeadBytes + kInfoBytes + 4 * static_cast<size_t>(entries), 0);
  uint8_t* p = bytes.data();
  const Endian le = Endian::little;
  p[0] = 'B';
  p[1] = 'M';
  putField<uint32_t>(p + 2, static_cast<uint32_t>(size), le);
  putField<uint32_t>(p + 10, kNewDataOffset, le);
  putField<uint32_t>(p + 14, kInfoBytes, le);
  putField<int32_t>(p + 18, head->columns, le);
  putField<int32_t>(p + 22, head->rows, le);
  // The format's plane count, which is always 1.
  putField<uint16_t>(p + 26, 1, le);
  putField<uint16_t>(p + 28, static_cast<uint16_t>(bitCount), le);
  for (int i = 0; i < entries; ++i) {
    uint8_t* quad = p + kFileHeadBytes + kInfoBytes + 4 * i;
    quad[0] = head->palette[i][2];
    quad[1] = head->palette[i][1];
    quad[2] = head->palette[i][0];
  }
  head->recordBytes = static_cast<int>(row);
  head->dataOffset = kNewDataOffset;
  // 1-bit and 4-bit rows hold their first pixel in the high bits; that order is the file's.
  head->swap = bitCount < 8 ? 1 : hostMsbFirst();
  // Counts the bits of one band's sample, so a 24-bit file has 8 here.
  head->bits = head->pixelType == PIXEL_BYTE ? 8 : bitCount;
  // Only header and palette are written: 2 entries make 62 bytes, and the gap up to 1080 is not
  // filled here. The result is where the pixels begin.
  return writeAll(fd, bytes.data(), bytes.size(), 0) ? kNewDataOffset : -1;
}

int updateDIBIndices(int fd, ImageHead* head) {
  if (head->bands != 1) return 0;
  DibLayout layout;
  if (!readLayout(fd, layout)) return 0;
  int pixelType = 0, count = 0;
  switch (layout.bitCount) {
    case 1:
      pixelType = PIXEL_1BIT, count = 2;
      break;
    case 4:
      pixelType = PIXEL_4BITS, count = 16;
      break;
    case 8:
      pixelType = PIXEL_BYTE, count = 256;
      break;
    default:
      return 0;
  }
  // The head must describe the same depth and a full palette as the file does; otherwise nothing
  // is written and the result is 0.
  if (head->pixelType != pixelType || head->paletteSize != count) return 0;
  // Limits the rewrite to entries before the pixel data, which would otherwise be overwritten in a
  // file with a short palette.
  const int entries = storedEntries(layout, count);
  std::vector<uint8_t> quads(static_cast<size_t>(entries) * 4);
  // The old entries are read first so that the fourth byte of each goes back unchanged.
  if (entries == 0 || !readExactly(fd, quads.data(), quads.size(), layout.paletteStart)) return count;
  for (int i = 0; i < entries; ++i) {
    quads[4 * i] = head->palette[i][2];
    quads[4 * i + 1] = head->palette[i][1];
    quads[4 * i + 2] = head->palette[i][0];
  }
  return writeAll(fd, quads.data(), quads.size(), layout.paletteStart) ? count : -1;
}

}  // extern "C"

namespace vorn {

int probeDib(int fd, const char*, ImageHead* head, FormatData*) {
  const int result = probe(fd, head, false);
  // Success becomes the format's number, while 0 and -1 keep their meanings from probe.
  return result > 0 ? IMG_DIB : result;
}

void registerDibFormat() {
  // Static, because the registry is given its address and the table must outlive this call.
  static const FormatOps kDib{
      .name = "DIB",
      .layout = Layout::bottomUpRows,
      .writeHeader = initDIBHead,
      .updateIndices = [](int fd, ImageHead* head, void*) { return updateDIBIndices(fd, head); }};
  setFormatOps(IMG_DIB, &kDib);
}

}  // namespace vorn
