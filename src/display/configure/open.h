// Opening what a gimg image shows: the -file value as a tag, a file, a Tk photo or raw data with
// the layout of the options, and the -maskfile image.
#pragma once

#include <string>

#include "display/master.h"

namespace vorn {

// What showing the -file option left to do: nothing (it failed, with the result set), taking the
// shown image's description again, or recomputing the view from the options alone.
enum class ShownImage { failed, newDescription, sameDescription };

// Steps the -file option through to a shown image; fromData is the image just made from -data
// (held once, the hold given back once the client holds it); oldFile the -file value before the
// configure (restored when opening fails), null when there was none.
ShownImage showFileOption(GimgMaster* master, RAMImage* fromData, const char* oldFile);

// The mask-source image of path, with one hold; null when no road opens it.
RAMImage* openMaskSource(GimgMaster* master, const std::string& path);

}  // namespace vorn
