// The line cache's internal interface: sizes, the generic fill and write-back by layout, and the
// helpers the constructors share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/boundary.h"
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

// An image file opened read-write, or read-only when writing is refused (writing is then a
// reported failed write, with readOnlyErrno, why the read-write open failed, as its reason).
struct ImageFile {
  int fd = -1;  // -1 when it cannot be opened at all, errno then set
  int readOnlyErrno = 0;
};
ImageFile openImageFile(const char* path);

// The store's code for what an exported constructor caught: memory 1, an I/O failure ioError
// (3 where a file is opened, 6 where one is created), a format or usage failure 8. Notes it as
// the last failure (with the I/O failure's error number) and answers it.
int storeError(const Caught& caught, int ioError);
// Notes a failure code (with the system's error number of an I/O failure, -1 none) and answers it.
int noteStoreFailure(int code, int errnum = -1);

// Runs the body of an exported constructor: what it throws becomes *err by storeError and a
// null image.
template <class Body>
RAMImage* storeBoundary(int* err, int ioError, Body&& body) noexcept {
  return cBoundary(static_cast<RAMImage*>(nullptr), body,
                   [&](const Caught& caught) { *err = storeError(caught, ioError); });
}

// Creates (or truncates) the file head describes, writes its header and zeroed pixel data and
// answers the data offset; throws an I/O failure with the failing call's error number, and
// leaves no half-made file behind.
int createImageFile(ImageHead& head);

// The probe chain: front list, built-in probes, back list, last probe. Answers the image type,
// 0 when no probe knows the file, -1 when one failed or gave up.
int runProbes(int fd, const char* path, ImageHead* head, FormatData* data);

}  // namespace vorn
