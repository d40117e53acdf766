// What each image type imposes on a description, written once: its name, the record length it
// needs, the bands, pixel type and palette it fixes, whether it lives in memory (and packed, how),
// and whether its changed lines reach a file. The store's cache and constructors, the rimage
// configuration and memory kinds, the applications' new files and the format modules all read
// this one table.
#pragma once

#include <cstdint>

#include "vorn/image.h"

namespace vorn {

// What one record of an image (recordBytes) holds; a smaller recordBytes is raised to it.
enum class Record {
  bandLine,        // one band-line: (columns × bits + 7) / 8
  allBands,        // one row of every band: (bands × columns × bits + 7) / 8
  allBandsPadded,  // one row of every band padded to 4 bytes: ((bands × columns × bits + 31) / 32) × 4
  packedRow,       // one row of packed pixels: (columns × packedBits + 7) / 8
  asGiven,         // recordBytes is left alone (JPEG: it is the quality of the written file)
};

// How a type fixes the palette count of a configured description.
enum class PaletteRule {
  asGiven,    // the count the description gives stands
  oneBitTwo,  // 1-bit samples have two entries; other counts stand
  indexed,    // one band: every value of the pixel type an entry (2, 16, 256), else none
  none,       // no palette
  fixed,      // the entries of the fixed pixel type (2, 16, 256)
};

struct ImageTypeRule {
  const char* name;   // as strImgID names it
  Record record;      // the least record the store gives a file of this type
  Record resident;    // the least record a memory-resident image of it is given
  Record configured;  // the record rimgConfigParams gives a new description
  int bands = 0;      // bands the type fixes in a configured description, 0 none
  int pixelType = 0;  // pixel type it fixes there, 0 none
  // How an open image of the type holds its samples, where that differs from the configured
  // description (0: as configured). The packed 16-bit pixels of MRGB565 and MRGB555 are one
  // 16-bit band in a description (the pixel word as the caller writes it), while the store unpacks
  // each pixel into three byte bands on reading and packs them back on writing, so an open image
  // of these types, and rimage open's memory kinds, have three byte bands over two bytes a pixel.
  int heldBands = 0;
  int heldPixelType = 0;
  PaletteRule palette = PaletteRule::asGiven;
  bool memory = false;       // held in memory, never backed by a file (isMemoryImageType)
  int packedBits = 0;        // packed memory types: bits of one packed pixel; 0 otherwise
  int linesPerBand = 0;      // packed memory types: the fixed lines per band of the cache
  bool writtenBack = false;  // changed lines reach a file (memory, GIF and video never write)
  int configuredAs = 0;      // the image type a configured description becomes (FFT: BIP), 0 itself
};

// The rule of an image type; codes without one get the rule of UNKNOWN.
const ImageTypeRule& imageTypeRule(int imageType);
// The built-in codes are 0 to 26; a code from 27 to 63 may be given a rule of its own, beside the
// format record set for it (setFormatOps).
constexpr int kImageTypeCount = 27;
void setImageTypeRule(int imageType, const ImageTypeRule& rule);

// Bytes one record of `rule` needs for head (its columns, bits or pixel type, bands), in 64 bits.
int64_t recordBytesFor(const ImageHead& head, Record rule);

// The packed rows of a packed type padded to 4 bytes: the record rimage open's memory kinds and the
// configuration of an open image give it.
inline int64_t paddedPackedRow(const ImageTypeRule& rule, int64_t columns) {
  return 4 * ((columns * rule.packedBits + 31) / 32);
}

inline bool isPackedType(int imageType) {
  return imageTypeRule(imageType).packedBits > 0;
}
// The bands and pixel type of an open image of the type (MRGB565, MRGB555: three byte bands).
inline int heldBands(const ImageTypeRule& rule) {
  return rule.heldBands != 0 ? rule.heldBands : rule.bands;
}
inline int heldPixelType(const ImageTypeRule& rule) {
  return rule.heldPixelType != 0 ? rule.heldPixelType : rule.pixelType;
}

}  // namespace vorn
