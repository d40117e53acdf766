// The table of image types: one row per code, read by every floor that needs what a type imposes.
#include "store/image_types.h"

#include <array>

namespace vorn {
namespace {

using R = Record;
using P = PaletteRule;

// Rows of pixel-interleaved types are configured padded to 4 bytes, as their writers lay them
// out, while the store reads a file with the unpadded row of all bands (DIB rows are padded in
// the file itself). A memory image keeps the record it is given except where the cache reads it:
// MBIP rows of every band, the packed types their packed rows.
constexpr ImageTypeRule row(const char* name, R record, R configured, P palette, bool writtenBack) {
  return {.name = name,
          .record = record,
          .resident = R::asGiven,
          .configured = configured,
          .palette = palette,
          .writtenBack = writtenBack};
}

constexpr ImageTypeRule memoryRow(const char* name, R resident, R configured) {
  return {.name = name,
          .record = R::bandLine,
          .resident = resident,
          .configured = configured,
          .palette = P::oneBitTwo,
          .memory = true};
}

// Packed pixels of packedBits each; colour types unpack into byte bands through a cache of three
// lines per band, index types hand out their packed rows through one.
constexpr ImageTypeRule packedRow(const char* name, int bands, int pixelType, int packedBits, P palette) {
  return {.name = name,
          .record = R::asGiven,
          .resident = R::packedRow,
          .configured = R::allBandsPadded,
          .bands = bands,
          .pixelType = pixelType,
          .palette = palette,
          .memory = true,
          .packedBits = packedBits,
          .linesPerBand = packedBits >= 16 ? 3 : 1};
}

constexpr ImageTypeRule packed16(const char* name, int pixelType) {
  ImageTypeRule rule = packedRow(name, 1, pixelType, 16, P::none);
  rule.heldBands = 3;
  rule.heldPixelType = PIXEL_BYTE;
  return rule;
}

constexpr ImageTypeRule fixedLayout(ImageTypeRule rule, int bands, int pixelType, int becomes = 0) {
  rule.bands = bands;
  rule.pixelType = pixelType;
  rule.configuredAs = becomes;
  return rule;
}

constexpr std::array<ImageTypeRule, kImageTypeCount> kRules = {{
    row("UNKNOWN", R::bandLine, R::bandLine, P::asGiven, false),
    row("BSQ", R::bandLine, R::bandLine, P::oneBitTwo, true),
    row("BIL", R::bandLine, R::bandLine, P::oneBitTwo, true),
    row("BIP", R::allBands, R::allBandsPadded, P::oneBitTwo, true),
    row("E73", R::bandLine, R::bandLine, P::asGiven, true),
    row("E74", R::bandLine, R::bandLine, P::asGiven, true),
    row("ELAS", R::bandLine, R::bandLine, P::asGiven, true),
    row("DIB", R::allBandsPadded, R::allBandsPadded, P::indexed, true),
    row("XBMP", R::bandLine, R::bandLine, P::asGiven, true),
    row("TIFF", R::allBands, R::allBands, P::indexed, true),
    row("GIF87a", R::bandLine, R::bandLine, P::asGiven, false),  // read only
    row("GIF89a", R::bandLine, R::bandLine, P::asGiven, false),
    // Two float bands (real, imaginary); a configured FFT description is a BIP file of them.
    fixedLayout(row("FFT", R::allBands, R::bandLine, P::asGiven, true), 2, PIXEL_FLOAT, IMG_BIP),
    fixedLayout(row("PPM", R::allBands, R::allBands, P::none, true), 0, PIXEL_BYTE),
    // The record of a JPEG image is the quality it is written with.
    fixedLayout(row("JPEG", R::asGiven, R::asGiven, P::none, true), 0, PIXEL_BYTE),
    row("E74BSQ", R::bandLine, R::bandLine, P::asGiven, true),
    memoryRow("MBSQ", R::asGiven, R::bandLine),
    memoryRow("MBIL", R::asGiven, R::bandLine),
    memoryRow("MBIP", R::allBands, R::allBandsPadded),
    row("MPEG", R::bandLine, R::bandLine, P::asGiven, false),  // decoded into memory
    packedRow("MRGB32", 4, PIXEL_BYTE, 32, P::none),
    packedRow("MRGB24", 3, PIXEL_BYTE, 24, P::none),
    packed16("MRGB565", PIXEL_USHORT),
    packed16("MRGB555", PIXEL_SHORT),
    packedRow("MRGB8", 1, PIXEL_BYTE, 8, P::fixed),
    packedRow("MRGB4", 1, PIXEL_4BITS, 4, P::fixed),
    packedRow("MRGB1", 1, PIXEL_1BIT, 1, P::fixed),
}};

constexpr int kCodes = 64;  // as the table of format records

std::array<ImageTypeRule, kCodes>& rules() {
  static std::array<ImageTypeRule, kCodes> table = [] {
    std::array<ImageTypeRule, kCodes> all;
    all.fill(kRules[IMG_UNKNOWN]);
    for (int code = 0; code < kImageTypeCount; ++code) all[code] = kRules[code];
    return all;
  }();
  return table;
}

}  // namespace

const ImageTypeRule& imageTypeRule(int imageType) {
  return rules()[imageType >= 0 && imageType < kCodes ? imageType : IMG_UNKNOWN];
}

void setImageTypeRule(int imageType, const ImageTypeRule& rule) {
  if (imageType >= kImageTypeCount && imageType < kCodes) rules()[imageType] = rule;
}

int64_t recordBytesFor(const ImageHead& head, Record rule) {
  const int64_t bits = head.bits > 0 ? head.bits : pixelBits(head.pixelType);
  const int64_t samples = static_cast<int64_t>(head.columns) * bits;
  switch (rule) {
    case Record::bandLine:
      return (samples + 7) / 8;
    case Record::allBands:
      return (samples * head.bands + 7) / 8;
    case Record::allBandsPadded:
      return (samples * head.bands + 31) / 32 * 4;
    case Record::packedRow:
      return (static_cast<int64_t>(head.columns) * imageTypeRule(head.imageType).packedBits + 7) / 8;
    case Record::asGiven:
      break;
  }
  return head.recordBytes;
}

}  // namespace vorn
