// The object commands of rimage bind: an image addressed as a command of its own, with a region
// of interest, band pairs and pixel arithmetic.
#pragma once

#include <tcl.h>

#include "rimage/ranges.h"
#include "vorn/image.h"

namespace vorn {

struct RimgObject {
  RAMImage* image = nullptr;
  RAMImageClient client{};               // linked to the image: the object's hold on it
  int columns = 0, rows = 0, bands = 0;  // the image's size as last seen
  Region region{};
  BandPairs pairs;
  bool hasPairs = false;
};

// Follows a description change of the image: keeps the region and pairs while they fit.
void rimgObjConfigurate(void* object);

// The object of a command name, or null when it is not an object command.
RimgObject* findObject(Tcl_Interp* interp, const char* name);

// Creates the command of a new object; its record is owned by the command.
RimgObject* createObject(Tcl_Interp* interp, const char* name);

}  // namespace vorn
