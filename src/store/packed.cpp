// The packed colour memory types: the image lives packed in a whole-image area behind the
// slots; its bands are unpacked into slots on a miss and packed back when a slot is flushed.
#include "store/packed.h"
#include "vorn/export.h"

#include <cstdint>
#include <cstring>

#include "store/cache.h"

namespace vorn {

namespace {

// The 16-bit word of pixel j, in host order.
inline uint16_t word(const uint8_t* row, int j) {
  uint16_t v;
  // Copying through memcpy lets the word be read at any address, with no alignment or aliasing
  // assumption about the byte row.
  std::memcpy(&v, row + 2 * j, 2);
  return v;
}
inline void setWord(uint8_t* row, int j, uint16_t v) {
  std::memcpy(row + 2 * j, &v, 2);
}

// Samples are interleaved by pixel, so one band is a stride of Size bytes: with Size 3, band 2 of
// pixel 5 is byte 17.
template <int Size>
void unpackBytes(const uint8_t* row, int band, int columns, uint8_t* out) {
  for (int j = 0; j < columns; ++j) out[j] = row[j * Size + band];
}
// Only the given band's byte of each pixel is stored, so the other bands in the packed row
// survive.
template <int Size>
void packBytes(const uint8_t* in, int band, int columns, uint8_t* row) {
  for (int j = 0; j < columns; ++j) row[j * Size + band] = in[j];
}

// Each field lands in the high bits of the byte and the low bits stay zero, so a full 5-bit field
// gives 248 and a full 6-bit one 252, not 255.
void unpack565(const uint8_t* row, int band, int columns, uint8_t* out) {
  for (int j = 0; j < columns; ++j) {
    const unsigned v = word(row, j);
    out[j] = static_cast<uint8_t>(band == 0   ? (v & 0xF800) >> 8
                                  : band == 1 ? (v & 0x07E0) >> 3
                                              : (v & 0x1F) << 3);
  }
}
// Each word is read, changed in one field and stored again, because the other two bands share it.
// Low bits are lost: 203 in band 0 becomes 25 in the word and unpacks as 200.
void pack565(const uint8_t* in, int band, int columns, uint8_t* row) {
  for (int j = 0; j < columns; ++j) {
    const unsigned v = word(row, j);
    const unsigned c = in[j];
    const unsigned out = band == 0   ? (v & 0x07FF) | ((c >> 3) << 11)
                         : band == 1 ? (v & 0xF81F) | ((c & 0xFC) << 3)
                                     : (v & 0xFFE0) | (c >> 3);
    setWord(row, j, static_cast<uint16_t>(out));
  }
}
void unpack555(const uint8_t* row, int band, int columns, uint8_t* out) {
  for (int j = 0; j < columns; ++j) {
    const unsigned v = word(row, j);
    out[j] = static_cast<uint8_t>(band == 0   ? (v & 0x7C00) >> 7
                                  : band == 1 ? (v & 0x03E0) >> 2
                                              : (v & 0x1F) << 3);
  }
}
// As pack565 with three 5-bit fields. Bit 15 belongs to no band: packing band 0 clears it, the
// other two keep it.
void pack555(const uint8_t* in, int band, int columns, uint8_t* row) {
  for (int j = 0; j < columns; ++j) {
    const unsigned v = word(row, j);
    const unsigned c = in[j];
    const unsigned out = band == 0   ? (v & 0x03FF) | ((c & 0xF8) << 7)
                         : band == 1 ? (v & 0xFC1F) | ((c & 0xF8) << 2)
                                     : (v & 0xFFE0) | (c >> 3);
    setWord(row, j, static_cast<uint16_t>(out));
  }
}

uint8_t* packedRow(RAMImage* image, int line) {
  // The widening comes before the multiplication, so a large image does not overflow int. The line
  // is not checked here; callers pass one within the image.
  return packedArea(image) + static_cast<size_t>(line) * image->imageHead.recordBytes;
}

// The bands of a packed pixel cover at most its bytes; the unpacked slot holds `columns` bytes.
int unpackColumns(const RAMImage* image) {
  return std::min(image->imageHead.columns, image->lineBytes);
}

}  // namespace

unsigned char* packedArea(RAMImage* image) {
  return image->cache + static_cast<size_t>(image->slots) * image->lineBytes;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

VORN_EXPORT unsigned char* getRGBRimgLine(RAMImage* image, int line, int band, int read) {
  const ImageHead& desc = image->imageHead;
  if (image->slots == 0 || line < 0 || line >= desc.rows || band < 0) return nullptr;
  const int type = desc.imageType;
  // These types bypass the slots: the caller gets the packed row itself, whatever band and read
  // say, and writes to it need no flush.
  if (type >= IMG_MRGB8) return packedRow(image, line);
  // A band past the last wraps round: with 3 bands, 4 means band 1.
  band %= desc.bands;
  const int t = tagOf(image, line, band);
  const int s = slotOf(image, line, band);
  if (image->slotTags[s] == t) return slotAddress(image, s);
  // Evict before retagging: flushRGBRimgLine works out from the old tag which line and band to
  // pack.
  evictSlot(image, s);
  image->slotTags[s] = t;
  // Without read the slot still holds its former bytes, so the caller has to fill the line.
  if (read == 0) return slotAddress(image, s);
  const uint8_t* row = packedRow(image, line);
  uint8_t* out = slotAddress(image, s);
  const int columns = unpackColumns(image);
  // Only MRGB32 has a fourth sample. In a 3-byte pixel, band 3 would reach the next pixel's first
  // byte.
  if (band > 2 && type != IMG_MRGB32) return out;
  switch (type) {
    case IMG_MRGB32:
      if (band < 4) unpackBytes<4>(row, band, columns, out);
      break;
    case IMG_MRGB24:
      unpackBytes<3>(row, band, columns, out);
      break;
    case IMG_MRGB565:
      unpack565(row, band, columns, out);
      break;
    case IMG_MRGB555:
      unpack555(row, band, columns, out);
      break;
    default:
      break;
  }
  return out;
}

VORN_EXPORT void flushRGBRimgLine(RAMImage* image, int slot) {
  if (slot < 0 || slot >= image->slots) return;
  clearDirty(image, slot);
  const int type = image->imageHead.imageType;
  const int t = image->slotTags[slot];
  // A negative tag means the slot holds no line, so there is nothing to pack.
  if (type >= IMG_MRGB8 || t < 0) return;
  const int line = t / image->imageHead.bands;
  const int band = t % image->imageHead.bands;
  uint8_t* row = packedRow(image, line);
  const uint8_t* in = slotAddress(image, slot);
  const int columns = unpackColumns(image);
  if (band > 2 && type != IMG_MRGB32) return;
  switch (type) {
    case IMG_MRGB32:
      if (band < 4) packBytes<4>(in, band, columns, row);
      break;
    case IMG_MRGB24:
      packBytes<3>(in, band, columns, row);
      break;
    case IMG_MRGB565:
      pack565(in, band, columns, row);
      break;
    case IMG_MRGB555:
      pack555(in, band, columns, row);
      break;
    default:
      break;
  }
}

}  // extern "C"

namespace vorn {

// The records are static, so the pointer stays valid and is never freed by the caller.
const FormatOps* memoryFormat(int imageType) {
  static const FormatOps kMemory{.name = "memory"};
  static const FormatOps kPacked{
      .name = "packed memory", .getLine = getRGBRimgLine, .flushLine = flushRGBRimgLine};
  if (isPackedType(imageType)) return &kPacked;
  if (imageTypeRule(imageType).memory) return &kMemory;
  return nullptr;
}

}  // namespace vorn
