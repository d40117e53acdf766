// The X and Tk resources a master holds beside its options (GCs, the scratch strip image, colours,
// the stipple, regions, colour cells, polygons, ports, masks and strip memory): made here, and
// released by one owner when the master goes.
#pragma once

#include "display/master.h"

namespace vorn {

// The strip image through which rendered rows reach the view pixmap, in the master's visual and
// depth; its data pointer stays null (the strip memory is lent to it for each strip).
XImage* makeScratchImage(GimgMaster* master);

// Frees every X and Tk resource the master holds, except the exported result mask, whose bits lie
// over the exported mask image and go with that image's hold. Each field is left empty.
void releaseViewResources(GimgMaster* master);

}  // namespace vorn
