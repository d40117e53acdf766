// GIF frames drawn onto the canvas that a GIF image's line cache is.
#pragma once

#include "vorn/image.h"

namespace vorn {

// Decodes the next image block at the image's volumeOffset: 1 an image, 2 the end, 0 an error.
// With raw set (the whole-file reader) every decoded byte is drawn, with no transparency and no
// disposal, each block is named on standard output and an unknown introducer ends the file.
int readGifFrame(RAMImage* image, bool raw = false);
// Starts the file over with a cleared canvas and decodes its first frame.
int rewindGif(RAMImage* image);
// The volume procedure of GIF89a images.
int gifSeekVolume(RAMImage* image, int n);

}  // namespace vorn
