// The packed colour memory types (MRGB32 to MRGB1): a whole-image area in packed form behind
// the slots, read and written by their own line procedures.
#pragma once

#include "store/format.h"
#include "vorn/image.h"

namespace vorn {

// The whole-image area of a packed image (behind the slots).
unsigned char* packedArea(RAMImage* image);
// The records of the memory types (16 to 18, 20 to 26), null for any other type.
const FormatOps* memoryFormat(int imageType);

}  // namespace vorn
