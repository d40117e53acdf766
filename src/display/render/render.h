// Rendering a gimg view: every row of the view sampled, looked up, filtered and packed by one
// pipeline for all visuals, and sent to the view pixmap (or a window) in strips.
#pragma once

#include "display/master.h"

namespace vorn {

// Which stage order a rendering follows (they differ in where the filter runs and how the
// channels fold into a cell number).
enum class RenderRoad { directColour, cells, ditheredCells };

// Renders the view of source's image into the widget master's pixmap (toPixmap) or window;
// answers the drawable drawn into, 0 on failure (after the builder's message naming builder).
Drawable renderView(GimgMaster* source, GimgInstance* instance, RAMImage* image, bool toPixmap,
                    DisplayPort* columnPort, DisplayPort* rowPort, RenderRoad road, const char* builder);

// The same into an explicit drawable at (x0, y0), with widget's scratch image, GC and turn.
bool renderInto(GimgMaster* source, GimgMaster* widget, RAMImage* image, Drawable drawable, int x0, int y0,
                DisplayPort* columnPort, DisplayPort* rowPort, RenderRoad road);

// The strip height (or width, turned) the scratch image is sized to without -turbo.
constexpr int kStripLines = 256;

}  // namespace vorn
