// The line cache's internal interface: sizes, the generic fill and write-back by layout, and the
// helpers the constructors share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/record.h"

namespace vorn {

// Bytes of one band-line of `columns` samples of a pixel type (w for UNKNOWN).
int bandLineBytes(int pixelType, int columns);
// The lines per band a new cache starts from: the smallest k from 4 to 127 whose cache passes 256 KiB.
int initialLinesPerBand(int bands, int lineBytes);
// Raises recordBytes to what one record by the rule must hold (image_types.h).
void raiseRecordBytes(ImageHead& head, Record rule);
// Bytes of pixel data a new file of this description holds behind its data offset.
int64_t pixelDataBytes(const ImageHead& head);

inline uint8_t* slotAddress(RAMImage* image, int slot) {
  return image->cache + static_cast<size_t>(slot) * static_cast<size_t>(image->lineBytes);
}
inline bool isDirty(const RAMImage* image, int slot) {
  return (image->dirtyBits[slot >> 3] >> (slot & 7) & 1) != 0;
}
inline void setDirty(RAMImage* image, int slot) {
  image->dirtyBits[slot >> 3] |= static_cast<uint8_t>(1u << (slot & 7));
}
inline void clearDirty(RAMImage* image, int slot) {
  image->dirtyBits[slot >> 3] &= static_cast<uint8_t>(~(1u << (slot & 7)));
}
inline int slotOf(const RAMImage* image, int line, int band) {
  const int64_t t = static_cast<int64_t>(line) * image->imageHead.bands + band;
  return static_cast<int>(t % image->slots);
}
inline int tagOf(const RAMImage* image, int line, int band) {
  return line * image->imageHead.bands + band;
}
// Entry i of a band list, or band i without a list.
inline int bandAt(const int* bandList, int i) {
  return bandList != nullptr ? bandList[i] : i;
}

// Fills slot `slot` (already tagged for (line, band)) by the image's layout; may fill and tag
// further slots (the other bands of a row, the rows of a block, a sequential run).
void fillSlots(RAMImage* image, int line, int band, int slot, bool read);
// Writes the changed slot back by the image's layout and clears its changed bit (and those of
// every other slot the same write covers).
void writeSlots(RAMImage* image, int slot);
// Writes back a changed occupant of the slot before it is reused.
void evictSlot(RAMImage* image, int slot);

// Opens an image file read-write, falling back to read-only (writing is then a reported failed
// write); -1 when it cannot be opened.
int openImageFile(const char* path);

// The probe chain: front list, built-in probes, back list, last probe. Answers the image type,
// 0 when no probe knows the file, -1 when one failed or gave up.
int runProbes(int fd, const char* path, ImageHead* head, FormatData* data);

}  // namespace vorn
