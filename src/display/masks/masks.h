// The display masks of a gimg view: data and class masks, their combination with the clip mask
// into the result mask (exported as a 1-bit image), its resampling onto the view grid, and the two
// 1-bit pixmaps the display procedure clips with; also the -stipple pattern.
#pragma once

#include "display/masks/polygons.h"
#include "display/master.h"

namespace vorn {

// Closes the result mask and gives the exported mask image back.
void releaseResultMask(GimgMaster* master);

// The mask step after every rendering: stipple, dynamic frame, mask pixmaps.
void maskAfterRender(GimgMaster* source, GimgMaster* widget, const DisplayPort* colPort,
                     const DisplayPort* rowPort);

}  // namespace vorn
