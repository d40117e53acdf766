// Configuring a gimg image: applying option words, (re)opening the shown image, and recomputing
// the view from the options (geometry, palette, tables, masks), then rendering it.
#pragma once

#include "display/master.h"

namespace vorn {

// Fills what the view derives from its options, the shown image's description and the visual:
// limits and view size, the ports and the strip image, the output range, the special palette
// entries, the band combination, the filter, the colour cells, the lookup and packing tables, the
// mask source and the mask state. The one place these are filled; releaseViewResources
// (configure/resources.h) gives their X and Tk resources back. TCL_ERROR with the result set.
int deriveView(GimgMaster* master);

// True when an entry of the head's palette is not grey: a view of "Default" palette shows such an
// image through a colour cube.
bool paletteHasColour(const ImageHead& head);

// The store's notifications of the three clients (client data: the master). None of them lets
// an exception or a deleted master through.
void gimgClientConfigure(void* master);
void gimgClientUpdate(void* master);
void gimgMaskClientConfigure(void* master);

}  // namespace vorn
