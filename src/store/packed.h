// The packed colour memory types (MRGB32 to MRGB1): a whole-image area in packed form behind
// the slots, read and written by their own line procedures.
#pragma once

#include "store/format.h"
#include "vorn/image.h"

namespace vorn {

inline bool isPackedType(int imageType) {
  return imageType >= IMG_MRGB32 && imageType <= IMG_MRGB1;
}
// The bytes of one packed row, by type; a description's recordBytes is raised to at least this.
int packedRowBytes(int imageType, int columns);
void raisePackedRecordBytes(ImageHead& head);
// The whole-image area of a packed image (behind the slots).
unsigned char* packedArea(RAMImage* image);
// The records of the memory types (16 to 18, 20 to 26), null for any other type.
const FormatOps* memoryFormat(int imageType);

}  // namespace vorn
