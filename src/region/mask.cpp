// Bit masks: the record, its storage and its line and run operations.
#include <tcl.h>

#include <climits>
#include <cstring>

#include "vorn/core.h"
#include "vorn/region.h"

extern "C" VORN_EXPORT const unsigned char bitMask[2][8] = {{1, 2, 4, 8, 16, 32, 64, 128},
                                                            {128, 64, 32, 16, 8, 4, 2, 1}};

namespace vorn {

namespace {

constexpr int kMaskPad = 8;

unsigned char bitOf(const BitMask& mask, int column) {
  return bitMask[mask.bitOrder != 0][column & 7];
}

void setBit(BitMask& mask, int row, int column) {
  mask.data[static_cast<size_t>(row) * mask.bytesPerLine + (column >> 3)] |= bitOf(mask, column);
}

// The bits of positions j0 to j1 - 1 of one byte (0 <= j0 <= j1 <= 8) in the mask's order.
unsigned char byteBits(const BitMask& mask, int j0, int j1) {
  unsigned char bits = 0;
  for (int j = j0; j < j1; ++j) bits |= bitMask[mask.bitOrder != 0][j];
  return bits;
}

// Sets the bits of one row from width values, a whole byte of eight values at a time.
void putRow(BitMask& mask, int row, const unsigned char* values) {
  unsigned char* bits = mask.data + static_cast<size_t>(row) * mask.bytesPerLine;
  const unsigned char* order = bitMask[mask.bitOrder != 0];
  const int whole = mask.width / 8;
  for (int k = 0; k < whole; ++k) {
    const unsigned char* v = values + 8 * k;
    unsigned char byte = 0;
    for (int j = 0; j < 8; ++j) byte |= v[j] != 0 ? order[j] : 0;
    bits[k] |= byte;
  }
  for (int i = whole * 8; i < mask.width; ++i)
    if (values[i] != 0) bits[i >> 3] |= order[i & 7];
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" {

VORN_EXPORT BitMask* maskInit(BitMask* mask) {
  mask->data = nullptr;
  mask->borrowed = 0;
  mask->bitOrder = msbFirst();  // the host's order: lowest bit first on little-endian hosts
  mask->pad = kMaskPad;
  return mask;
}

VORN_EXPORT void maskClose(BitMask* mask) {
  if (mask->data != nullptr && mask->borrowed == 0) Tcl_Free(reinterpret_cast<char*>(mask->data));
  maskInit(mask);
}

VORN_EXPORT BitMask* maskOpen(BitMask* mask, int width, int height, int fill) {
  if (mask->data != nullptr) maskClose(mask);
  if (width < 0 || height < 0) return nullptr;
  const size_t bytesPerLine = (static_cast<size_t>(width) + 7) / 8;
  const size_t size = bytesPerLine * static_cast<size_t>(height);
  if (size > UINT_MAX) return nullptr;
  // Tcl_AttemptAlloc may answer null for 0 bytes; an empty mask still has data.
  char* data = Tcl_AttemptAlloc(static_cast<unsigned>(size == 0 ? 1 : size));
  if (data == nullptr) return nullptr;
  std::memset(data, fill, size);
  mask->data = reinterpret_cast<unsigned char*>(data);
  mask->borrowed = 0;
  mask->bytesPerLine = static_cast<int>(bytesPerLine);
  mask->width = width;
  mask->height = height;
  return mask;
}

VORN_EXPORT BitMask* maskCreate(int width, int height, int fill) {
  auto* mask = reinterpret_cast<BitMask*>(Tcl_AttemptAlloc(sizeof(BitMask)));
  if (mask == nullptr) return nullptr;
  maskInit(mask);
  if (maskOpen(mask, width, height, fill) == nullptr) {
    Tcl_Free(reinterpret_cast<char*>(mask));
    return nullptr;
  }
  return mask;
}

VORN_EXPORT int maskDelete(BitMask* mask) {
  maskClose(mask);
  Tcl_Free(reinterpret_cast<char*>(mask));
  return 0;
}

VORN_EXPORT BitMask* maskRimgInit(BitMask* mask, const RAMImage* image) {
  maskInit(mask);
  mask->borrowed = 1;
  mask->data = image->cache;
  mask->bytesPerLine = image->lineBytes;
  mask->bitOrder = image->imageHead.swap;
  mask->width = image->imageHead.columns;
  mask->height = image->imageHead.rows;
  return mask;
}

VORN_EXPORT void maskCopyLine(BitMask* mask, int from, int to) {
  if (from < 0 || to < 0 || from >= mask->height || to >= mask->height || from == to) return;
  const size_t n = mask->bytesPerLine;
  std::memcpy(mask->data + to * n, mask->data + from * n, n);
}

VORN_EXPORT void maskPutLine(BitMask* mask, int line, const unsigned char* values, int direction) {
  BitMask& m = *mask;
  if (direction == 0) {
    if (line < 0 || line >= m.height) return;
    putRow(m, line, values);
  } else if (direction < 0) {
    if (line < 0 || line >= m.width) return;
    for (int i = 0; i < m.height; ++i)
      if (values[i] != 0) setBit(m, m.height - 1 - i, line);
  } else {
    const int column = m.width - 1 - line;
    if (column < 0 || column >= m.width) return;
    for (int i = 0; i < m.height; ++i)
      if (values[i] != 0) setBit(m, i, column);
  }
}

VORN_EXPORT void maskGetLine(const BitMask* mask, int row, int first, int last, const int* port,
                             int portCount, unsigned char* out) {
  const BitMask& m = *mask;
  const bool rowInside = row >= 0 && row < m.height;
  const unsigned char* bits = rowInside ? m.data + static_cast<size_t>(row) * m.bytesPerLine : nullptr;
  for (int i = 0; i < portCount; ++i) {
    const int column = port[i];
    const bool inside = rowInside && i >= first && i < last && column >= 0 && column < m.width;
    out[i] = inside ? (bits[column >> 3] & bitOf(m, column)) : 0;
  }
}

VORN_EXPORT void maskTurnOnSeg(BitMask* mask, int row, int x0, int x1) {
  BitMask& m = *mask;
  if (row < 0 || row >= m.height || x1 < 0 || x0 >= m.width) return;
  if (x0 < 0) x0 = 0;
  if (x1 > m.width) x1 = m.width;
  if (x1 <= x0) return;
  unsigned char* bits = m.data + static_cast<size_t>(row) * m.bytesPerLine;
  const int b0 = x0 / 8, j0 = x0 % 8;
  const int be = x1 / 8, je = x1 % 8;
  if (b0 == be) {
    bits[b0] |= byteBits(m, j0, je);
    return;
  }
  bits[b0] |= byteBits(m, j0, 8);
  if (be > b0 + 1) std::memset(bits + b0 + 1, 255, be - b0 - 1);
  if (je > 0) bits[be] |= byteBits(m, 0, je);
}

}  // extern "C"
