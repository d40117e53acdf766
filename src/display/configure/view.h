// A view's redraw: the builder chosen for the visual, the mask step after it, every widget rendered
// once, and the display procedure's copy into a widget (clipped by the masks, the opaque mask
// background, tiling).
#pragma once

#include "display/master.h"

namespace vorn {

// The display procedure's work: renders first when the view is stale, then copies the area.
void displayView(GimgInstance* instance, Display* display, Drawable drawable, int imageX, int imageY,
                 int width, int height, int drawableX, int drawableY);

// Renders every widget's view once (all instances share the master's view pixmap).
void renderInstances(GimgMaster* master);

}  // namespace vorn
