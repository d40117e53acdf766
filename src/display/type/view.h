// Copying a rendered view into a widget: clipping by the masks, the opaque mask background and tiling.
#pragma once

#include "display/master.h"

namespace vorn {

// The display procedure's work: renders first when the view is stale, then copies the area.
void displayView(GimgInstance* instance, Display* display, Drawable drawable, int imageX, int imageY,
                 int width, int height, int drawableX, int drawableY);

}  // namespace vorn
