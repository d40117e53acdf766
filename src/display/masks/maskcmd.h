// The mask subcommand of a gimg image: frame and clip polygons from shape descriptions, data
// values and mask classes, clearing, and masking on and off; also the shape parsers.
#pragma once

#include <X11/Xutil.h>

#include "display/master.h"

namespace vorn {

// Mask kinds of the mask subcommand and of gimgMaskClear.
enum { kMaskFrame = 1, kMaskClip = 2, kMaskData = 3, kMaskAll = 4 };

}  // namespace vorn
