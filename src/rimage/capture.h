// The rimage subcommands that capture the screen: canvases, the clipboard pixmap, windows and
// their geometry, and the drawing of lines and polygons into a band.
#pragma once

#include "rimage/handlers.h"

namespace vorn {

int rimgCaptureCanvas(const RimgCall& call);
int rimgCaptureClipboard(const RimgCall& call);
int rimgCaptureWindow(const RimgCall& call);
int rimgGeometry(const RimgCall& call);
int rimgDraw(const RimgCall& call);

}  // namespace vorn
