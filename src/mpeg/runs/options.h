// The parser of a decoder's option words.
#pragma once

#include "mpeg/runs/mpeg_obj.h"

namespace vorn::mpeg {

// Parses argv[1..argc-1] into o; unwinds with status -1 after the usage, 1 on a bad option.
void parseOptions(MpegObj& o, int argc, const char* const* argv);

}  // namespace vorn::mpeg
