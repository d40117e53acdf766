// The MPEG image type of the store: the probe that recognises video files and the procedure
// that binds a decoder to a freshly made image, whose volumes are then the decoded pictures.
#pragma once

#include "store/format.h"

namespace vorn::mpeg {

// The store's probe: IMG_MPEG when fd holds usable video, 0 otherwise (after the reason on stderr).
int probeMpeg(int fd, const char* path, ImageHead* head, FormatData* data);
// The store's opened procedure of MPEG images.
bool bindImageDecoder(RAMImage* image);
// Installs the format record and the probe as the last of the chain.
void registerMpegFormat();

}  // namespace vorn::mpeg
