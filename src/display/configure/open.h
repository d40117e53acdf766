// Opening what a gimg image shows: the -file value as a tag, a file, a Tk photo or raw data with
// the layout of the options, and the -maskfile image.
#pragma once

#include <string>

#include "display/master.h"

namespace vorn {

// Steps the -file option through to a shown image and reconfigures; fromData is the image just
// made from -data (held once, the hold given back once the client holds it); oldFile the -file
// value before the configure (restored when opening fails), null when there was none.
int showFileOption(GimgMaster* master, RAMImage* fromData, const char* oldFile);

// The mask-source image of path, with one hold; null when no road opens it.
RAMImage* openMaskSource(GimgMaster* master, const std::string& path);

}  // namespace vorn
