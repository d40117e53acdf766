// What the floors above use of the store beyond the exported C interface: the recorded write
// failures that commands turn into TCL_ERROR, and the flush of every image at exit.
#pragma once

#include <string>

#include "vorn/image.h"

namespace vorn {

// The values an indexed pixel type can hold (2, 16, 256 for 1BIT, 4BITS, BYTE): the bins of its
// histograms and the largest palette of one band; 0 for the other types.
int indexLevels(int pixelType);

// The failed write recorded for an image since the last call, as "path: system error", and
// clears it; empty when every write succeeded. The running command turns it into TCL_ERROR.
std::string takeWriteFailure(RAMImage* image);
// True while a failed write of the image is recorded (and not yet taken).
bool hasWriteFailure(const RAMImage* image);

// The reason of the store's last failed open or create when it failed with `code` through a
// failing system call: the system's text, or "file ends early"; empty when the code's own text
// says all. A message appends it to the code's text ("Error in creating a file: Read-only file
// system").
const char* storeFailureReason(int code);
// The text of a store error code with that reason appended when there is one.
std::string storeErrorText(int code);

// Field by field: padding and the bytes after a path's terminator may differ.
bool sameHead(const ImageHead& a, const ImageHead& b);

// Writes the changed lines of every listed image back (at exit: scripts, objects and locks may
// still hold images). Answers false when any write failed; each failure is printed once.
bool flushAllImages();

}  // namespace vorn
